// The online leaderboard through the browser's fetch against the real score service on loopback,
// from another origin: the service answers the page's preflight because its origin is allowed,
// the page's score write lands in Redis and the page reads the table back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import * as h from './harness.mjs';

const service = resolve(process.env.RP_SCORES_SERVICE ||
                        join(import.meta.dirname, '../../build/server/ricochet-paint-scores'));

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

// Starts `command` and resolves once a line of its output matches `ready` (its match).
function start(command, args, ready, what) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const matched = new Promise((done, fail) => {
    const look = (chunk) => {
      output += chunk;
      const match = output.match(ready);
      if (match) done(match);
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.once('exit', (code) => fail(new Error(`${what} stopped (${code}): ${output}`)));
    // The limit does not keep the test's process alive once it is done.
    setTimeout(() => fail(new Error(`${what} did not start: ${output}`)), h.LONG).unref();
  });
  return { child, matched, output: () => output };
}

async function startRedis(folder) {
  // A port just given up may be taken again before Redis binds it: a few tries.
  for (let attempt = 0; ; ++attempt) {
    const port = await freePort();
    const redis = start('redis-server', ['--port', String(port), '--bind', '127.0.0.1', '--dir', folder,
                                         '--save', '', '--appendonly', 'no'],
                        /Ready to accept connections/, 'redis-server');
    try {
      await redis.matched;
      return { ...redis, port };
    } catch (error) {
      redis.child.kill();
      if (attempt >= 3) throw error;
    }
  }
}

test('the page writes and reads the online table through fetch from another origin',
     { skip: existsSync(service) ? false : `no score service at ${service} (build the default preset)` },
     async (t) => {
  const folder = mkdtempSync(join(tmpdir(), 'rp-web-online-'));
  const { server, url } = await h.serve();
  const pageOrigin = new URL(url).origin;
  const redis = await startRedis(folder);
  const scores = start(service, ['--port', '0', '--redis-port', String(redis.port),
                                 '--allow-origin', pageOrigin, '--write-rate', '0'],
                       /listening on (http:\/\/127\.0\.0\.1:\d+)/, 'the score service');
  const serviceUrl = (await scores.matched)[1];
  const profile = h.freshProfile();
  const browser = await h.launch(profile);
  t.after(async () => {
    await browser.close();
    server.close();
    scores.child.kill();
    redis.child.kill();
    h.removeProfile(profile);
    rmSync(folder, { recursive: true, force: true });
  });
  assert.notEqual(new URL(serviceUrl).origin, pageOrigin, 'the service is another origin');

  // The first run with a name and a country, then the bot clears a level: its score goes online.
  let page = await h.openGame(browser, url, { config: { leaderboard: serviceUrl } });
  await h.waitForPanel(page, 'Consent Panel');
  await h.tap(page, 170, 600); // YES
  await h.waitForPanel(page, 'Username Panel');
  await h.tapNameField(page);
  await page.keyboard.type('Webster');
  await h.framesPass(page, 5);
  await h.tap(page, 270, 600);
  await h.waitForPanel(page, 'Menu Panel');
  await page.close();

  page = await h.openGame(browser, url, { config: { leaderboard: serviceUrl, demo: true, level: 1 } });
  const won = await h.waitForGame(page, (s) => s.game.complete === true, { what: 'level 1 won' });
  assert.ok(won.game.score > 0);

  // The service has the entry; the read a browser makes from the page's origin is allowed.
  let table = {};
  const started = Date.now();
  while (Date.now() - started < h.LONG) {
    const answer = await fetch(`${serviceUrl}/scores?orderBy=S&limitToLast=10`,
                               { headers: { Origin: pageOrigin } });
    assert.equal(answer.headers.get('access-control-allow-origin'), pageOrigin);
    table = await answer.json();
    if (table && Object.keys(table).length > 0) break;
    await new Promise((done) => setTimeout(done, 200));
  }
  const entries = Object.entries(table || {});
  assert.equal(entries.length, 1, JSON.stringify(table) + '\n' + page.lines.join('\n'));
  assert.ok(entries[0][0].startsWith('Webster,'), entries[0][0]);
  // S is the player's lifetime earnings: the coins this level credited, nothing spent yet.
  const now = await h.status(page);
  assert.ok(entries[0][1].S > won.game.score, JSON.stringify(entries[0][1]));
  assert.equal(entries[0][1].S, now.game.coins);
  assert.ok(page.lines.some((line) => line.includes('Leaderboard: using the online service at ' + serviceUrl)));
  assert.ok(!page.lines.some((line) => /health check failed|write was lost|read failed/.test(line)),
            page.lines.join('\n'));
});
