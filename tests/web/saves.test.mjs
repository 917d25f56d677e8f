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

test('a damaged settings file in IndexedDB is set aside and the game starts with fresh settings', async (t) => {
  const { url, browser } = await h.startBrowser(t);
  let page = await h.openGame(browser, url);
  await h.waitForPanel(page, 'Consent Panel');
  const using = page.lines.map((line) => line.match(/Settings: using (\S+)$/)).find(Boolean);
  assert.ok(using, page.lines.join('\n'));
  const file = using[1];
  // Overwritten in the page's file system, which hands it to IndexedDB after the frame.
  const saved = (await h.status(page)).saved;
  await page.evaluate((path) => FS.writeFile(path, 'not a settings file\n'.repeat(500)), file);
  await h.waitForGame(page, (s) => s.saved > saved, { what: 'the damaged file written back' });
  await page.close({ runBeforeUnload: true });

  page = await h.openGame(browser, url);
  await h.waitForPanel(page, 'Consent Panel');  // asked again: the settings are fresh
  const setAside = page.lines.find((line) => line.includes(`file ${file} is damaged`));
  assert.ok(setAside && setAside.includes('moved it to') && setAside.includes('started fresh settings'),
            page.lines.join('\n'));
  const moved = setAside.match(/moved it to (\S+) and/)[1];
  const kept = await page.evaluate((path) => FS.readFile(path, { encoding: 'utf8' }), moved);
  assert.ok(kept.startsWith('not a settings file\n'), 'the damaged file is kept as it was');
  assert.ok(page.lines.every((line) => !line.startsWith('page error')), page.lines.join('\n'));
});
