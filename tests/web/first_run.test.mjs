// A fresh profile plays with a finger: the consent question, a name typed, a country chosen, the
// menu, PLAY, then a drag and release with touch events bursts targets and the score rises.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

test('a fresh profile gets through the first run and scores with touches', async (t) => {
  const { url, browser } = await h.startBrowser(t);
  const page = await h.openGame(browser, url);

  await h.waitForPanel(page, 'Consent Panel');
  await h.tap(page, 170, 600); // YES
  await h.waitForPanel(page, 'Username Panel');
  // The field focuses the page's hidden input, so a phone opens its keyboard.
  await h.tapNameField(page);
  // A phone's keyboard inserts text without key codes (sendCharacter); a Backspace mends a slip.
  await page.keyboard.type('Anna');
  for (const c of 'bex') await page.keyboard.sendCharacter(c);
  await page.keyboard.press('Backspace');
  await page.keyboard.sendCharacter('l');
  await h.framesPass(page, 5);
  await h.tap(page, 270, 490); // the country button opens the list
  await h.framesPass(page, 40);
  // Andorra, the sixth country, lies over the name field: a field the list covers takes no tap,
  // so the touch gives the text input no focus.
  assert.notEqual(await h.tapSeeingFocus(page, 270, 406), 'rp-text-input');
  await h.framesPass(page, 40);
  assert.ok(!(await h.typingIntoTheGame(page)), 'no field took the tap on the list');
  await h.tap(page, 270, 600); // OK
  const menu = await h.waitForPanel(page, 'Menu Panel');
  assert.equal(menu.game.name, 'Annabel');
  assert.ok(!(await h.typingIntoTheGame(page)), 'the hidden input let go with the field');
  assert.equal(menu.game.country, 5);

  await h.tap(page, 270, 505); // PLAY
  const level = await h.waitForGame(page, (s) => s.game.scene === 'Level 1' && s.game.targets > 0,
                                    { what: 'level 1' });
  assert.equal(level.game.score, 0);
  await h.framesPass(page, 60);

  // Aim a little to the right of straight ahead and let go.
  await h.drag(page, { x: 270, y: 700 }, { x: 300, y: 700 });
  const after = await h.waitForGame(page, (s) => s.game.score > 0 && s.game.targets < level.game.targets,
                                    { what: 'targets burst and the score rising' });
  assert.ok(after.game.targets < level.game.targets);
  assert.ok(page.lines.every((line) => !line.startsWith('page error')), page.lines.join('\n'));
});
