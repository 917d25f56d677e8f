// Figures of the web build, measured in headless chromium on SwiftShader (a measured run, not a
// test): the page's transfer gzipped, the first drawn frame after navigation, the frame rate at
// 540 x 960 on a 60-target level while its targets burst, draw calls and the wasm size.
//   node bench/web/measure.mjs [LEVEL] [SECONDS]
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as h from '../../tests/web/harness.mjs';

const level = Number(process.argv[2] || 26);
const seconds = Number(process.argv[3] || 8);
const files = ['ricochet-paint.html', 'ricochet-paint.js', 'ricochet-paint.wasm', 'ricochet-paint.data',
               'config.js', 'manifest.webmanifest', 'service-worker.js', 'icon-192.png'];
let total = 0, totalGzip = 0;
for (const file of files) {
  const bytes = readFileSync(join(h.buildDir, file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gz;
  console.log(`${file.padEnd(22)} ${(bytes.length / 1e6).toFixed(2).padStart(6)} MB  gzipped ${(gz / 1e6).toFixed(2).padStart(6)} MB`);
}
console.log(`${'page in all'.padEnd(22)} ${(total / 1e6).toFixed(2).padStart(6)} MB  gzipped ${(totalGzip / 1e6).toFixed(2).padStart(6)} MB`);
// Fetched only once the game needs them (the symbols face, once a name has an emoji).
for (const file of ['Symbola.ttf']) {
  const bytes = readFileSync(join(h.buildDir, file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  console.log(`${(file + ' (on demand)').padEnd(22)} ${(bytes.length / 1e6).toFixed(2).padStart(6)} MB  gzipped ${(gz / 1e6).toFixed(2).padStart(6)} MB`);
}
console.log(`wasm ${statSync(join(h.buildDir, 'ricochet-paint.wasm')).size} bytes`);

const { server, url } = await h.serve();
const profile = h.freshProfile();
const browser = await h.launch(profile);
try {
  // First drawn frame after navigation, a fresh profile and an empty cache, three visits.
  for (let i = 0; i < 3; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 540, height: 960 });
    const started = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.rpStatus && Module.rpStatus.firstFrameMs,
                               { timeout: h.LONG, polling: 10 });
    const first = await page.evaluate(() => Module.rpStatus.firstFrameMs);
    console.log(`first drawn frame ${first.toFixed(0)} ms after navigation (${Date.now() - started} ms seen here)`);
    await context.close();
  }
  // The bot plays the level; frames are counted while its targets burst.
  const page = await h.openGame(browser, url, { config: { demo: true, level } });
  await h.waitForGame(page, (s) => s.game.targets > 0, { what: 'the level' });
  const full = (await h.status(page)).game.targets;
  await h.waitForGame(page, (s) => s.game.targets < full, { what: 'a first burst' });
  const a = await h.status(page);
  const t0 = Date.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const b = await h.status(page);
  const fps = ((b.frames - a.frames) * 1000) / (Date.now() - t0);
  console.log(`level ${level} (${full} targets), ${a.game.targets} -> ${b.game.targets} left: ` +
              `${fps.toFixed(1)} fps at 540x960, ${b.drawCalls} draw calls (${b.uiDrawCalls} interface)`);
  await page.screenshot({ path: join(h.buildDir, 'browser-level.png') });
} finally {
  await browser.close();
  server.close();
  h.removeProfile(profile);
}
