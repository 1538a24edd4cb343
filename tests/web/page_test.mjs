// The web page in headless Chromium: its pictures equal, pixel for pixel, the headless host's
// screenshots of the same keys, the keys reach the game through the browser (the keypad's
// Enter as Enter) and so do a game controller's buttons (a stand-in for the browser's
// controllers; one without the standard layout is not read) and, on an emulated touch
// screen, the touch controls beside the picture, the browser's own meaning of the game's keys
// is held back, full screen is entered and left by the page's button, and the credit line
// shows when the game ends.
// Needs BRAKKEL (the native executable), BRAKKEL_GAME_DIR (its game files), BRAKKEL_WEB_PAGE
// (the built page folder), and BRAKKEL_BROKEN_GAME_DIR with BRAKKEL_WEB_BROKEN_PAGE (the same
// with a game file that cannot be read); run.sh sets them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchChromium } from './chromium.mjs';
import { decodeIndexedPng, difference } from './png.mjs';
import { servePage } from '../../hosts/web/serve.mjs';
import { pollInPage, waitForGameFrames, waitInPage } from './waits.mjs';

const BRAKKEL = process.env.BRAKKEL;
const GAME_DIR = process.env.BRAKKEL_GAME_DIR;
const PAGE_DIR = process.env.BRAKKEL_WEB_PAGE;
const BROKEN_GAME_DIR = process.env.BRAKKEL_BROKEN_GAME_DIR;
const BROKEN_PAGE_DIR = process.env.BRAKKEL_WEB_BROKEN_PAGE;
// How long the page may take to show a picture: loading, or a game that waits for its time.
const PICTURE_WAIT_MS = 15000;
// How long the page may take to come to any other state it is waiting for.
const STATE_WAIT_MS = 15000;
// How long a headless run may take (it takes some milliseconds).
const HEADLESS_WAIT_MS = 30000;
// Each test as a whole, far above its waits: a page that stops answering fails its own test.
const TEST_WAIT_MS = 60000;
const EACH_TEST = { timeout: TEST_WAIT_MS };
// Retraces a second of the game's display modes: the title's 320 x 240 (25.175 MHz dots, 800
// x 527 per frame) and the text mode of the stop report (28.322 MHz, 900 x 449).
const TITLE_FRAMES_PER_SECOND = 59.71;
const TEXT_FRAMES_PER_SECOND = 70.09;

// The browser's key for each key the tests press.
const KEY_ROWS = {
  Down: 'ArrowDown',
  Enter: 'Enter',
  KeypadEnter: 'NumpadEnter',
};

// A headless run of the same key presses: each name in keys is pressed (down, then up 40 ms
// later) 100 ms apart from 1000 ms on; a shot at shotMs. Returns the shot and the output.
function headlessRun(keys, shotMs, gameDir = GAME_DIR, status = 0) {
  const folder = mkdtempSync(join(tmpdir(), 'brakkel-web-test-headless-'));
  try {
    const lines = [];
    keys.forEach((key, i) => {
      lines.push(`${1000 + 100 * i} down ${key}`, `${1040 + 100 * i} up ${key}`);
    });
    if (shotMs !== undefined) lines.push(`${shotMs} shot shot.png`, `${shotMs + 100} quit`);
    writeFileSync(join(folder, 'script.txt'), lines.join('\n') + '\n');
    const run = spawnSync(BRAKKEL, ['--headless', '--data', gameDir, '--script', 'script.txt'],
      { cwd: folder, encoding: 'utf8', timeout: HEADLESS_WAIT_MS, killSignal: 'SIGKILL' });
    const stopped = run.error?.message ?? (run.signal && `ended by ${run.signal}`);
    assert.ok(!stopped, `headless run: ${stopped} (given ${HEADLESS_WAIT_MS} ms)`);
    assert.equal(run.status, status, `headless run: ${run.stderr}`);
    return {
      shot: shotMs === undefined ? null : decodeIndexedPng(readFileSync(join(folder, 'shot.png'))),
      stdout: run.stdout,
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The canvas's own pixels (its backing store is the picture at 1x), with the page's count of
// pictures and retraces when it showed them.
async function canvasPicture(page) {
  const { width, height, data, pictures, retraces } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    }
    const { pictures, retraces } = Module.brakkelStats;
    return { width: canvas.width, height: canvas.height, data: btoa(text), pictures, retraces };
  });
  return { width, height, rgba: Buffer.from(data, 'base64'), pictures, retraces };
}

