// The page's server against what a stranger may send it: links that lead out of its folder,
// downloads dropped after their first bytes, and clients that send their headers too slowly.
// Run by `node --test`; waits poll a condition up to a deadline and say what they saw.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as pause } from 'node:timers/promises';

import { servePage } from '../../hosts/web/serve.mjs';

const DEADLINE_MS = 10_000;
const POLL_MS = 20;

// Polls look() until it returns { done: true }; fails at the deadline with what it last saw.
async function waitUntil(what, look, deadlineMs = DEADLINE_MS) {
  const until = Date.now() + deadlineMs;
  let state = await look();
  while (!state.done) {
    if (Date.now() >= until) assert.fail(`waited ${deadlineMs} ms for ${what}; saw ${state.seen}`);
    await pause(POLL_MS);
    state = await look();
  }
  return state;
}

// The server's open descriptors: this process's, since it serves in here.
function openDescriptors() {
  return readdirSync('/proc/self/fd').length;
}

// A raw request whose answer's first bytes are all it takes before it drops the connection.
function dropAfterFirstBytes(url, path) {
  return new Promise((done, fail) => {
    const socket = connect(Number(new URL(url).port), '127.0.0.1');
    socket.once('connect', () => socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`));
    socket.once('data', (bytes) => {
      socket.destroy();
      done(bytes.toString('latin1', 0, 12));
    });
    socket.once('error', fail);
  });
}

const BIG_BYTES = 16 << 20;  // far more than the sockets between them hold

describe('the page server', () => {
  let folder;
  let root;
  let served;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'brakkel-serve-'));
    root = join(folder, 'page');
    const outside = join(folder, 'outside');
    mkdirSync(root);
    mkdirSync(outside);
    writeFileSync(join(root, 'index.html'), '<p>page</p>');
    writeFileSync(join(root, 'inside.txt'), 'inside');
    writeFileSync(join(root, 'big.data'), Buffer.alloc(BIG_BYTES, 7));
    writeFileSync(join(outside, 'secret.txt'), 'secret');
    symlinkSync('inside.txt', join(root, 'link_in.txt'));
    symlinkSync(outside, join(root, 'outside_link'));
    symlinkSync(join(outside, 'secret.txt'), join(root, 'secret_link.txt'));
    symlinkSync('/etc', join(root, 'etc_link'));
    // The server is started on a link to its folder: what counts is where that leads.
    symlinkSync(root, join(folder, 'page_link'));
    served = await servePage(join(folder, 'page_link'), 0,
      { headersTimeout: 2_000, requestTimeout: 4_000, connectionsCheckingInterval: 100 });
  });

  after(() => {
    served?.server.closeAllConnections();
    served?.server.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test('serves files, a link inside to a file inside too, and nothing a link leads out to',
    async () => {
      const cases = [
        ['/', 200, '<p>page</p>'],
        ['/inside.txt', 200, 'inside'],
        ['/link_in.txt', 200, 'inside'],
        ['/outside_link/secret.txt', 404, 'not found\n'],
        ['/secret_link.txt', 404, 'not found\n'],
        ['/etc_link/passwd', 404, 'not found\n'],
        ['/etc_link/hostname', 404, 'not found\n'],
        ['/../outside/secret.txt', 404, 'not found\n'],
        ['/%2e%2e/outside/secret.txt', 404, 'not found\n'],
        ['/missing.txt', 404, 'not found\n'],
      ];
      for (const [path, status, body] of cases) {
        const answer = await fetch(served.url + path.slice(1));
        assert.deepEqual([path, answer.status, await answer.text()], [path, status, body]);
      }
    });

  test('a download the client drops closes its file', async () => {
    const before = openDescriptors();
    const DROPS = 200;
    for (let i = 0; i < DROPS; i += 20) {
      const batch = Array.from({ length: 20 }, () => dropAfterFirstBytes(served.url, '/big.data'));
      for (const start of await Promise.all(batch)) assert.equal(start, 'HTTP/1.1 200');
    }
    // Each dropped download held one descriptor for its file, if nothing closed it.
    await waitUntil(`the descriptors to come back to the ${before} before ${DROPS} dropped ` +
      'downloads', () => {
      const now = openDescriptors();
      return { done: now <= before + 5, seen: `${now}` };
    });
    const answer = await fetch(served.url + 'inside.txt');
    assert.equal(answer.status, 200, 'and the server serves on');
    assert.equal(await answer.text(), 'inside');
  });

  test('a client that sends its headers too slowly is dropped while another is answered',
    async () => {
      const slow = connect(Number(new URL(served.url).port), '127.0.0.1');
      let closed = false;
      let heard = '';
      slow.on('data', (bytes) => { heard += bytes.toString('latin1'); });
      slow.on('close', () => { closed = true; });
      slow.on('error', () => {});
      await new Promise((done) => slow.once('connect', done));
      slow.write('GET /inside.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n');  // and never the end
      const answer = await fetch(served.url + 'inside.txt');
      assert.equal(answer.status, 200);
      assert.equal(await answer.text(), 'inside');
      assert.equal(closed, false, 'the slow client is still waiting when the other is answered');
      await waitUntil('the slow client to be dropped', () => ({
        done: closed, seen: closed ? 'closed' : `open, having heard ${JSON.stringify(heard)}`,
      }));
      assert.match(heard, /^HTTP\/1\.1 408 /, 'told why');
    });
});
