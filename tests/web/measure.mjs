// Measures the page while a game is played in headless Chromium: retraces and new pictures
// a second, the gaps between pictures, and the processor time of the browser's processes.
// node measure.mjs PAGE_DIR [SECONDS] [SCREENSHOT.png]; prints one line of figures each.
// VIEWPORT=WxH sets the page's size (default 1280x900: the picture at 3 x); AT_TITLE=1
// measures the title menu left standing instead of a game.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';

import { launchChromium } from './chromium.mjs';
import { servePage } from '../../hosts/web/serve.mjs';
import { waitInPage } from './waits.mjs';

const [pageDir, secondsText, screenshot] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node measure.mjs PAGE_DIR [SECONDS] [SCREENSHOT.png]');
  process.exit(2);
}
const seconds = Number(secondsText ?? 20);
const TICKS_PER_SECOND = 100;  // USER_HZ on Linux
// How long the page may take to come to a state it is waited for in.
const STATE_WAIT_MS = 15000;
// Left out of the figures: the page's start, while the browser still compiles the program.
const SETTLING_RETRACES = 60;
// A picture that stands still this long in play is a message waiting for a key.
const STILL_MS = 150;
// How long the ring is turned one way before the other.
const TURN_MS = 700;

// Processor ticks of every process below this one, by the kind Chromium gives it.
function descendantTicks() {
  const parents = new Map();
  const ticks = new Map();
  const kinds = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
      const command = readFileSync(`/proc/${entry}/cmdline`, 'latin1');
      kinds.set(Number(entry), /--type=([a-z-]+)/.exec(command)?.[1] ?? 'browser');
    } catch {
      // gone meanwhile
    }
  }
  const totals = {};
  for (const [pid, count] of ticks) {
    let up = parents.get(pid);
    while (up !== undefined && up !== process.pid && up > 1) up = parents.get(up);
    if (up !== process.pid) continue;
    totals[kinds.get(pid)] = (totals[kinds.get(pid)] ?? 0) + count;
  }
  return totals;
}

// Waits until the page has drawn a picture after the count of pictures `seen`.
function newPicture(page, what, seen) {
  return waitInPage(page, what, (seen) => ({
    done: Module.brakkelStats.pictures > seen,
    seen: `no new picture after ${seen}, ${Module.brakkelStats.retraces} retraces`,
  }), seen, STATE_WAIT_MS);
}

const pictures = (page) => page.evaluate(() => Module.brakkelStats.pictures);

// Answers the message on the screen with the key once it is drawn, and again after each
// STILL_MS of the page's clock while it stands: a message throws keys away for up to a second
// after it is shown.
async function answerMessage(page, key, what) {
  const until = Date.now() + STATE_WAIT_MS;
  await waitInPage(page, `${what} drawn: a picture that stands ${STILL_MS} ms`, (stillMs) => {
    const since = performance.now() - (window.pictureTimes.at(-1) ?? 0);
    return { done: since > stillMs, seen: `a new picture ${since.toFixed(0)} ms before` };
  }, STILL_MS, STATE_WAIT_MS);
  const seen = await pictures(page);
  for (;;) {
    await page.keyboard.press(key);
    const pressedAt = await page.evaluate(() => performance.now());
    const { gone } = await waitInPage(page, `a new picture after ${key}, or ${STILL_MS} ms`,
      ({ seen, pressedAt, stillMs }) => {
        const gone = Module.brakkelStats.pictures > seen;
        return { done: gone || performance.now() - pressedAt > stillMs, gone, seen: 'neither' };
      }, { seen, pressedAt, stillMs: STILL_MS }, STATE_WAIT_MS);
    if (gone) return;
    if (Date.now() > until) assert.fail(`${what} still stood ${STATE_WAIT_MS} ms after ${key}`);
  }
}

