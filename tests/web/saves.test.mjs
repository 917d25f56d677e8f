// Saves live in IndexedDB: coins and the level reached survive closing and reopening the same
// profile, also when the tab is closed right after a level is completed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

test('coins and the level reached survive the tab closed right after a completed level', async (t) => {
  const { server, url } = await h.serve();
  const profile = h.freshProfile();
  // The browser that is open goes first: the profile is removed once nothing writes to it.
  let browser = null;
  t.after(async () => {
    if (browser?.connected) await browser.close();
    server.close();
    h.removeProfile(profile);
  });

  // First visit: the bot clears level 1 and the tab is closed the moment it is won.
  browser = await h.launch(profile);
  let page = await h.openGame(browser, url, { config: { demo: true, level: 1 } });
  const start = await h.waitForGame(page, (s) => s.game.scene === 'Level 1', { what: 'level 1' });
  const won = await h.waitForGame(page, (s) => s.game.complete === true, { what: 'level 1 won' });
  await page.close({ runBeforeUnload: true });
  await browser.close();
  assert.equal(start.game.level, 0);
  assert.ok(won.game.level >= 1, `the level reached moves on: ${JSON.stringify(won.game)}`);

  // Second visit, same profile: the menu shows what the first one reached.
  browser = await h.launch(profile);
  page = await h.openGame(browser, url);
  const back = await h.waitForGame(page, (s) => s.game.scene === 'Menu', { what: 'the menu' });
  assert.equal(back.game.level, won.game.level);
  assert.equal(back.game.coins, won.game.coins);
  await page.close();

  // Level 2, closed the moment its coins are credited, and reopened: they are kept too.
  page = await h.openGame(browser, url, { config: { demo: true, level: 2 } });
  const second = await h.waitForGame(
      page, (s) => s.game.complete === true && s.game.level >= 2 && s.game.coins > back.game.coins,
      { what: 'level 2 won and its coins credited' });
  await page.close({ runBeforeUnload: true });
  await browser.close();
  browser = await h.launch(profile);
  page = await h.openGame(browser, url);
  const again = await h.waitForGame(page, (s) => s.game.scene === 'Menu', { what: 'the menu' });
  assert.equal(again.game.level, second.game.level);
  assert.equal(again.game.coins, second.game.coins);
});
