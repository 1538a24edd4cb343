// Waiting on the page's state: each wait has a deadline and, on failure, says what it waited
// for and what the page showed instead. The condition is looked at in the page at each of its
// animation frames; nothing here sleeps for a fixed time.
import assert from 'node:assert/strict';
import { errors } from 'playwright-core';

// How long a page may take to answer the question of what it shows, once a wait has failed.
const ANSWER_MS = 5000;

// look(arg) runs in the page and returns { done, seen, ... }: whether the state has come, and
// what the page shows, in words. Resolves with look's result once done, or null at the
// deadline.
export async function pollInPage(page, look, arg, timeoutMs) {
  const expression = `(() => { const state = (${look})(${JSON.stringify(arg ?? null)}); ` +
    'return state.done ? state : false; })()';
  try {
    const handle = await page.waitForFunction(expression, null,
      { timeout: Math.max(1, timeoutMs), polling: 'raf' });
    return await handle.jsonValue();
  } catch (error) {
    if (error instanceof errors.TimeoutError) return null;
    throw error;
  }
}

// What look says the page shows now. A page caught in a loop of its own never answers, and
// is said to be so.
async function seenNow(page, look, arg) {
  let timer;
  const silence = new Promise((done) => { timer = setTimeout(done, ANSWER_MS, null); });
  try {
    const state = await Promise.race([page.evaluate(look, arg ?? null), silence]);
    return state === null ? `no answer in ${ANSWER_MS} ms: its main thread is held up` : state.seen;
  } catch (error) {
    return `no answer: ${error.message}`;
  } finally {
    clearTimeout(timer);
  }
}

// As pollInPage, but the deadline is a failure that names what was awaited and what was seen.
export async function waitInPage(page, what, look, arg, timeoutMs) {
  const state = await pollInPage(page, look, arg, timeoutMs);
  if (state !== null) return state;
  assert.fail(`waited ${timeoutMs} ms for ${what}; the page showed ${await seenNow(page, look, arg)}`);
}

// The game's own clock as the page sees it: the host hands the page every retrace of the
// game's display, one per frame of its display mode, however late the page runs.
// Waits until frames retraces have passed since the count `from`, or the game has ended;
// resolves with the page's figures then.
export function waitForGameFrames(page, what, from, frames, timeoutMs) {
  return waitInPage(page, what, ({ from, frames }) => {
    const stats = Module.brakkelStats;
    return {
      done: stats.retraces >= from + frames || stats.exitCode !== null,
      seen: `${stats.retraces - from} of the ${frames} retraces` +
        (stats.exitCode === null ? '' : `, and the game ended with exit code ${stats.exitCode}`),
      retraces: stats.retraces,
      pictures: stats.pictures,
      exitCode: stats.exitCode,
    };
  }, { from, frames }, timeoutMs);
}
