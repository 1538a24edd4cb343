// The page's level editor in headless Chromium: a cell set by mouse, keyboard or touch is in
// the game at once (the first pictures of play equal, pixel for pixel, the headless host's
// shots of the same set played with --levels and --level); a set opened, saved and linked is
// the same set; a refused set shows the parser's message with its line and changes nothing;
// undo and redo; a test play comes back to the editor by its button, a game over and the end
// of the set's last level; the editor's keys stay out of the game.
// Needs BRAKKEL, BRAKKEL_GAME_DIR and BRAKKEL_WEB_PAGE; run.sh sets them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { launchChromium } from './chromium.mjs';
import { decodeIndexedPng, difference } from './png.mjs';
import { servePage } from '../../hosts/web/serve.mjs';
import { waitForGameFrames, waitInPage } from './waits.mjs';

const BRAKKEL = process.env.BRAKKEL;
const GAME_DIR = process.env.BRAKKEL_GAME_DIR;
const PAGE_DIR = process.env.BRAKKEL_WEB_PAGE;
const STATE_WAIT_MS = 15000;
const HEADLESS_WAIT_MS = 30000;
const EACH_TEST = { timeout: 90000 };
// Retraces a second in the play mode (320 x 240).
const PLAY_FRAMES_PER_SECOND = 59.71;
// Pictures of play compared after the level's message.
const PLAY_PICTURES = 3;

const ROWS = 17;
const COLUMNS = 14;

// A set as its rows: { name, rows: [17 strings of 14] } in, the text the game writes out.
function setText(levels) {
  let text = 'Brakkel level set\n';
  for (const { name, rows } of levels) text += `\nLevel: ${name}\n${rows.join('\n')}\n`;
  return text;
}
function emptyRows() {
  return Array.from({ length: ROWS }, () => '.'.repeat(COLUMNS));
}
function withCell(rows, row, column, value) {
  return rows.map((line, r) => (r === row ? line.slice(0, column) + value + line.slice(column + 1) : line));
}
// Two small levels: few blocks, so that a block added shows plainly.
const FIXTURE = [
  { name: 'Corners', rows: withCell(withCell(emptyRows(), 0, 0, '1'), 16, 13, '2') },
  { name: 'Middle Bar', rows: emptyRows().map((line, r) => (r === 8 ? '....3333333...' : line)) },
];
// The ball's first flight from level 1's start: a block in row 6, column 9 is its first hit,
// which clears a one-block level (and so ends a set of one).
const ONE_BLOCK = [{ name: 'One Block', rows: withCell(emptyRows(), 5, 8, '2') }];

