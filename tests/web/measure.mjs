// Measures the page while a game is played in headless Chromium: retraces and new pictures
// a second, the gaps between pictures, and the processor time of the browser's processes.
// node measure.mjs PAGE_DIR [SECONDS] [SCREENSHOT.png]; prints one line of figures each.
// VIEWPORT=WxH sets the page's size (default 1280x900: the picture at 3 x); AT_TITLE=1
// measures the title menu left standing instead of a game.
import { readdirSync, readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';

import { CHROMIUM_FLAGS, chromiumPath } from './chromium.mjs';
import { servePage } from './serve.mjs';

const [pageDir, secondsText, screenshot] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node measure.mjs PAGE_DIR [SECONDS] [SCREENSHOT.png]');
  process.exit(2);
}
const seconds = Number(secondsText ?? 20);
const TICKS_PER_SECOND = 100;  // USER_HZ on Linux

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

const served = await servePage(pageDir);
const browser = await chromium.launch({ executablePath: chromiumPath(), args: CHROMIUM_FLAGS });
try {
  // The viewport sets the scale of the picture: 1280 x 900 shows it at 3 x.
  const [width, height] = (process.env.VIEWPORT ?? '1280x900').split('x').map(Number);
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(served.url);
  await page.waitForFunction(() => Module.brakkelStats.pictures > 0);
  await page.waitForTimeout(1000);
  const atTitle = process.env.AT_TITLE === '1';
  if (!atTitle) {
    await page.keyboard.press('Enter');  // Start Game
    await page.waitForTimeout(1500);
    await page.keyboard.press('Enter');  // past the level-start message
  }
  await page.evaluate(() => {
    window.pictureTimes = [];
    const retrace = Module.brakkelRetrace;
    Module.brakkelRetrace = (rgba, width, height) => {
      if (rgba !== null) window.pictureTimes.push(performance.now());
      retrace(rgba, width, height);
    };
  });
  const before = { stats: await page.evaluate(() => ({ ...Module.brakkelStats, at: performance.now() })),
    ticks: descendantTicks() };
  // Turn the ring back and forth, and answer a lost-ball message at once: the picture stands
  // still while one waits for a key.
  const end = Date.now() + seconds * 1000;
  let held = null;
  if (atTitle) await page.waitForTimeout(seconds * 1000);
  for (let step = 0; !atTitle && Date.now() < end; ++step) {
    const key = Math.floor(step / 14) % 2 === 0 ? 'ArrowLeft' : 'ArrowRight';
    if (key !== held) {
      if (held) await page.keyboard.up(held);
      await page.keyboard.down(key);
      held = key;
    }
    const still = await page.evaluate(() => performance.now() - (window.pictureTimes.at(-1) ?? 0));
    if (still > 150) await page.keyboard.press('Space');
    await page.waitForTimeout(50);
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