// Waits until the canvas shows the expected picture, looking again at each new picture the
// page is given; fails with what still differs. Resolves with the picture as canvasPicture.
async function expectPicture(page, expected, what) {
  const until = Date.now() + PICTURE_WAIT_MS;
  let differs = 'nothing drawn yet';
  for (;;) {
    const shown = await canvasPicture(page);
    if (shown.pictures > 0) {
      differs = difference(shown, expected);
      if (differs === null) return shown;
    }
    if (Date.now() >= until) break;
    await pollInPage(page, (seen) => ({ done: Module.brakkelStats.pictures > seen }),
      shown.pictures, until - Date.now());
  }
  assert.fail(`${what}: waited ${PICTURE_WAIT_MS} ms for the headless host's picture; ` +
    `the last on the page: ${differs}`);
}

// Each key is handed to the game before the next is pressed: the page's queue of key events
// is empty again. The menus read the keystrokes in order from the machine's own buffer.
async function pressKeys(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(KEY_ROWS[key]);
    await waitInPage(page, `the game to take in ${key}`, () => {
      const waiting = Module.brakkelKeyEvents.length;
      return { done: waiting === 0, seen: `${waiting} key events still waiting for the game` };
    }, null, STATE_WAIT_MS);
  }
}

// Runs in the page: whether the picture is laid out at size (in CSS pixels), with the element
// named by full alone on the screen where full is given (any element where it is true).
function laidOut({ size, full }) {
  const box = document.getElementById('screen').getBoundingClientRect();
  const alone = document.fullscreenElement?.id ?? null;
  const status = document.getElementById('status').textContent;
  return {
    done: box.width === size[0] && box.height === size[1] &&
      (full === null || (full === true ? alone !== null : alone === full)),
    seen: `the picture at ${box.width} x ${box.height} in a ${innerWidth} x ${innerHeight} ` +
      `window of ${devicePixelRatio} device pixels a pixel, ${alone ? `#${alone}` : 'nothing'} full screen` +
      (status ? `, the status line "${status}"` : ''),
  };
}

// Waits until the page shows how the game ended.
function waitForEnd(page) {
  return waitInPage(page, 'the page\'s report of the game\'s end', () => {
    const { exitCode, pictures, retraces } = Module.brakkelStats;
    return {
      done: !document.getElementById('ended').hidden,
      seen: `no report, exit code ${exitCode}, ${pictures} pictures in ${retraces} retraces`,
    };
  }, null, STATE_WAIT_MS);
}

// A stand-in for the browser's game controllers, run in the page before its scripts: four
// empty slots, as Chromium has them, into which the test plugs controllers, of the standard
// layout unless it gives another mapping (a browser gives '' to one it does not know). It
// counts the page's readings of them.
function stubGamepads() {
  const slots = [null, null, null, null];
  window.testPads = {
    readings: 0,
    plug(index, mapping = 'standard', id = 'test controller') {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      slots[index] = { index, id, connected: true, mapping, timestamp: 0, axes: [0, 0, 0, 0], buttons };
    },
    unplug(index) { slots[index] = null; },
    press(index, buttons, pressed) {
      for (const button of [buttons].flat()) {
        Object.assign(slots[index].buttons[button], { pressed, touched: pressed, value: pressed ? 1 : 0 });
      }
    },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value() {
      ++window.testPads.readings;
      return slots.slice();
    },
  });
}

// From now on the page's key events for the game are also written down, in words: 'down
// Enter', 'up Enter', 'all up'; and the touch events that reach the page are counted.
function logKeyEvents(page) {
  return page.evaluate(() => {
    window.keyLog = [];
    window.testTouches = 0;
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
      window.addEventListener(type, () => ++window.testTouches, { capture: true, passive: true });
    }
    const queue = Module.brakkelKeyEvents;
    const push = queue.push;
    const words = ['up', 'down', 'all up'];
    queue.push = function (...events) {
      for (const { code, kind } of events) window.keyLog.push(kind === 2 ? words[2] : `${words[kind]} ${code}`);
      return push.apply(this, events);
    };
  });
}

// Does act (a controller's button, a key, a touch), then waits until the page has had it (a
// touch reaches the page after Chromium has taken it, at a later frame: act.touchEvents says
// how many touch events it makes), has read its controllers again and the game has taken
// every key event; resolves with the key events queued meanwhile, in words. Needs
// stubGamepads and logKeyEvents.
async function inputStep(page, what, act) {
  const touches = await page.evaluate(() => testTouches);
  await act();
  // Counted once act is done: a reading counted before it could have come before the change.
  const readings = await page.evaluate(() => testPads.readings);
  await waitInPage(page, `the page to have ${what}, read the controllers and hand the game its keys`,
    ({ readings, touches, touchEvents }) => {
      const waiting = Module.brakkelKeyEvents.length;
      const touched = testTouches >= touches + touchEvents;
      return {
        done: touched && testPads.readings > readings && waiting === 0,
        seen: `${testTouches - touches} of ${touchEvents} touch events, ` +
          `${testPads.readings - readings} readings, ` +
          `${waiting} key events waiting, ${keyLog.length} queued: ${JSON.stringify(keyLog.slice(0, 12))}`,
      };
    }, { readings, touches, touchEvents: act.touchEvents ?? 0 }, STATE_WAIT_MS);
  return page.evaluate(() => keyLog.splice(0));
}

