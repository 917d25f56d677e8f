// The symbols face is not part of the page's download: it is fetched once a name needs one of
// its characters, drawn from then on, and kept by the service worker for play with no network.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

// Through the consent question (unless it was answered before) to the name field, focused.
async function typeIntoNameField(page) {
  const first = await h.waitForGame(
      page, (s) => ['Consent Panel', 'Username Panel'].includes(s.game.panel) && h.panelInFull(s),
      { what: 'the consent question or the name panel' });
  if (first.game.panel === 'Consent Panel') await h.tap(page, 170, 600); // YES
  await h.waitForPanel(page, 'Username Panel');
  await h.tapNameField(page);
}

const takenUp = (line) => line.includes('symbols face') && line.includes('taken up');

// Frames pass until the page's log has a line that `wanted` holds for.
async function waitForLine(page, wanted) {
  const started = Date.now();
  while (!page.lines.some(wanted) && Date.now() - started < h.LONG) await h.framesPass(page, 5);
  assert.ok(page.lines.some(wanted), page.lines.slice(-20).join('\n'));
}

test('the symbols face comes once a name needs it, and offline from the worker\'s cache', async (t) => {
  const { server, url, browser } = await h.startBrowser(t);
  const page = await h.openGame(browser, url);
  const asked = [];
  page.on('request', (request) => asked.push(new URL(request.url()).pathname));

  await typeIntoNameField(page);
  await page.keyboard.type('Ann');
  await h.framesPass(page, 10);
  assert.ok(!asked.includes('/Symbola.ttf'), `nothing the shipped faces draw fetches it: ${asked}`);
  assert.ok(!page.lines.some(takenUp));

  // (A file the page fetches before its worker took it over is not kept: the next visit's is.)
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
                             { timeout: h.LONG, polling: 100 });
  await page.keyboard.sendCharacter('\u{1F3AF}');
  await waitForLine(page, takenUp);
  assert.equal(asked.filter((path) => path === '/Symbola.ttf').length, 1);

  // The worker keeps it once it came.
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    const name = names.find((n) => n.startsWith('ricochet-paint-'));
    if (!name) return false;
    const cache = await caches.open(name);
    return (await cache.keys()).some((request) => new URL(request.url).pathname === '/Symbola.ttf');
  }, { timeout: h.LONG, polling: 100 });

  // With no network the next visit draws it from the cache.
  server.close();
  server.closeAllConnections?.();
  await page.setOfflineMode(true);
  page.lines.length = 0;
  await page.reload({ waitUntil: 'load', timeout: h.LONG });
  await h.waitForGame(page, (s) => s.frames > 2, { what: 'the game starting offline' });
  await typeIntoNameField(page);
  await page.keyboard.sendCharacter('\u{1F525}');
  await waitForLine(page, takenUp);
  assert.ok(page.lines.every((line) => !line.startsWith('page error')), page.lines.join('\n'));
});
