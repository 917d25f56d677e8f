// A level's frame drawn in the browser (WebGL 2 on SwiftShader) matches the one the native game
// renders offscreen at the same frame of the same level, within a small tolerance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import * as h from './harness.mjs';
import { readPng } from './png.mjs';

const native = resolve(process.env.RP_NATIVE_GAME ||
                       join(import.meta.dirname, '../../build/src/ricochet-paint'));
const FRAMES = 45;
// A channel may differ by this much (rounding of the two rasterisers), and this share of the
// pixels by more (edges of shapes drawn a sub-pixel apart).
const CHANNEL_TOLERANCE = 24;
const PIXEL_SHARE = 0.015;
// The test network's banner arrives after a time of the clock, not of the game, and moves the
// play area up: both runs have their ad loads fail, so neither frame has it. The bottom strip
// where it would sit is left out of the comparison all the same.
const BANNER_STRIP = 90;

test('a level frame in the browser matches the native offscreen render',
     { skip: existsSync(native) ? false : `no native game at ${native} (build the default preset)` },
     async (t) => {
  const folder = mkdtempSync(join(tmpdir(), 'rp-web-frame-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const { url, browser } = await h.startBrowser(t);

  const nativeShot = join(folder, 'native.png');
  execFileSync(native, ['--level', '3', '--width', '540', '--height', '960', '--frames', String(FRAMES),
                        '--screenshot', nativeShot], {
    env: { ...process.env, XDG_DATA_HOME: join(folder, 'data'), HOME: folder,
           SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', RICOCHET_PAINT_ADS_FAIL: 'load' },
    stdio: 'pipe', timeout: h.LONG,
  });

  const page = await h.openGame(browser, url,
                                { config: { level: 3, fixedStep: true, stopAfterFrames: FRAMES,
                                              adsFail: 'load' } });
  await h.waitForGame(page, (s) => s.frames >= FRAMES, { what: `${FRAMES} frames` });
  await new Promise((done) => setTimeout(done, 300)); // the last frame reaches the screen
  const webShot = join(folder, 'web.png');
  await page.screenshot({ path: webShot });

  const a = readPng(readFileSync(nativeShot));
  const b = readPng(readFileSync(webShot));
  assert.deepEqual([b.width, b.height], [a.width, a.height]);
  let differing = 0;
  const compared = a.width * (a.height - BANNER_STRIP);
  for (let i = 0; i < compared; ++i) {
    let most = 0;
    for (let c = 0; c < 3; ++c) most = Math.max(most, Math.abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]));
    if (most > CHANNEL_TOLERANCE) ++differing;
  }
  const share = differing / compared;
  t.diagnostic(`${differing} of ${compared} pixels differ by more than ${CHANNEL_TOLERANCE}`);
  assert.ok(share <= PIXEL_SHARE, `${differing} pixels differ (${(share * 100).toFixed(2)}%)`);
  // And the picture is a level, not an empty canvas: it has many colours.
  const colours = new Set();
  for (let i = 0; i < b.width * b.height; i += 97) colours.add(b.rgba.readUInt32BE(i * 4));
  assert.ok(colours.size > 50, `${colours.size} colours`);
});