function pressPad(page, index, buttons, pressed) {
  return () => page.evaluate((args) => testPads.press(...args), [index, buttons, pressed]);
}

// The RetroPad's mapping as the standard layout numbers the buttons, in an order that keeps
// the game going: the title menu's highlight goes down and back, Esc and brightness do
// nothing there, B chooses Start Game and A ends the level's message.
const PAD_MAPPING = [
  ['d-pad down', 13, 'ArrowDown'], ['d-pad up', 12, 'ArrowUp'], ['d-pad left', 14, 'ArrowLeft'],
  ['d-pad right', 15, 'ArrowRight'], ['Start', 9, 'Escape'], ['L', 4, 'F11'], ['R', 5, 'F12'],
  ['B', 1, 'Space'], ['A', 0, 'Enter'],
];
// X, Y, the triggers, Select, the sticks' buttons, the middle one.
const PAD_UNMAPPED = [2, 3, 6, 7, 8, 10, 11, 16];

// Screens where touch is the input, the picture's size on each in device pixels and where the
// touch controls are; and a desktop's, with none.
const touchScreen = (width, height, scale) =>
  ({ viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
const PHONE = touchScreen(844, 390, 3);
const TABLET = touchScreen(1024, 768, 2);
const SCREENS = [
  { name: 'a phone held sideways', options: PHONE, picture: [960, 720], controls: 'beside' },
  { name: 'a phone held upright', options: touchScreen(390, 844, 3), picture: [960, 720], controls: 'below' },
  { name: 'a tablet', options: TABLET, picture: [1280, 960], controls: 'beside' },
  // 6 x would fill the screen's height, with no room left beside it.
  { name: 'a tablet, full screen', options: TABLET, full: true, picture: [1280, 960], controls: 'beside' },
  { name: 'a desktop', options: {}, picture: [640, 480], controls: 'none' },
];
// What each touch control is called, and its key.
const TOUCH_CONTROLS = [
  ['Down', 'ArrowDown'], ['Up', 'ArrowUp'], ['Turn left', 'ArrowLeft'], ['Turn right', 'ArrowRight'],
  ['Menu', 'Escape'], ['Darker', 'F11'], ['Brighter', 'F12'], ['Choose', 'Enter'],
];

// Runs in the page: whether the picture is at its size and the touch controls where they
// belong: each on the screen, large enough for a finger, off the picture and beside it or
// below it; or none shown. Where full, the game is alone on the screen.
function touchLayout({ picture, controls, full }) {
  const screen = document.getElementById('screen').getBoundingClientRect();
  const problems = [];
  const size = [screen.width, screen.height].map((length) => Math.round(length * devicePixelRatio));
  if (size[0] !== picture[0] || size[1] !== picture[1]) {
    problems.push(`the picture at ${size.join(' x ')} device pixels`);
  }
  // The page lays itself out at fullscreenchange, after its own listener has run.
  if (full && (document.fullscreenElement?.id !== 'game' || !window.fullScreenChanges)) {
    problems.push('no change to the game alone on the screen');
  }
  for (const control of document.querySelectorAll('.touch button')) {
    const name = control.getAttribute('aria-label') ?? control.textContent;
    const box = control.getBoundingClientRect();
    const shown = control.getClientRects().length > 0;
    if (controls === 'none') {
      if (shown) problems.push(`${name} shown`);
      continue;
    }
    if (!shown) {
      problems.push(`${name} not shown`);
      continue;
    }
    if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight) {
      problems.push(`${name} off the screen at (${box.left}, ${box.top})`);
    }
    if (box.width < 44 || box.height < 44) problems.push(`${name} only ${box.width} x ${box.height}`);
    const beside = box.right <= screen.left || box.left >= screen.right;
    const below = box.top >= screen.bottom;
    if (!(controls === 'beside' ? beside : below)) {
      problems.push(`${name} at (${box.left}, ${box.top}), not ${controls} the picture`);
    }
  }
  return {
    done: problems.length === 0,
    seen: `in a ${innerWidth} x ${innerHeight} window: ${problems.join(', ')}`,
  };
}

// The middle of the named touch control, or of the picture: where a finger goes.
async function centre(page, name) {
  const box = await (name === 'picture' ? page.locator('#screen')
    : page.getByRole('button', { name, exact: true })).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
// A touch by Chromium's own touch events: touchPoints are the fingers down after it, each
// with its id; the page gets a touch event for each finger that changes.
function touch(session, type, touchPoints = [], touchEvents = 1) {
  const act = () => session.send('Input.dispatchTouchEvent', { type, touchPoints });
  act.touchEvents = touchEvents;
  return act;
}

describe('the web page', () => {
  let browser;
  let served;
  let servedBroken;
  let page;
  const shots = {};

  before(async () => {
    assert.ok(BRAKKEL && GAME_DIR && PAGE_DIR && BROKEN_GAME_DIR && BROKEN_PAGE_DIR,
      'BRAKKEL, BRAKKEL_GAME_DIR, BRAKKEL_WEB_PAGE, BRAKKEL_BROKEN_GAME_DIR, BRAKKEL_WEB_BROKEN_PAGE');
    shots.title = headlessRun([], 2000).shot;
    shots.setup = headlessRun(['Down', 'Enter'], 2000).shot;
    shots.level = headlessRun(['Enter'], 3000).shot;
    shots.secondItem = headlessRun(['Down'], 2000).shot;
    served = await servePage(PAGE_DIR);
    servedBroken = await servePage(BROKEN_PAGE_DIR);
    browser = await launchChromium();
  }, { timeout: TEST_WAIT_MS });

  after(async () => {
    try {
      await context?.close();
      await browser?.close();
    } finally {
      served?.server.close();
      servedBroken?.server.close();
    }
  });

  // A page of its own browser context: a desktop's 1024 x 768 window unless the context's
  // options say otherwise (more device pixels to a CSS pixel, a phone's touch screen); init
  // runs in the page before its own scripts.
  let context;
  async function openPage({ url = served.url, contextOptions = {}, init } = {}) {
    await context?.close();
    context = await browser.newContext({ viewport: { width: 1024, height: 768 }, ...contextOptions });
    if (init) await context.addInitScript(init);
    page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.goto(url, { timeout: PICTURE_WAIT_MS });
    await waitInPage(page, 'the page\'s first picture', () => ({
      done: Module.brakkelStats.pictures > 0,
      seen: `none, and the status line "${document.getElementById('status').textContent}"`,
    }), null, PICTURE_WAIT_MS);
    assert.deepEqual(pageErrors, []);
    return page;
  }

  test('the title menu is the headless host\'s title, pixel for pixel', EACH_TEST, async () => {
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
  });

  test('Down and Enter pressed in the browser open the setup menu', EACH_TEST, async () => {
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
    await pressKeys(page, ['Down', 'Enter']);
    await expectPicture(page, shots.setup, 'setup menu');
  });

  test('Enter from the title starts level 1 with its level-start message', EACH_TEST, async () => {
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
    await pressKeys(page, ['Enter']);
    await expectPicture(page, shots.level, 'level-start message');
  });

  test('the keypad\'s Enter from the title starts level 1 as Enter does', EACH_TEST, async () => {
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
    await pressKeys(page, ['KeypadEnter']);
    await expectPicture(page, shots.level, 'level-start message after the keypad\'s Enter');
  });

  test('the picture is scaled by whole multiples, 4:3, with crisp pixels', EACH_TEST, async () => {
    // The page keeps 32 CSS pixels of width and 140 of height for its margins and lines; the
    // multiple is one of device pixels, size in CSS pixels. By device pixels to a CSS pixel:
    const cases = {
      1: [
        { viewport: [1024, 768], size: [640, 480] },
        { viewport: [1280, 900], size: [960, 720] },
        { viewport: [1400, 900], size: [960, 720] },
        { viewport: [1312, 1100], size: [1280, 960] },
        { viewport: [500, 400], size: [320, 240] },
        { viewport: [288, 500], size: [256, 192] },  // too small for 1 x: the largest 4:3 area
      ],
      // A high-density screen: 1984 x 1256 device pixels of room hold 5 x.
      2: [
        { viewport: [1024, 768], size: [800, 600] },
        { viewport: [500, 400], size: [320, 240] },
        { viewport: [176, 300], size: [144, 108] },  // 288 device pixels: under 1 x
      ],
    };
    for (const [scale, viewports] of Object.entries(cases)) {
      await openPage({ contextOptions: { deviceScaleFactor: Number(scale) } });
      for (const { viewport: [width, height], size } of viewports) {
        await page.setViewportSize({ width, height });
        // The page lays itself out at the resize event, which comes with a later rendering.
        await waitInPage(page, `the picture at ${size.join(' x ')} in a ${width} x ${height} ` +
          `window of ${scale} device pixels a pixel`, laidOut, { size, full: null }, STATE_WAIT_MS);
      }
      const rendering = await page.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering);
      assert.equal(rendering, 'pixelated');
    }
  });

  test('the full-screen button puts the game alone on the screen, keeps the keys and leaves', EACH_TEST, async () => {
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
    await page.click('#fullscreen');
    // The page lays itself out again at fullscreenchange (and at resize, where the window's
    // size changes), which can come after document.fullscreenElement is already the game.
    const multiple = Math.min(Math.floor(1024 / 320), Math.floor(768 / 240));
    const size = [320 * multiple, 240 * multiple];
    await waitInPage(page, `the game alone on the screen with the picture at ${size.join(' x ')}`,
      laidOut, { size, full: true }, STATE_WAIT_MS);
    // The button has let go of the focus: Enter chooses in the menu, not the button again.
    await pressKeys(page, ['Down', 'Enter']);
    await expectPicture(page, shots.setup, 'setup menu');
    // The button is there to leave by: with the picture within what is full screen, on top
    // where it is (what a click there reaches), on the screen, off the picture.
    const button = await page.evaluate(() => {
      const control = document.getElementById('fullscreen');
      const canvas = document.getElementById('screen');
      const box = control.getBoundingClientRect();
      const picture = canvas.getBoundingClientRect();
      const apart = box.right <= picture.left || box.left >= picture.right ||
        box.bottom <= picture.top || box.top >= picture.bottom;
      const full = document.fullscreenElement;
      return {
        inside: (full?.contains(control) && full.contains(canvas)) ?? false,
        onTop: document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === control,
        onScreen: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
        apart,
        at: [box.left, box.top, box.width, box.height],
        name: control.getAttribute('aria-label') ?? control.textContent,
      };
    });
    assert.deepEqual([button.inside, button.onTop, button.onScreen, button.apart], [true, true, true, true],
      `the button (${button.at.join(', ')}): inside what is full screen, on top, on the screen, off the picture`);
    assert.equal(button.name, 'Leave full screen');
    await page.click('#fullscreen');
    await waitInPage(page, 'the page as it was, the picture at 640 x 480', laidOut,
      { size: [640, 480], full: null }, STATE_WAIT_MS);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.equal(await page.textContent('#fullscreen'), 'Full screen');
    await expectPicture(page, shots.setup, 'setup menu after full screen');
  });

  test('a key held while the page loses the focus is let go: it does not repeat', EACH_TEST, async () => {
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
    // Held, Down would repeat 500 ms after it went down and move the highlight on and on,
    // 10.9 times a second. The repeats run on the game's clock, so the wait is for 1.75 s of
    // that clock from when the press had moved the highlight, however long it takes in real
    // time: by then a held key would have repeated 14 times, each a new picture.
    await page.keyboard.down('ArrowDown');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    const moved = await expectPicture(page, shots.secondItem, 'the highlight on the second item');
    const frames = Math.ceil(1.75 * TITLE_FRAMES_PER_SECOND);
    const later = await waitForGameFrames(page, '1.75 s of the game\'s time after the press',
      moved.retraces, frames, STATE_WAIT_MS);
    assert.equal(later.exitCode, null, 'the game runs on');
    const shown = await canvasPicture(page);
    assert.equal(shown.pictures, moved.pictures,
      `no new picture in ${shown.retraces - moved.retraces} retraces after the highlight moved`);
    assert.equal(difference(shown, shots.secondItem), null, 'after 1.75 s of the game\'s time');
    await page.keyboard.up('ArrowDown');
  });

  test('the game\'s keys do not scroll, open tools or go full screen; other keys do', EACH_TEST, async () => {
    await openPage();
    await page.evaluate(() => {
      window.heldBack = {};
      window.addEventListener('keydown', (event) => { window.heldBack[event.code] = event.defaultPrevented; });
    });
    const cases = [['ArrowDown', true], ['ArrowUp', true], ['Space', true], ['F11', true],
      ['F12', true], ['Escape', true], ['NumpadEnter', true], ['KeyA', false], ['Digit1', false]];
    for (const [key] of cases) await page.keyboard.press(key);
    const seen = await page.evaluate(() => window.heldBack);
    for (const [key, held] of cases) assert.equal(seen[key], held, key);
  });

  test('a controller\'s buttons are the RetroPad\'s keys, each press one down and one up', EACH_TEST, async () => {
    await openPage({ init: stubGamepads });
    await logKeyEvents(page);
    await page.evaluate(() => testPads.plug(0));
    for (const [name, button, code] of PAD_MAPPING) {
      assert.deepEqual(await inputStep(page, `${name} pressed`, pressPad(page, 0, button, true)),
        [`down ${code}`], `${name} pressed`);
      assert.deepEqual(await inputStep(page, `${name} let go`, pressPad(page, 0, button, false)),
        [`up ${code}`], `${name} let go`);
    }
    assert.deepEqual(await inputStep(page, 'the other buttons pressed', pressPad(page, 0, PAD_UNMAPPED, true)), []);
    assert.deepEqual(await inputStep(page, 'the other buttons let go', pressPad(page, 0, PAD_UNMAPPED, false)), []);
    assert.equal(await page.evaluate(() => Module.brakkelStats.exitCode), null, 'the game runs on');
  });

  test('d-pad down and A on a controller open the setup menu', EACH_TEST, async () => {
    await openPage({ init: stubGamepads });
    await logKeyEvents(page);
    await expectPicture(page, shots.title, 'title menu');
    await page.evaluate(() => testPads.plug(0));
    for (const [name, button, code] of [['d-pad down', 13, 'ArrowDown'], ['A', 0, 'Enter']]) {
      assert.deepEqual(await inputStep(page, `${name} pressed`, pressPad(page, 0, button, true)), [`down ${code}`]);
      assert.deepEqual(await inputStep(page, `${name} let go`, pressPad(page, 0, button, false)), [`up ${code}`]);
    }
    await expectPicture(page, shots.setup, 'setup menu');
  });

  test('a controller without the standard layout is not read, and the page says so', EACH_TEST, async () => {
    await openPage({ init: stubGamepads });
    await logKeyEvents(page);
    await expectPicture(page, shots.title, 'title menu');
    const odd = 'odd controller (Vendor: 1234 Product: 5678)';
    // Runs in the page: the note about controllers, whether it names the odd one.
    const note = ({ names }) => {
      const shown = document.getElementById('pad-note');
      const text = shown?.getClientRects().length > 0 ? shown.textContent : '';
      return { done: names === text.includes('"odd controller'), seen: `the note "${text}"` };
    };
    const every = PAD_MAPPING.map(([, button]) => button);
    const steps = [
      ['the odd controller plugged in', () => page.evaluate((id) => testPads.plug(0, '', id), odd), []],
      ['its d-pad, A, B, Start, L and R pressed', pressPad(page, 0, every, true), []],
      ['a standard one plugged in beside it', () => page.evaluate(() => testPads.plug(1)), []],
      ['its d-pad down pressed', pressPad(page, 1, 13, true), ['down ArrowDown']],
      ['its d-pad down let go', pressPad(page, 1, 13, false), ['up ArrowDown']],
      ['the odd one\'s buttons let go', pressPad(page, 0, every, false), []],
    ];
    for (const [what, act, expected] of steps) {
      assert.deepEqual(await inputStep(page, what, act), expected, what);
    }
    await waitInPage(page, 'the note to name the odd controller', note, { names: true }, STATE_WAIT_MS);
    const text = await page.textContent('#pad-note');
    assert.ok(text.includes(`"${odd}"`), `the note names the controller as the browser does: "${text}"`);
    assert.deepEqual(await inputStep(page, 'the odd controller unplugged',
      () => page.evaluate(() => testPads.unplug(0))), []);
    await waitInPage(page, 'the note gone with the odd controller', note, { names: false }, STATE_WAIT_MS);
    await expectPicture(page, shots.secondItem, 'the highlight on the second item (the standard one\'s Down)');
  });

  test('a controller\'s button held is one key down: the machine makes the repeats', EACH_TEST, async () => {
    await openPage({ init: stubGamepads });
    await logKeyEvents(page);
    await page.evaluate(() => testPads.plug(0));
    const title = await expectPicture(page, shots.title, 'title menu');
    assert.deepEqual(await inputStep(page, 'd-pad down pressed', pressPad(page, 0, 13, true)), ['down ArrowDown']);
    // Held for 1.75 s of the game's time, Down repeats 14 times from 500 ms on, each repeat
    // a new highlight; the page reads the controller at every frame and queues nothing more.
    const frames = Math.ceil(1.75 * TITLE_FRAMES_PER_SECOND);
    const readings = await page.evaluate(() => testPads.readings);
    const held = await waitInPage(page, `1.75 s of the game's time and 30 readings of the controller`,
      ({ retraces, readings, frames }) => {
        const stats = Module.brakkelStats;
        return {
          done: stats.retraces >= retraces + frames && testPads.readings >= readings + 30,
          seen: `${stats.retraces - retraces} of ${frames} retraces, ` +
            `${testPads.readings - readings} of 30 readings`,
          pictures: stats.pictures,
        };
      }, { retraces: title.retraces, readings, frames }, STATE_WAIT_MS);
    assert.deepEqual(await page.evaluate(() => keyLog), [], 'nothing queued while held');
    assert.ok(held.pictures >= title.pictures + 10,
      `the held key repeated: ${held.pictures - title.pictures} new pictures`);
    assert.deepEqual(await inputStep(page, 'd-pad down let go', pressPad(page, 0, 13, false)), ['up ArrowDown']);
  });

  test('a key held in several ways goes up when the last lets go', EACH_TEST, async () => {
    await openPage({ init: stubGamepads });
    await logKeyEvents(page);
    await page.evaluate(() => { testPads.plug(0); testPads.plug(1); });
    const unplug = (index) => () => page.evaluate((index) => testPads.unplug(index), index);
    const steps = [
      ['controller 1 holds d-pad left', pressPad(page, 0, 14, true), ['down ArrowLeft']],
      ['controller 2 holds it too', pressPad(page, 1, 14, true), []],
      ['the keyboard holds Left too', () => page.keyboard.down('ArrowLeft'), []],
      ['controller 1 lets go', pressPad(page, 0, 14, false), []],
      ['the keyboard lets go', () => page.keyboard.up('ArrowLeft'), []],
      ['controller 2 is unplugged', unplug(1), ['up ArrowLeft']],
      ['controller 1 holds d-pad right', pressPad(page, 0, 15, true), ['down ArrowRight']],
      // Every key is let go; the button still held is read again.
      ['the page loses the focus', () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
        ['all up', 'down ArrowRight']],
      ['controller 1 is unplugged', unplug(0), ['up ArrowRight']],
    ];
    for (const [what, act, expected] of steps) {
      assert.deepEqual(await inputStep(page, what, act), expected, what);
    }
  });

  test('touch controls beside the picture where touch is the input, none on a desktop', EACH_TEST, async () => {
    for (const { name, options, full, picture, controls } of SCREENS) {
      await openPage({ contextOptions: options });
      if (full) {
        await page.evaluate(() => {
          window.fullScreenChanges = 0;
          document.addEventListener('fullscreenchange', () => ++window.fullScreenChanges);
        });
        await page.getByRole('button', { name: 'Full screen' }).tap();
      }
      await waitInPage(page, `the picture at ${picture.join(' x ')} device pixels on ${name}, ` +
        `touch controls ${controls}`, touchLayout, { picture, controls, full }, STATE_WAIT_MS);
    }
  });

  test('each touch control gives its key; a tap on Choose starts the game', EACH_TEST, async () => {
    await openPage({ contextOptions: PHONE, init: stubGamepads });
    await logKeyEvents(page);
    await expectPicture(page, shots.title, 'title menu');
    // In an order that keeps the title menu up until Choose.
    for (const [name, code] of TOUCH_CONTROLS) {
      const control = page.getByRole('button', { name, exact: true });
      const tap = () => control.tap();
      tap.touchEvents = 2;
      assert.deepEqual(await inputStep(page, `a tap on ${name}`, tap),
        [`down ${code}`, `up ${code}`], name);
    }
    await expectPicture(page, shots.level, 'level-start message');
  });

  test('a finger holds a touch control\'s key until it lifts, slides off or is cancelled', EACH_TEST, async () => {
    await openPage({ contextOptions: PHONE, init: stubGamepads });
    await logKeyEvents(page);
    const session = await context.newCDPSession(page);
    const left = await centre(page, 'Turn left');
    const right = await centre(page, 'Turn right');
    const up = await centre(page, 'Up');
    const picture = await centre(page, 'picture');
    const steps = [
      ['a finger on Turn left', touch(session, 'touchStart', [{ ...left, id: 1 }]), ['down ArrowLeft']],
      ['a second finger on it', touch(session, 'touchStart', [{ ...left, id: 1 }, { ...left, id: 2 }]), []],
      ['the second slides off onto Turn right', touch(session, 'touchMove', [{ ...left, id: 1 }, { ...right, id: 2 }]), []],
      ['the first slides off onto the picture', touch(session, 'touchMove', [{ ...picture, id: 1 }, { ...right, id: 2 }]),
        ['up ArrowLeft']],
      ['both lift', touch(session, 'touchEnd', [], 2), []],
      ['a finger on Up', touch(session, 'touchStart', [{ ...up, id: 3 }]), ['down ArrowUp']],
      ['it moves on it', touch(session, 'touchMove', [{ ...up, x: up.x + 20, id: 3 }]), []],
      ['the touch is cancelled', touch(session, 'touchCancel'), ['up ArrowUp']],
      ['a finger on Turn right', touch(session, 'touchStart', [{ ...right, id: 4 }]), ['down ArrowRight']],
      ['it lifts', touch(session, 'touchEnd'), ['up ArrowRight']],
    ];
    for (const [what, act, expected] of steps) {
      assert.deepEqual(await inputStep(page, what, act), expected, what);
    }
  });

  test('Quit ends the game and the page shows its credit line', EACH_TEST, async () => {
    const keys = ['Down', 'Down', 'Down', 'Down', 'Enter'];
    const expected = headlessRun(keys).stdout.trim();
    assert.notEqual(expected, '', 'the headless run printed its credit line');
    await openPage();
    await expectPicture(page, shots.title, 'title menu');
    await pressKeys(page, keys);
    await waitForEnd(page);
    assert.equal((await page.textContent('#report')).trim(), expected);
    assert.equal(await page.evaluate(() => Module.brakkelStats.exitCode), 0);
    // The credit line stands on a panel of its own, not over the dimmed menu.
    const panel = await page.evaluate(() => {
      const box = document.getElementById('end-panel').getBoundingClientRect();
      const line = document.getElementById('report').getBoundingClientRect();
      const background = getComputedStyle(document.getElementById('end-panel')).backgroundColor;
      const [r, g, b, a = 1] = background.match(/[\d.]+/g).map(Number);
      return {
        opaque: a === 1,
        background: [r, g, b, a],
        lineInside: line.left >= box.left && line.right <= box.right &&
          line.top >= box.top && line.bottom <= box.bottom,
      };
    });
    assert.ok(panel.opaque, `the panel's background ${panel.background} lets the menu through`);
    assert.ok(panel.lineInside, 'the credit line runs off its panel');
  });

  test('the page carries the game\'s icon, and its server outlives an address it cannot read', EACH_TEST, async () => {
    for (const size of [16, 32]) {
      const icon = await fetch(new URL(`icon-${size}.png`, served.url));
      assert.equal(icon.status, 200, `icon-${size}.png`);
      assert.equal(icon.headers.get('content-type'), 'image/png');
      const bytes = Buffer.from(await icon.arrayBuffer());
      assert.equal(bytes.readUInt32BE(16), size, `icon-${size}.png's width`);
      assert.equal(bytes.readUInt32BE(20), size, `icon-${size}.png's height`);
    }
    await openPage();
    const linked = await page.evaluate(() =>
      [...document.querySelectorAll('link[rel=icon]')].map((link) => link.getAttribute('href')));
    assert.deepEqual(linked, ['icon-16.png', 'icon-32.png']);
    assert.equal((await fetch(new URL('/%', served.url))).status, 400);
    assert.equal((await fetch(new URL('/%E0%A4%A', served.url))).status, 400);
    assert.equal((await fetch(new URL('/..%2f..%2fetc%2fpasswd', served.url))).status, 404);
    assert.equal((await fetch(served.url)).status, 200, 'the server goes on serving');
  });

  test('a game file that cannot be read: the stop report waits for a key, then shows', EACH_TEST, async () => {
    const expected = headlessRun([], undefined, BROKEN_GAME_DIR, 1).stdout.trim();
    assert.notEqual(expected, '', 'the headless run printed its stop report');
    await openPage({ url: servedBroken.url });
    // The report is on the screen in text mode (80 x 25 cells of 8 x 8 pixels)...
    const up = await waitInPage(page, 'the stop report in text mode, 640 x 200', () => {
      const canvas = document.getElementById('screen');
      const { retraces, exitCode } = Module.brakkelStats;
      return {
        done: canvas.width === 80 * 8 && canvas.height === 25 * 8,
        seen: `a ${canvas.width} x ${canvas.height} picture, exit code ${exitCode}`,
        retraces,
      };
    }, null, PICTURE_WAIT_MS);
    // ...and the game waits for a key: a second of its time goes by and it has not ended.
    const later = await waitForGameFrames(page, 'a second of the game\'s time with the report up',
      up.retraces, Math.ceil(TEXT_FRAMES_PER_SECOND), STATE_WAIT_MS);
    assert.equal(later.exitCode, null, 'the game ended without a key');
    assert.deepEqual(await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return [canvas.width, canvas.height];
    }), [80 * 8, 25 * 8]);
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    assert.equal((await page.textContent('#report')).trim(), expected);
    assert.equal(await page.evaluate(() => Module.brakkelStats.exitCode), 1);
  });
});