// A headless run of the set from its level: Enter at 2000 ms ends the level's message, and
// a shot every 4 ms for the 200 ms after it catches each frame of play. Returns the message's
// picture and the first frames of play, the distinct pictures after it.
function headlessPlay(text, level) {
  const folder = mkdtempSync(join(tmpdir(), 'brakkel-editor-test-headless-'));
  try {
    writeFileSync(join(folder, 'set.brakkel'), text);
    const events = [[1500, 'shot message.png'], [2000, 'down Enter'], [2040, 'up Enter'], [2300, 'quit']];
    const shots = [];
    for (let ms = 2000; ms <= 2200; ms += 4) {
      events.push([ms, `shot play-${ms}.png`]);
      shots.push(`play-${ms}.png`);
    }
    // In time order; the key before a shot at the same time.
    events.sort((a, b) => a[0] - b[0]);
    writeFileSync(join(folder, 'script.txt'), events.map(([ms, what]) => `${ms} ${what}`).join('\n') + '\n');
    const run = spawnSync(BRAKKEL, ['--headless', '--data', GAME_DIR, '--levels', 'set.brakkel',
      '--level', String(level), '--script', 'script.txt'],
    { cwd: folder, encoding: 'utf8', timeout: HEADLESS_WAIT_MS, killSignal: 'SIGKILL' });
    const stopped = run.error?.message ?? (run.signal && `ended by ${run.signal}`);
    assert.ok(!stopped, `headless run: ${stopped} (given ${HEADLESS_WAIT_MS} ms)`);
    assert.equal(run.status, 0, `headless run: ${run.stderr}`);
    const message = decodeIndexedPng(readFileSync(join(folder, 'message.png')));
    const play = [];
    let last = message;
    for (const name of shots) {
      const shot = decodeIndexedPng(readFileSync(join(folder, name)));
      if (difference(shot, last) !== null) play.push(shot);
      last = shot;
    }
    assert.ok(play.length >= PLAY_PICTURES, `the headless run showed ${play.length} pictures of play`);
    return { message, play: play.slice(0, PLAY_PICTURES) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// What the native host says of a set it refuses (exit code 2), without "brakkel: ".
function headlessRefusal(text, name) {
  const folder = mkdtempSync(join(tmpdir(), 'brakkel-editor-test-refused-'));
  try {
    writeFileSync(join(folder, name), text);
    writeFileSync(join(folder, 'script.txt'), '100 quit\n');
    const run = spawnSync(BRAKKEL, ['--headless', '--data', GAME_DIR, '--levels', name, '--script', 'script.txt'],
      { cwd: folder, encoding: 'utf8', timeout: HEADLESS_WAIT_MS, killSignal: 'SIGKILL' });
    assert.equal(run.status, 2, `the native host took the bad set: ${run.stderr}`);
    return run.stderr.trim().replace(/^brakkel: /, '');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Runs in the page before its scripts: every picture the game shows from window.recording on
// is kept, as base64 RGBA; and the key events handed to the game are written down.
function recordPictures() {
  window.recorded = [];
  window.recording = false;
  window.gameKeys = [];
  const install = () => {
    const show = Module.brakkelRetrace;
    Module.brakkelRetrace = (rgba, width, height) => {
      show(rgba, width, height);
      if (!window.recording || rgba === null) return;
      let text = '';
      for (let i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
      window.recorded.push({ width, height, data: btoa(text) });
    };
    const queue = Module.brakkelKeyEvents;
    const push = queue.push;
    queue.push = function (...events) {
      for (const { code, kind } of events) window.gameKeys.push(`${['up', 'down', 'all up'][kind]} ${code}`);
      return push.apply(this, events);
    };
  };
  document.addEventListener('DOMContentLoaded', install);
  window.editorState = () => {
    const editor = window.brakkelEditor;
    return {
      text: editor.setText(),
      current: editor.current,
      playing: editor.playing,
      problem: document.getElementById('editor-problem').textContent,
      note: document.getElementById('editor-note').textContent,
    };
  };
}

function pictureOf({ width, height, data }) {
  return { width, height, rgba: Buffer.from(data, 'base64') };
}

// Runs in the page: the editor's state (window.editorState, from recordPictures).
const editorState = () => window.editorState();

describe('the level editor', () => {
  let browser;
  let served;
  let context;
  let page;
  const expected = {};

  before(async () => {
    assert.ok(BRAKKEL && GAME_DIR && PAGE_DIR, 'BRAKKEL, BRAKKEL_GAME_DIR, BRAKKEL_WEB_PAGE');
    served = await servePage(PAGE_DIR);
    browser = await launchChromium();
    const edited = [{ ...FIXTURE[0], rows: withCell(FIXTURE[0].rows, 9, 6, '3') }, FIXTURE[1]];
    expected.edited = setText(edited);
    expected.editedPlay = headlessPlay(expected.edited, 1);
    // The fixture shows the fault: without the block its pictures of play differ.
    const unedited = headlessPlay(setText(FIXTURE), 1);
    assert.notEqual(difference(unedited.play[0], expected.editedPlay.play[0]), null,
      'the block set shows in the first picture of play');
  }, { timeout: 60000 });

  after(async () => {
    try {
      await context?.close();
      await browser?.close();
    } finally {
      served?.server.close();
    }
  });

  // A page of its own context with the editor open and ready; contextOptions as Playwright's.
  async function openEditor({ contextOptions = {}, url = served.url, fixture = FIXTURE } = {}) {
    await context?.close();
    context = await browser.newContext({ viewport: { width: 1400, height: 900 }, acceptDownloads: true, ...contextOptions });
    await context.addInitScript(recordPictures);
    page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.goto(url, { timeout: STATE_WAIT_MS });
    await waitInPage(page, 'the editor to have the game\'s blocks and levels', () => ({
      done: window.brakkelEditor?.ready === true && Module.brakkelStats.pictures > 0,
      seen: `ready ${window.brakkelEditor?.ready}, ${Module.brakkelStats.pictures} pictures`,
    }), null, STATE_WAIT_MS);
    if (await page.isHidden('#editor')) await page.click('#edit-levels');
    if (fixture) await openFile(page, 'fixture.brakkel', setText(fixture));
    assert.deepEqual(pageErrors, []);
    return page;
  }

  // Gives the editor's file input a file, and waits for the editor to have taken it or said why not.
  async function openFile(on, name, text) {
    const before = await on.evaluate(editorState);
    await on.setInputFiles('#set-file', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
    return waitInPage(on, `the editor to open ${name}`, (before) => {
      const now = window.editorState();
      return { ...now, done: now.text !== before.text || now.problem !== before.problem || now.note !== before.note,
        seen: `the problem "${now.problem}", the note "${now.note}"` };
    }, before, STATE_WAIT_MS);
  }

  // Plays the edited level and checks its message and first pictures of play against the
  // headless host's, with Enter pressed in the game's canvas.
  async function playAndCompare(headless, what) {
    await page.click('#play-level');
    await waitInPage(page, 'the game\'s canvas to have the focus for the test play', () => ({
      done: document.activeElement?.id === 'screen' && window.brakkelEditor.playing,
      seen: `the focus on #${document.activeElement?.id}, playing ${window.brakkelEditor.playing}`,
    }), null, STATE_WAIT_MS);
    const message = await waitInPage(page, 'the level\'s message, as the headless host shows it', (message) => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let same = canvas.width === message.width && canvas.height === message.height;
      const expected = atob(message.data);
      for (let i = 0; same && i < pixels.length; ++i) same = pixels[i] === expected.charCodeAt(i);
      return { done: same, seen: `a ${canvas.width} x ${canvas.height} picture that is not the message`,
        retraces: Module.brakkelStats.retraces };
    }, { width: headless.message.width, height: headless.message.height, data: headless.message.rgba.toString('base64') },
    STATE_WAIT_MS);
    // The message takes a key once its clock has passed the mark by half a second.
    await waitForGameFrames(page, '1.5 s of the game\'s time with the message up', message.retraces,
      Math.ceil(1.5 * PLAY_FRAMES_PER_SECOND), STATE_WAIT_MS);
    await page.evaluate(() => { window.recorded = []; window.recording = true; });
    await page.keyboard.press('Enter');
    // The first frame of play may come after a picture or two that depend on when the key
    // was taken: the palette is put back then, and the first frame's page copy starts at any
    // point of the display's frame (a retrace in the middle of it shows part of it). From
    // the first whole frame of play on, each retrace's picture is the headless host's.
    const count = PLAY_PICTURES + 2;
    const { recorded } = await waitInPage(page, `${count} pictures after Enter`, (count) => ({
      done: window.recorded.length >= count,
      seen: `${window.recorded.length} pictures`,
      recorded: window.recorded.slice(0, count),
    }), count, STATE_WAIT_MS);
    await page.evaluate(() => { window.recording = false; });
    const pictures = recorded.map(pictureOf);
    const first = pictures.findIndex((picture) => difference(picture, headless.play[0]) === null);
    assert.ok(first >= 0 && first <= 2, `${what}: no picture after Enter is the first frame of play: ` +
      pictures.map((picture, i) => `picture ${i + 1}: ${difference(picture, headless.play[0])}`).join('; '));
    headless.play.forEach((expected, i) => {
      assert.equal(difference(pictures[first + i], expected), null, `${what}: frame ${i + 1} of play`);
    });
  }

  test('a click sets a cell, a drag paints; play shows the block as the headless host does, and the grid the game\'s blocks', EACH_TEST, async () => {
    await openEditor();
    assert.equal((await page.evaluate(editorState)).text, setText(FIXTURE), 'the file opened is the set');
    const box = await page.locator('#grid').boundingBox();
    const at = (row, column) => ({ x: box.x + (column + 0.5) * box.width / COLUMNS, y: box.y + (row + 0.5) * box.height / ROWS });
    // A drag with colour 2 over three cells of row 12, then colour 3 and a click on row 10's.
    await page.click('#palette [data-value="2"]');
    await page.mouse.move(at(11, 2).x, at(11, 2).y);
    await page.mouse.down();
    for (const column of [3, 4]) await page.mouse.move(at(11, column).x, at(11, column).y, { steps: 4 });
    await page.mouse.up();
    const cells = (await page.evaluate(() => brakkelEditor.levels[0].cells)).slice(11 * COLUMNS, 12 * COLUMNS);
    assert.equal(cells, '..222.........', 'the drag painted row 12');
    await page.click('#undo');
    await page.click('#palette [data-value="3"]');
    await page.mouse.click(at(9, 6).x, at(9, 6).y);
    assert.equal((await page.evaluate(editorState)).text, expected.edited, 'the drag undone in one step, the click set');
    await playAndCompare(expected.editedPlay, 'set by mouse');
    // The grid's blocks are the game's: each of a block's pixels, twice as wide and high on
    // the grid, is the pixel of the game's picture there (where the block is not see-through).
    const blocks = [[0, 0], [9, 6], [16, 13]];
    for (const [row, column] of blocks) {
      const shown = Buffer.from(await page.evaluate(([row, column]) => {
        const pixels = document.getElementById('grid').getContext('2d').getImageData(column * 40, row * 24, 40, 24).data;
        return btoa(String.fromCharCode.apply(null, pixels));
      }, [row, column]), 'base64');
      const game = expected.editedPlay.play[0];
      let compared = 0;
      for (let y = 0; y < 12; ++y) {
        for (let x = 0; x < 20; ++x) {
          const at = 4 * (2 * y * 40 + 2 * x);
          if (shown.readUInt32BE(at) === 0x000000ff) continue;  // the grid's own black
          const inGame = 4 * ((10 + 13 * row + y) * game.width + 13 + 21 * column + x);
          assert.equal(shown.readUInt32BE(at), game.rgba.readUInt32BE(inGame),
            `the block in row ${row + 1}, column ${column + 1}: its pixel (${x}, ${y})`);
          ++compared;
        }
      }
      assert.ok(compared >= 150, `the block in row ${row + 1}, column ${column + 1}: only ${compared} pixels drawn`);
    }
  });

  test('by the keyboard alone: Tab reaches every control, the arrows and 3 set the cell, play', EACH_TEST, async () => {
    await openEditor();
    await page.focus('#edit-levels');
    await page.keyboard.press('Tab');
    // Tab through the editor: each of its controls once, each with a visible focus mark.
    const reached = [];
    for (let i = 0; i < 40; ++i) {
      const focus = await page.evaluate(() => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        return { id: element.id || element.dataset.value || element.textContent, inEditor: element.closest('#editor') !== null,
          marked: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 };
      });
      if (!focus.inEditor) break;
      assert.ok(focus.marked, `${focus.id} shows no focus`);
      reached.push(focus.id);
      await page.keyboard.press('Tab');
    }
    const controls = await page.evaluate(() => [...document.querySelectorAll('#editor button, #editor input, #editor select, #grid')]
      .filter((element) => element.getClientRects().length > 0 && !element.disabled)
      .map((element) => element.id || element.dataset.value));
    assert.deepEqual([...reached].sort(), [...controls].sort(), 'Tab reaches every control');
    // The grid's cursor from row 1, column 1 to row 10, column 7, and 3 there.
    await page.focus('#grid');
    const keys = [...Array(9).fill('ArrowDown'), ...Array(6).fill('ArrowRight'), 'Digit3'];
    for (const key of keys) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => brakkelEditor.cursor), { row: 9, column: 6 });
    assert.equal((await page.evaluate(editorState)).text, expected.edited);
    assert.deepEqual(await page.evaluate(() => window.gameKeys.filter((key) => key !== 'all up ')), [],
      'the editor\'s keys reached the game');
    await playAndCompare(expected.editedPlay, 'set by keyboard');
  });

  test('a tap on a touch screen sets a cell, a finger paints without scrolling the page; play', EACH_TEST, async () => {
    await openEditor({ contextOptions: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true } });
    await page.locator('#grid').scrollIntoViewIfNeeded();
    const box = await page.locator('#grid').boundingBox();
    const at = (row, column) => ({ x: box.x + (column + 0.5) * box.width / COLUMNS, y: box.y + (row + 0.5) * box.height / ROWS });
    // Each tap's click comes once Chromium has taken the touch: waited for by its effect.
    const tapAndWait = async (what, target, options, check, arg) => {
      await page.locator(target).tap(options);
      await waitInPage(page, what, check, arg, STATE_WAIT_MS);
    };
    const picked = (value) => {
      const checked = document.querySelector('#palette [aria-checked=true]')?.dataset.value;
      return { done: checked === value, seen: `${checked} picked` };
    };
    await tapAndWait('colour 3 picked', '#palette [data-value="3"]', {}, picked, '3');
    await tapAndWait('the cell set by a tap', '#grid', { position: { x: (6 + 0.5) * box.width / COLUMNS, y: (9 + 0.5) * box.height / ROWS } },
      () => {
        const cell = window.brakkelEditor.levels[0].cells[9 * 14 + 6];
        return { done: cell === '3', seen: `row 10, column 7: ${cell}` };
      });
    await tapAndWait('colour 4 picked', '#palette [data-value="4"]', {}, picked, '4');
    const scrolled = await page.evaluate(() => scrollY);
    const session = await context.newCDPSession(page);
    const finger = (type, points) => session.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ ...p, id: 1 })) });
    await finger('touchStart', [at(13, 1)]);
    for (let row = 13; row >= 10; --row) await finger('touchMove', [at(row, 1)]);
    await finger('touchEnd', []);
    const state = await waitInPage(page, 'the finger\'s stroke up column 2, and its end', () => {
      const cells = window.brakkelEditor.levels[0].cells;
      const column = [10, 11, 12, 13].map((row) => cells[row * 14 + 1]).join('');
      const painting = window.brakkelEditor.painting;
      return { done: column === '4444' && !painting, seen: `column 2, rows 11 to 14: ${column}, painting ${painting}`, scrollY };
    }, null, STATE_WAIT_MS);
    assert.equal(state.scrollY, scrolled, 'the page scrolled while painting');
    // Chromium takes a tap soon after a finger's drag as part of it; the stroke is undone by
    // a click.
    await page.click('#undo');
    assert.equal((await page.evaluate(editorState)).text, expected.edited);
    await playAndCompare(expected.editedPlay, 'set by touch');
  });

  test('save downloads NAME.brakkel holding the set; a link opens the same set in a new page; a drop opens a file', EACH_TEST, async () => {
    await openEditor({ contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
    await page.fill('#file-name', 'my corners');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: STATE_WAIT_MS }), page.click('#save-set')]);
    assert.equal(download.suggestedFilename(), 'my corners.brakkel');
    const saved = readFileSync(await download.path(), 'utf8');
    assert.equal(saved, setText(FIXTURE), 'the file saved');
    // Ten levels of a few blocks each make a short link.
    const ten = Array.from({ length: 10 }, (_, n) => ({
      name: `Level ${n + 1}`,
      rows: emptyRows().map((line, r) => (r % 3 === n % 3 ? '1.2.3.4.'.slice(0, 8) + '.'.repeat(6) : line)),
    }));
    await openFile(page, 'ten.brakkel', setText(ten));
    await page.click('#copy-link');
    const link = await waitInPage(page, 'the link in its field', () => {
      const field = document.getElementById('set-link');
      return { done: !field.hidden && field.value !== '', seen: `the field "${field.value}"`, value: field.value };
    }, null, STATE_WAIT_MS);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link.value, 'the clipboard holds the link');
    assert.ok(link.value.length < 600, `a link of ${link.value.length} characters for ten levels`);
    const other = await context.newPage();
    await other.goto(link.value);
    const opened = await waitInPage(other, 'the linked set in the new page\'s editor', (text) => {
      const editor = window.brakkelEditor;
      const now = editor?.ready ? editor.setText() : '';
      return { done: now === text, seen: `its set ${JSON.stringify(now.slice(0, 120))}…`, shown: !document.getElementById('editor').hidden };
    }, setText(ten), STATE_WAIT_MS);
    assert.ok(opened.shown, 'a link opens the editor');
    await other.close();
    // A file dropped on the page (on the game's side of it) opens as one chosen does.
    await page.evaluate((text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], 'dropped.brakkel', { type: 'text/plain' }));
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, setText(FIXTURE));
    await waitInPage(page, 'the dropped file in the editor', (text) => {
      const now = window.editorState();
      return { done: now.text === text && now.note.includes('dropped.brakkel'), seen: `the note "${now.note}"` };
    }, setText(FIXTURE), STATE_WAIT_MS);
  });

  test('a refused set, by file or link, shows the parser\'s message with its line; the set stays', EACH_TEST, async () => {
    await openEditor();
    await page.click('#palette [data-value="3"]');
    const box = await page.locator('#grid').boundingBox();
    await page.mouse.click(box.x + 6.5 * box.width / COLUMNS, box.y + 9.5 * box.height / ROWS);
    const rows = FIXTURE[0].rows;
    const cases = [
      ['a short row', setText([{ name: 'Short', rows: [rows[0], rows[1].slice(1), ...rows.slice(2)] }])],
      ['a name too long', setText([{ name: 'N'.repeat(38), rows }])],
      ['not a set', 'Level: Nothing\n'],
      ['a level with no block', setText([FIXTURE[1], { name: 'Empty', rows: emptyRows() }])],
    ];
    for (const [what, text] of cases) {
      const said = headlessRefusal(text, 'bad.brakkel');
      assert.match(said, /^bad\.brakkel:\d+: /, `${what}: the native host gives a line`);
      const state = await openFile(page, 'bad.brakkel', text);
      assert.equal(state.problem, said, `${what} by file`);
      assert.equal(state.text, expected.edited, `${what} by file: the editor's set`);
      const link = served.url + '#levels=' + deflateRawSync(Buffer.from(text)).toString('base64url');
      await page.goto(link);
      const byLink = await waitInPage(page, `${what} by link: the parser's message`, (said) => {
        const now = window.editorState();
        return { ...now, done: now.problem === said, seen: `the problem "${now.problem}"` };
      }, said.replace(/^bad\.brakkel/, 'the link'), STATE_WAIT_MS);
      assert.equal(byLink.text, expected.edited, `${what} by link: the editor's set`);
    }
    // A link that is no compressed text at all, and one that inflates past a set's most.
    const links = [
      ['not*base64', /^the link: its set cannot be read/],
      [deflateRawSync(Buffer.alloc(300000, '.')).toString('base64url'), /^the link: its set has more than 65536 bytes/],
    ];
    for (const [fragment, said] of links) {
      await page.goto(served.url + '#levels=' + fragment);
      const broken = await waitInPage(page, `the problem ${said}`, (said) => {
        const now = window.editorState();
        return { ...now, done: new RegExp(said).test(now.problem), seen: `the problem "${now.problem}"` };
      }, said.source, STATE_WAIT_MS);
      assert.equal(broken.text, expected.edited);
    }
  });

  test('undo and redo step through cells, names and the levels\' order; a name keeps to its bounds', EACH_TEST, async () => {
    await openEditor();
    const states = [await page.evaluate(editorState)];
    const steps = [
      ['a cell set', async () => { await page.focus('#grid'); await page.keyboard.press('Digit4'); }],
      ['a level added', () => page.click('#add-level')],
      ['the new level renamed', async () => { await page.fill('#level-name', ''); await page.locator('#level-name').pressSequentially('Tall One'); }],
      ['it moved up', () => page.click('#level-up')],
      ['the last removed', async () => { await page.selectOption('#level-list', '2'); await page.click('#remove-level'); }],
    ];
    for (const [what, act] of steps) {
      await act();
      const state = await page.evaluate(editorState);
      assert.notEqual(state.text + state.current, states.at(-1).text + states.at(-1).current, `${what} changed the set`);
      states.push(state);
    }
    assert.deepEqual(await page.evaluate(() => brakkelEditor.levels.map((level) => level.name)), ['Tall One', 'Corners']);
    for (let i = states.length - 2; i >= 0; --i) {
      await page.click('#undo');
      assert.equal((await page.evaluate(editorState)).text, states[i].text, `undo back to state ${i}`);
    }
    for (let i = 1; i < states.length; ++i) {
      await page.click('#redo');
      assert.equal((await page.evaluate(editorState)).text, states[i].text, `redo to state ${i}`);
    }
    assert.ok(await page.isDisabled('#redo'), 'nothing left to redo');
    // As typed: 40 characters leave 37; a letter outside printable ASCII is left out. Each
    // with its reason.
    const names = [
      ['x'.repeat(40), 'x'.repeat(37), /at most 37 characters/],
      ['Über Äll', 'ber ll', /printable ASCII/],
    ];
    for (const [typed, kept, reason] of names) {
      await page.fill('#level-name', '');
      await page.locator('#level-name').pressSequentially(typed);
      assert.equal(await page.inputValue('#level-name'), kept, `${JSON.stringify(typed)} typed`);
      assert.match(await page.textContent('#name-note'), reason, `${JSON.stringify(typed)} typed`);
      assert.equal(await page.evaluate(() => brakkelEditor.levels[brakkelEditor.current].name), kept);
    }
  });

  test('Quit, then Play again: the game starts afresh with its set, the page and the editor stay', EACH_TEST, async () => {
    await openEditor();
    await page.evaluate(() => { window.notReloaded = true; });
    await page.click('#play-set');
    const started = await page.evaluate(() => Module.brakkelStats.retraces);
    await waitForGameFrames(page, 'the title with the set', started, 30, STATE_WAIT_MS);
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) {
      await page.keyboard.press(key);
      await waitInPage(page, `the game to take in ${key}`, () => ({
        done: Module.brakkelKeyEvents.length === 0, seen: `${Module.brakkelKeyEvents.length} key events waiting`,
      }), null, STATE_WAIT_MS);
    }
    await waitInPage(page, 'the end panel after Quit', () => ({
      done: !document.getElementById('ended').hidden, seen: `exit code ${Module.brakkelStats.exitCode}`,
    }), null, STATE_WAIT_MS);
    await page.click('#again');
    const again = await waitInPage(page, 'the game running again', () => ({
      done: document.getElementById('ended').hidden && Module.brakkelStats.exitCode === null,
      seen: `the panel ${document.getElementById('ended').hidden ? 'hidden' : 'shown'}, exit code ${Module.brakkelStats.exitCode}`,
      retraces: Module.brakkelStats.retraces,
    }), null, STATE_WAIT_MS);
    await waitForGameFrames(page, 'the title again', again.retraces, 30, STATE_WAIT_MS);
    assert.equal(await page.evaluate(() => window.notReloaded), true, 'the page was loaded again');
    assert.equal((await page.evaluate(editorState)).text, setText(FIXTURE));
    // Start Game plays the set's first level.
    await page.keyboard.press('Enter');
    const { message } = headlessPlay(setText(FIXTURE), 1);
    await waitInPage(page, 'the set\'s first level message', (message) => {
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const expected = atob(message);
      let same = pixels.length === expected.length;
      for (let i = 0; same && i < pixels.length; ++i) same = pixels[i] === expected.charCodeAt(i);
      return { done: same, seen: 'another picture' };
    }, message.rgba.toString('base64'), STATE_WAIT_MS);
  });

  test('a test play comes back by its button, a game over and the set\'s last level cleared', { timeout: 150000 }, async () => {
    const waitForEditor = (what) => waitInPage(page, `the editor back after ${what}`, () => ({
      done: !window.brakkelEditor.playing && document.activeElement?.id === 'grid',
      seen: `playing ${window.brakkelEditor.playing}, the focus on #${document.activeElement?.id}, ` +
        `the note "${document.getElementById('editor-note').textContent}", exit code ${Module.brakkelStats.exitCode}`,
      retraces: Module.brakkelStats.retraces,
    }), null, 60000);
    // The button.
    await openEditor();
    await page.click('#play-level');
    await page.click('#back-to-editor');
    await waitForEditor('its button');
    // A game over: the ball on its way into the core five times, Enter held to end each
    // message; the title then stays up, Enter let go.
    await page.click('#play-level');
    await page.focus('#screen');
    await page.keyboard.down('Enter');
    const back = await waitForEditor('a game over');
    // Enter is let go for the game as the editor takes the keyboard back: a second later the
    // title is still the last picture, not Start Game's level message.
    const title = await page.evaluate(() => Module.brakkelStats.pictures);
    const later = await waitForGameFrames(page, 'a second of the title after the game over', back.retraces,
      Math.ceil(PLAY_FRAMES_PER_SECOND), STATE_WAIT_MS);
    await page.keyboard.up('Enter');
    assert.equal(later.exitCode, null);
    assert.equal(later.pictures, title, 'the title showed new pictures with Enter held');
    // The set's last level cleared by the ball's first hit: the game ends and starts again.
    await openFile(page, 'one.brakkel', setText(ONE_BLOCK));
    await page.click('#play-level');
    const started = await page.evaluate(() => Module.brakkelStats.retraces);
    await waitForGameFrames(page, '2 s of the level\'s message', started, Math.ceil(2 * PLAY_FRAMES_PER_SECOND), STATE_WAIT_MS);
    await page.keyboard.press('Enter');
    const ended = await waitForEditor('the last level cleared');
    assert.match(ended.seen, /last level is cleared/);
    assert.ok(await page.isHidden('#ended'), 'the end panel is not shown');
    await waitForGameFrames(page, 'the game running again at its title', ended.retraces, 30, STATE_WAIT_MS);
    assert.equal(await page.evaluate(() => Module.brakkelStats.exitCode), null);
  });
});