const served = await servePage(pageDir);
const browser = await launchChromium();
try {
  // The viewport sets the scale of the picture: 1280 x 900 shows it at 3 x.
  const [width, height] = (process.env.VIEWPORT ?? '1280x900').split('x').map(Number);
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(served.url, { timeout: STATE_WAIT_MS });
  await newPicture(page, 'the first picture', 0);
  await page.evaluate(() => {
    window.pictureTimes = [];
    const retrace = Module.brakkelRetrace;
    Module.brakkelRetrace = (rgba, width, height) => {
      if (rgba !== null) window.pictureTimes.push(performance.now());
      retrace(rgba, width, height);
    };
  });
  const started = await page.evaluate(() => Module.brakkelStats.retraces);
  await waitInPage(page, `${SETTLING_RETRACES} retraces after the first picture`, (from) => ({
    done: Module.brakkelStats.retraces >= from,
    seen: `${Module.brakkelStats.retraces} retraces`,
  }), started + SETTLING_RETRACES, STATE_WAIT_MS);
  const atTitle = process.env.AT_TITLE === '1';
  // The bare presenter has no game behind it, and so no menu and no messages.
  const game = await page.evaluate(() => 'exitCode' in Module.brakkelStats);
  if (!atTitle && game) {
    const seen = await pictures(page);
    await page.keyboard.press('Enter');  // Start Game
    await newPicture(page, 'the level-start message after Enter', seen);
    await answerMessage(page, 'Enter', 'the level-start message');
  }
  const before = { stats: await page.evaluate(() => ({ ...Module.brakkelStats, at: performance.now() })),
    ticks: descendantTicks() };
  // Turn the ring back and forth, and answer a lost-ball message at once: the picture stands
  // still while one waits for a key. All on the page's clock, looked at in the page.
  const endAt = before.stats.at + seconds * 1000;
  if (atTitle) {
    await waitInPage(page, `${seconds} s of the page's clock at the title`, (until) => ({
      done: performance.now() >= until,
      seen: `the page's clock ${((until - performance.now()) / 1000).toFixed(1)} s short`,
    }), endAt, seconds * 1000 + STATE_WAIT_MS);
  }
  let held = null;
  for (let now = before.stats.at; !atTitle && now < endAt;) {
    const turn = Math.floor((now - before.stats.at) / TURN_MS);
    const key = turn % 2 === 0 ? 'ArrowLeft' : 'ArrowRight';
    if (key !== held) {
      if (held) await page.keyboard.up(held);
      await page.keyboard.down(key);
      held = key;
    }
    const until = Math.min(endAt, before.stats.at + (turn + 1) * TURN_MS);
    const state = await waitInPage(page,
      `the next turn of the ring, or a picture that stands ${STILL_MS} ms`,
      ({ until, stillMs }) => {
        const now = performance.now();
        const sinceLast = now - (window.pictureTimes.at(-1) ?? 0);
        return {
          done: now >= until || sinceLast > stillMs,
          still: sinceLast > stillMs,
          now,
          pictures: Module.brakkelStats.pictures,
          seen: `the page's clock ${(until - now).toFixed(0)} ms short of the turn, ` +
            `${sinceLast.toFixed(0)} ms since the last picture`,
        };
      }, { until, stillMs: STILL_MS }, TURN_MS + STATE_WAIT_MS);
    now = state.now;
    if (state.still && game) {
      await answerMessage(page, 'Space', 'the message in play');
      now = await page.evaluate(() => performance.now());
    }
  }
  if (held) await page.keyboard.up(held);
  const after = { stats: await page.evaluate(() => ({ ...Module.brakkelStats, at: performance.now() })),
    ticks: descendantTicks() };
  const times = await page.evaluate(() => window.pictureTimes);
  if (screenshot) await page.screenshot({ path: screenshot });

  const elapsed = (after.stats.at - before.stats.at) / 1000;
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const at = (q) => (gaps.length ? gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))] : NaN);
  console.log(`over ${elapsed.toFixed(1)} s ${atTitle ? 'at the title' : 'of play'}: ` +
    `${((after.stats.retraces - before.stats.retraces) / elapsed).toFixed(2)} retraces/s, ` +
    `${((after.stats.pictures - before.stats.pictures) / elapsed).toFixed(2)} new pictures/s`);
  // Gaps over 100 ms are message screens waiting for a key, not frames of play.
  const play = gaps.filter((gap) => gap < 100);
  const steady = play.filter((gap) => gap > 15 && gap < 18.5).length;
  if (play.length) console.log(`in play: ${play.length} frames, ` +
    `${(1000 * play.length / play.reduce((sum, gap) => sum + gap, 0)).toFixed(2)} frames/s, ` +
    `${(100 * steady / play.length).toFixed(1)} % of them 15 to 18.5 ms after the one before`);
  if (gaps.length) console.log(`gaps between pictures (ms): median ${at(0.5).toFixed(1)}, 1% ${at(0.01).toFixed(1)}, ` +
    `99% ${at(0.99).toFixed(1)}, longest ${at(1).toFixed(1)}`);
  const kinds = new Set([...Object.keys(before.ticks), ...Object.keys(after.ticks)]);
  let total = 0;
  const parts = [];
  for (const kind of [...kinds].sort()) {
    const used = ((after.ticks[kind] ?? 0) - (before.ticks[kind] ?? 0)) / TICKS_PER_SECOND;
    total += used;
    parts.push(`${kind} ${(100 * used / elapsed).toFixed(1)} %`);
  }
  console.log(`processor, % of one core: ${parts.join(', ')}; all ${(100 * total / elapsed).toFixed(1)} %`);
} finally {
  await browser.close();
  served.server.close();
}
