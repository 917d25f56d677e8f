// Shared pieces of the browser tests: the page served on loopback, Debian's chromium headless on
// SwiftShader with a fresh profile, the game's status, and touches.
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { servePage } from './serve.mjs';

// The build folder holds the page and the pinned puppeteer-core (scripts/setup-web).
export const buildDir = resolve(process.env.RP_WEB_BUILD || join(import.meta.dirname, '../../build-web'));
const require = createRequire(join(buildDir, 'tests-web-node/package.json'));
const puppeteer = require('puppeteer-core');

// Every wait is on a condition, with room for a loaded machine.
export const LONG = 120_000;

export function chromiumPath() {
  const candidates = [process.env.RP_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  for (const path of candidates) if (path && existsSync(path)) return path;
  throw new Error('no chromium: install Debian\'s chromium or set RP_CHROMIUM');
}

export function freshProfile() {
  return mkdtempSync(join(tmpdir(), 'rp-web-profile-'));
}

export async function launch(profile) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // Frames keep coming while nobody looks at the window.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, args,
    protocolTimeout: LONG,
  });
}

export async function serve(root = buildDir) {
  return servePage(root);
}

// The page served, a fresh profile and a browser on it, all let go when test `t` ends (the
// browser first: its helper processes still write into the profile while it runs).
export async function startBrowser(t) {
  const { server, url } = await serve();
  const profile = freshProfile();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.close();
    removeProfile(profile);
  });
  return { server, url, browser };
}

// A phone-shaped window; touch events on. `config` stands in for the page's config.js settings.
export async function openGame(browser, url, { width = 540, height = 960, config } = {}) {
  const page = await browser.newPage();
  if (config) await page.evaluateOnNewDocument((c) => { window.rpConfig = c; }, config);
  page.lines = [];
  page.on('console', (message) => page.lines.push(message.text()));
  page.on('pageerror', (error) => page.lines.push('page error: ' + error.message));
  await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  await page.goto(url, { waitUntil: 'load', timeout: LONG });
  await waitForGame(page, (s) => s.frames > 2);
  return page;
}

export async function status(page) {
  return page.evaluate(() => (window.Module && Module.rpStatus) || {});
}

// Waits until `predicate(status)` holds; a failure says what the status was and the page's log.
export async function waitForGame(page, predicate, { timeout = LONG, what = String(predicate) } = {}) {
  const started = Date.now();
  let last = {};
  for (;;) {
    last = await status(page);
    if (last.state === 'failed') break;
    try {
      if (predicate(last)) return last;
    } catch {}
    if (Date.now() - started > timeout) break;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`waited for ${what}; the game is at ${JSON.stringify(last)}\n` +
                  page.lines.slice(-30).join('\n'));
}

// Waits until the panel `name` is shown and has popped in fully, so a tap lands where its
// buttons are drawn.
export const panelInFull = (s) => Math.abs((s.game.panelScale ?? 0) - 1) < 1e-3;

export async function waitForPanel(page, name) {
  return waitForGame(page, (s) => s.game.panel === name && panelInFull(s),
                     { what: `the ${name} shown in full` });
}

// Waits for `frames` more drawn frames: the game has seen what was done before.
export async function framesPass(page, frames = 10) {
  const now = (await status(page)).frames || 0;
  await waitForGame(page, (s) => s.frames >= now + frames, { what: `${frames} frames` });
}

export async function tap(page, x, y) {
  await page.touchscreen.touchStart(x, y);
  await framesPass(page, 3);
  await page.touchscreen.touchEnd();
  await framesPass(page, 3);
}

// A tap, as tap() makes it, that answers which element had the focus as the touch's end was
// handled (a phone opens its keyboard only for a text input focused then).
export async function tapSeeingFocus(page, x, y) {
  await page.evaluate(() => {
    window.rpFocusAtTouchEnd = null;
    // Capturing on the document after the page's own listener: it runs once that one has.
    document.addEventListener('touchend', () => {
      window.rpFocusAtTouchEnd = document.activeElement?.id || document.activeElement?.tagName;
    }, { capture: true, once: true });
  });
  await page.touchscreen.touchStart(x, y);
  await framesPass(page, 3);
  await page.touchscreen.touchEnd();
  const focused = await page.evaluate(() => window.rpFocusAtTouchEnd);
  await framesPass(page, 3);
  return focused;
}

// Taps the name field of the name panel. The page's hidden input must take the focus within the
// touch's own end, before the game has heard of the tap; the game then focuses its field from
// the same tap, and the input keeps the focus.
export async function tapNameField(page) {
  const focused = await tapSeeingFocus(page, 270, 405);
  if (focused !== 'rp-text-input') {
    throw new Error(`the touch's end on the name field left the focus on ${focused} ` +
                    '(a phone would open no keyboard)\n' + page.lines.slice(-20).join('\n'));
  }
  await waitForGame(page, (s) => s.game.typing === true, { what: 'the game\'s name field focused' });
  await framesPass(page, 10);
  if (!(await typingIntoTheGame(page))) throw new Error('the text input lost the focus the tap gave it');
}

export const typingIntoTheGame = (page) =>
  page.evaluate(() => document.activeElement?.id === 'rp-text-input');

export async function click(page, x, y) {
  await page.mouse.click(x, y);
  await framesPass(page, 3);
}

// A finger's drag in steps, a frame or more apart, and its lift.
export async function drag(page, from, to, steps = 12) {
  await page.touchscreen.touchStart(from.x, from.y);
  await framesPass(page, 2);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / steps,
                                     from.y + ((to.y - from.y) * i) / steps);
    await framesPass(page, 1);
  }
  await framesPass(page, 3);
  await page.touchscreen.touchEnd();
}

export function removeProfile(profile) {
  // A browser's helper processes may still be writing their last files as it closes.
  rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
