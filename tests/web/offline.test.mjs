// After one visit the page loads and plays with no network: its service worker keeps the page's
// files, and the leaderboard on the device needs none.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

test('after one visit the game loads and plays offline', async (t) => {
  const { server, url, browser } = await h.startBrowser(t);

  const page = await h.openGame(browser, url, { config: { demo: true, level: 1 } });
  // The worker has cached every file once it controls the page.
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
                             { timeout: h.LONG, polling: 100 });
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((name) => name.startsWith('ricochet-paint-')));
    return (await cache.keys()).map((request) => new URL(request.url).pathname).sort();
  });
  for (const file of ['/ricochet-paint.html', '/ricochet-paint.js', '/ricochet-paint.wasm',
                      '/ricochet-paint.data', '/manifest.webmanifest'])
    assert.ok(cached.includes(file), `${file} is cached: ${cached}`);

  // The network goes: the server stops and the browser is offline.
  server.close();
  server.closeAllConnections?.();
  await page.setOfflineMode(true);
  assert.equal(await page.evaluate(() => navigator.onLine), false);
  await page.reload({ waitUntil: 'load', timeout: h.LONG });
  await h.waitForGame(page, (s) => s.frames > 2, { what: 'the game starting offline' });
  const level = await h.waitForGame(page, (s) => s.game.scene === 'Level 1' && s.game.targets > 0,
                                    { what: 'level 1 offline' });
  const won = await h.waitForGame(page, (s) => s.game.complete === true, { what: 'level 1 won offline' });
  assert.ok(won.game.score > 0 && level.game.targets > 0);
  assert.ok(page.lines.some((line) => line.includes('Leaderboard: using the score table')));
});
