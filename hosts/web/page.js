// The page around the program: it queues the key events (from the keyboard, game controllers
// and the touch controls) for the host's keyboard polls, draws each new picture onto the
// canvas at its own size and scales the canvas by whole multiples, and shows what the program
// printed when it ends.
'use strict';

(function () {
  const PLAY_WIDTH = 320;
  const PLAY_HEIGHT = 240;
  // Keys the game plays with whose browser meaning would get in the way: the arrows and Space
  // scroll, F11 and F12 are full screen and the developer tools, Enter and Space press a
  // focused button, Tab and Backspace move the focus and go back.
  const HELD_BACK = new Set([
    'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space', 'Enter', 'NumpadEnter',
    'Escape', 'F11', 'F12', 'Tab', 'Backspace', 'PageUp', 'PageDown', 'Home', 'End',
  ]);
  const KEY_UP = 0;
  const KEY_DOWN = 1;
  const RELEASE_ALL = 2;

  const panel = document.getElementById('game');
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const ended = document.getElementById('ended');
  const report = document.getElementById('report');
  const exitLine = document.getElementById('exit');
  const padNote = document.getElementById('pad-note');
  const fullScreenButton = document.getElementById('fullscreen');
  let image = null;
  let running = false;
  // What the game printed (its credit line, a stop report), and the host's own complaints,
  // shown only when the game printed nothing.
  const printed = [];
  const complaints = [];

  // The host's view of this page, read by the tests too.
  const stats = { retraces: 0, pictures: 0, startedAt: 0, exitCode: null };

  // Who holds each key down: the keyboard, a controller, a finger on a touch control. The key
  // goes down when the first takes hold of it and up when the last lets go, so that one of
  // two ways of holding a key does not let it go under the other.
  const holders = new Map();
  function hold(code, holder) {
    if (!running) return;
    let held = holders.get(code);
    if (held === undefined) holders.set(code, held = new Set());
    if (held.has(holder)) return;
    if (held.size === 0) Module.brakkelKeyEvents.push({ code: code, kind: KEY_DOWN });
    held.add(holder);
  }
  function letGo(code, holder) {
    const held = holders.get(code);
    if (!running || held === undefined || !held.delete(holder)) return;
    if (held.size === 0) Module.brakkelKeyEvents.push({ code: code, kind: KEY_UP });
  }

  function keyEvent(event, down) {
    if (!running) return;
    // The editor's keys are its own, and while it is open Tab moves the focus to it and
    // through it; a game key held as the focus went there still goes up.
    if ((event.target instanceof Element && event.target.closest('#editor')) ||
        (event.code === 'Tab' && game.editorOpen())) {
      if (!down) letGo(event.code, 'keyboard');
      return;
    }
    if (HELD_BACK.has(event.code) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    if (event.repeat) return;  // the machine makes its own repeats
    if (down) {
      hold(event.code, 'keyboard');
    } else {
      letGo(event.code, 'keyboard');
    }
  }
  window.addEventListener('keydown', (event) => keyEvent(event, true));
  window.addEventListener('keyup', (event) => keyEvent(event, false));

  // Game controllers in the browser's standard layout, with the RetroPad's mapping of the
  // other hosts: the d-pad the arrows, A (the bottom face button) Enter, B (the right one)
  // Space, Start Esc, the shoulders darker and brighter (pad_buttons.js, which the build
  // writes from the program's table). Read once an animation frame; only
  // the changes become key events, so a button held is one key down however long. Only the
  // standard layout says which button is which: a controller the browser gives none (Firefox
  // and WebKit do so for some) is not read, and the page says so, rather than its buttons 12
  // to 15 being taken for a d-pad they may not be.
  const PAD_BUTTONS = BRAKKEL_PAD_BUTTONS;
  let padHeld = new Set();
  function pollPads() {
    requestAnimationFrame(pollPads);
    if (!running || !navigator.getGamepads) return;
    // A key is held while a button of any connected controller holds it; one unplugged lets go.
    const now = new Set();
    const unread = [];
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected) continue;
      if (pad.mapping !== 'standard') {
        unread.push(pad.id);
        continue;
      }
      for (const [button, code] of PAD_BUTTONS) {
        if (pad.buttons[button]?.pressed) now.add(code);
      }
    }
    for (const code of padHeld) if (!now.has(code)) letGo(code, 'pad');
    for (const code of now) if (!padHeld.has(code)) hold(code, 'pad');
    padHeld = now;
    const note = unread.map((id) => `The controller "${id}" is not read: this browser does not ` +
      'say which of its buttons is which (it has no standard layout).').join(' ');
    if (padNote.textContent !== note) padNote.textContent = note;
  }
  requestAnimationFrame(pollPads);

  // The touch controls (shown by the style sheet only where touch is the input): a finger on
  // one holds its key until it lifts or slides off. Touch captures the pointer to where it
  // went down, which would keep the key held after the finger left the control.
  for (const control of document.querySelectorAll('.touch [data-code]')) {
    const code = control.dataset.code;
    control.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no mouse events made up after the touch
      if (control.hasPointerCapture(event.pointerId)) control.releasePointerCapture(event.pointerId);
      hold(code, 'pointer' + event.pointerId);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
      control.addEventListener(end, (event) => letGo(code, 'pointer' + event.pointerId));
    }
    control.addEventListener('contextmenu', (event) => event.preventDefault());  // a long press
  }

  // Nothing stays pressed while the page cannot hear the key go up. A controller's button
  // still held is read again at the next frame and goes down again.
  function releaseAll() {
    if (!running) return;
    holders.clear();
    padHeld = new Set();
    Module.brakkelKeyEvents.push({ code: '', kind: RELEASE_ALL });
  }
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releaseAll();
  });

  // What the editor (editor.js) hears of the game and asks of it.
  const game = {
    canvas: canvas,
    // The game starts afresh with the set's text (null: the built-in levels) at level (0:
    // the title), without the page being loaded again.
    restart(text, level) {
      game.levelsText = text;
      Module.brakkelRestart = { text: text, level: level };
      holders.clear();
      padHeld = new Set();
      Module.brakkelKeyEvents.length = 0;
      Module.brakkelRestartReady?.();
    },
    // Every key the game holds is let go (the editor takes the keyboard back).
    releaseKeys: () => releaseAll(),
    // Each given the event; onEnd returns true where it takes the end for itself (no panel).
    onEnd: null,
    onBackAtTitle: null,
    // Once the game has handed over its blocks (blockArt) and built-in levels (builtInLevels).
    onReady: null,
    // The room the editor takes beside the picture, in CSS pixels (0 when it is closed or
    // below); layout() lays the page out again when it changes.
    editorWidth: () => 0,
    editorOpen: () => false,
    layout: () => layout(),
    blockArt: null,
    builtInLevels: null,
    levelsText: null,  // the set the game plays, null for the built-in levels
  };
  window.brakkelGame = game;

  // The same queries as the style sheet's: touch controls beside the picture, or below it on
  // a screen taller than wide.
  const touchInput = matchMedia('(pointer: coarse)');
  const portrait = matchMedia('(orientation: portrait)');
  const touchSides = [...document.querySelectorAll('.touch')];

  // What the touch controls take of the stage's room, beside or below the picture.
  function touchControlsRoom() {
    if (!touchInput.matches) return { width: 0, height: 0 };
    const style = getComputedStyle(stage);
    const gap = parseFloat(style.columnGap) || 0;
    const padding = 2 * (parseFloat(style.paddingLeft) || 0);
    const boxes = touchSides.map((side) => side.getBoundingClientRect());
    if (portrait.matches) {
      return { width: padding, height: padding + gap + Math.max(...boxes.map((box) => box.height)) };
    }
    return { width: padding + boxes.reduce((sum, box) => sum + gap + box.width, 0), height: padding };
  }

  // The largest whole multiple of 320 x 240 device pixels that fits in room (CSS pixels); a
  // smaller space gets the largest 4:3 area that fits. The room is in CSS pixels, the
  // multiple one of device pixels: a phone or a high-density screen has two or three of them
  // to a CSS pixel (a zoomed page a fraction more). Returns the width in device pixels.
  function pictureWidth(room, scale) {
    const roomWidth = room.width * scale;
    const roomHeight = room.height * scale;
    const multiple = Math.floor(Math.min(roomWidth / PLAY_WIDTH, roomHeight / PLAY_HEIGHT));
    if (multiple >= 1) return multiple * PLAY_WIDTH;
    return Math.max(1, Math.floor(Math.min(roomWidth, roomHeight * PLAY_WIDTH / PLAY_HEIGHT)));
  }

  // Any picture (the text screen too) fills the 4:3 area pictureWidth gives.
  function layout() {
    const full = document.fullscreenElement === panel;
    const controls = touchControlsRoom();
    const scale = window.devicePixelRatio || 1;
    let width;
    if (full) {
      // Alone on the screen but for the full-screen button in its corner, which the picture
      // (centred) leaves free, beside it or below it, whichever leaves the larger picture.
      const room = {
        width: window.innerWidth - controls.width,
        height: window.innerHeight - controls.height,
      };
      const corner = fullScreenButton.getBoundingClientRect();
      const besideButton = { ...room, width: room.width - 2 * (window.innerWidth - corner.left) };
      const belowButton = { ...room, height: room.height - 2 * corner.bottom };
      width = Math.max(pictureWidth(besideButton, scale), pictureWidth(belowButton, scale));
    } else {
      // Room for the page's margins and the lines below the picture; a touch screen shows
      // only the full-screen button there, not the lines about keys.
      const lines = touchInput.matches ? 64 : 140;
      width = pictureWidth({
        width: window.innerWidth - 32 - controls.width - game.editorWidth(),
        height: window.innerHeight - lines - controls.height,
      }, scale);
    }
    canvas.style.width = width / scale + 'px';
    canvas.style.height = (width * PLAY_HEIGHT / PLAY_WIDTH) / scale + 'px';
  }
  // The game panel goes full screen with the button in it, so that the page's own control
  // leaves full screen as well as the browser's Esc; there it is a small ✕ in a corner.
  function fullScreenChange() {
    const full = document.fullscreenElement === panel;
    fullScreenButton.textContent = full ? '✕' : 'Full screen';
    fullScreenButton.setAttribute('aria-label', full ? 'Leave full screen' : 'Full screen');
    fullScreenButton.title = full ? 'Leave full screen' : '';
    layout();
  }
  window.addEventListener('resize', layout);
  touchInput.addEventListener('change', layout);
  document.addEventListener('fullscreenchange', fullScreenChange);
  layout();

  fullScreenButton.addEventListener('click', () => {
    fullScreenButton.blur();
    canvas.focus();
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (panel.requestFullscreen) {
      panel.requestFullscreen().catch((error) => {
        status.textContent = 'Full screen is not allowed here: ' + error.message;
      });
    }
  });
  // The game afresh with the levels it had, at the title; the editor's set stays.
  document.getElementById('again').addEventListener('click', () => {
    game.restart(game.levelsText, 0);
    canvas.focus();
  });

  window.Module = {
    canvas: canvas,
    brakkelKeyEvents: [],
    brakkelStats: stats,
    print: (text) => printed.push(text),
    printErr: (text) => {
      complaints.push(text);
      console.warn(text);
    },
    onRuntimeInitialized: () => {
      running = true;
      stats.startedAt = performance.now();
      status.textContent = '';
      canvas.focus();
    },
    // Each retrace: a new picture's RGBA bytes, or null when the picture is unchanged.
    brakkelRetrace: (rgba, width, height) => {
      ++stats.retraces;
      if (rgba === null) return;
      ++stats.pictures;
      if (image === null || image.width !== width || image.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
      }
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
    },
    brakkelStarted: () => {
      running = true;
      stats.exitCode = null;
      printed.length = 0;
      complaints.length = 0;
      ended.hidden = true;
    },
    brakkelBackAtTitle: () => game.onBackAtTitle?.(),
    brakkelBlockArt: (rgba, count, width, height) => {
      game.blockArt = { rgba: rgba, count: count, width: width, height: height };
    },
    brakkelBuiltInLevels: (text) => {
      game.builtInLevels = text;
      game.onReady?.();
    },
    brakkelEnded: (code) => {
      running = false;
      stats.exitCode = code;
      Module.brakkelKeyEvents.length = 0;
      const said = (printed.length ? printed : complaints).join('\n');
      if (game.onEnd?.(code, said)) return;
      report.textContent = said;
      exitLine.textContent = code === 0 ? 'The game has ended.' : 'The game stopped (exit code ' + code + ').';
      ended.hidden = false;
      document.getElementById('again').focus();
    },
    setStatus: (text) => {
      if (!running) status.textContent = text || 'Loading the game…';
    },
    onAbort: (what) => {
      running = false;
      status.textContent = 'The game could not run: ' + what;
    },
  };
})();
