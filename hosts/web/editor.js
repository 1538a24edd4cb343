// The level editor beside the game: it opens a set from a file, a drop onto the page or a
// link, edits its levels on a grid drawn with the game's own blocks, plays the level being
// edited in the game at once, and saves the set as a file or a link. Every set it is handed
// is checked whole by the game's own parser (compiled into the page) before anything
// changes; the set it keeps is always one that parser has taken or one the player is making.
'use strict';

(function () {
  const ROWS = 17;
  const COLUMNS = 14;
  const CELLS = ROWS * COLUMNS;
  const MAX_NAME_LENGTH = 37;
  const MAX_SET_BYTES = 65536;
  const MAX_LEVELS = 99;
  const HEADING = 'Brakkel level set';
  const LINK_KEY = '#levels=';
  // The grid's backing store: each cell two of the block's pixels a pixel, so that the lines
  // between cells and the cursor can be thinner than a block pixel.
  const CELL_WIDTH = 40;
  const CELL_HEIGHT = 24;
  const EMPTY = '.';
  const CELL_VALUES = ['.', '1', '2', '3', '4'];
  const UNDO_DEPTH = 500;

  const game = window.brakkelGame;
  const $ = (id) => document.getElementById(id);
  const editor = $('editor');
  const grid = $('grid');
  const gridContext = grid.getContext('2d');
  const list = $('level-list');
  const nameInput = $('level-name');
  const nameNote = $('name-note');
  const problemLine = $('editor-problem');
  const noteLine = $('editor-note');
  const cursorNote = $('cursor-note');
  const fileInput = $('set-file');
  const fileNameInput = $('file-name');
  const linkField = $('set-link');
  const backButton = $('back-to-editor');
  const palette = $('palette');

  // The set being edited: each level's name and its 238 cells as the characters of a row.
  let levels = [];
  let current = 0;
  let cursor = { row: 0, column: 0 };
  let picked = '1';
  let undoStack = [];
  let redoStack = [];
  // Whether the name field's edits since it took the focus are already one undo step.
  let nameStepOpen = false;
  let playing = false;
  let blocks = null;  // colour 1 to 4: a canvas of the game's block at 1x
  let ready = false;

  // The editor's view of itself, read by the tests.
  window.brakkelEditor = {
    get levels() { return levels.map((level) => ({ ...level })); },
    get current() { return current; },
    get cursor() { return { ...cursor }; },
    get playing() { return playing; },
    get painting() { return stroke !== null; },
    get ready() { return ready; },
    setText,
  };

  // The game's parser: bytes in, the set as the game writes it or the problem with its line.
  function checkSet(bytes) {
    const at = Module._malloc(Math.max(1, bytes.length));
    try {
      Module.HEAPU8.set(bytes, at);
      const taken = Module._brakkel_check_level_set(at, bytes.length) === 1;
      const said = Module.UTF8ToString(Module._brakkel_checked_text());
      return taken ? { text: said } : { line: Module._brakkel_checked_line(), message: said };
    } finally {
      Module._free(at);
    }
  }

  // The set as the game's writer gives it: a blank line, then each level's line and rows.
  function levelsFromText(text) {
    const lines = text.split('\n');
    const taken = [];
    for (let at = 2; at + ROWS < lines.length; at += ROWS + 2) {
      taken.push({ name: lines[at].slice('Level: '.length).trim(), cells: lines.slice(at + 1, at + 1 + ROWS).join('') });
    }
    return taken;
  }

  function setText() {
    let text = HEADING + '\n';
    for (const level of levels) {
      text += '\nLevel: ' + level.name + '\n';
      for (let row = 0; row < ROWS; ++row) text += level.cells.slice(row * COLUMNS, (row + 1) * COLUMNS) + '\n';
    }
    return text;
  }

  // The set being edited, checked as any other: the game's text, or null with the problem shown.
  function checkedSetText() {
    const checked = checkSet(new TextEncoder().encode(setText()));
    if (checked.text !== undefined) return checked.text;
    showProblem(`This set (line ${checked.line} of its text): ${checked.message}`);
    return null;
  }

  function showProblem(text) {
    problemLine.textContent = text;
  }
  function note(text) {
    noteLine.textContent = text;
  }

  // Opens bytes from where (a file's name, "the link") as the editor's set, or shows why not
  // and changes nothing.
  function openBytes(bytes, where) {
    const checked = checkSet(bytes);
    if (checked.text === undefined) {
      showProblem(checked.line > 0 ? `${where}:${checked.line}: ${checked.message}` : `${where}: ${checked.message}`);
      return false;
    }
    step();
    levels = levelsFromText(checked.text);
    current = 0;
    showProblem('');
    note(`Opened ${where}: ${levels.length} ${levels.length === 1 ? 'level' : 'levels'}.`);
    showAll();
    return true;
  }

  async function openFile(file) {
    if (!ready) return;
    if (editor.hidden) showEditor(true);
    if (file.size > MAX_SET_BYTES) {
      showProblem(`${file.name}: the file has ${file.size} bytes; a level set has at most ${MAX_SET_BYTES}`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      showProblem(`${file.name}: cannot be read: ${error.message}`);
      return;
    }
    if (openBytes(bytes, file.name)) fileNameInput.value = file.name.replace(/\.brakkel$/i, '') || 'my-levels';
  }

  // A link carries the set's text compressed (deflate, raw) in base64url: ten levels in a few
  // hundred characters.
  function toBase64Url(bytes) {
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('it holds characters that are not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }
  async function streamAll(stream, limit) {
    const reader = stream.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      // A set has at most 64 KiB: one more byte says it is too large, without inflating more.
      if (length > limit) {
        reader.cancel();
        break;
      }
    }
    const all = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    return all;
  }
  async function compress(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return streamAll(stream, Infinity);
  }
  async function decompress(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return streamAll(stream, MAX_SET_BYTES);
  }

  async function openLink() {
    if (!ready || !location.hash.startsWith(LINK_KEY)) return;
    if (editor.hidden) showEditor(true);
    let bytes;
    try {
      bytes = await decompress(fromBase64Url(location.hash.slice(LINK_KEY.length)));
    } catch (error) {
      showProblem(`the link: its set cannot be read (${error.message})`);
      return;
    }
    // Inflated no further than one byte past a set's most.
    if (bytes.length > MAX_SET_BYTES) {
      showProblem(`the link: its set has more than ${MAX_SET_BYTES} bytes; a level set has at most ${MAX_SET_BYTES}`);
      return;
    }
    openBytes(bytes, 'the link');
  }

  async function copyLink() {
    const text = checkedSetText();
    if (text === null) return;
    const link = location.href.split('#')[0] + LINK_KEY + toBase64Url(await compress(new TextEncoder().encode(text)));
    linkField.value = link;
    linkField.hidden = false;
    showProblem('');
    try {
      await navigator.clipboard.writeText(link);
      note(`The link (${link.length} characters) is on the clipboard.`);
    } catch (error) {
      note('The browser keeps the clipboard closed to the page: copy the link from its field.');
    }
  }

  function fileName() {
    const name = fileNameInput.value.trim().replace(/\.brakkel$/i, '').replace(/[\\/:*?"<>|\x00-\x1f]/g, '_');
    return (name || 'my-levels') + '.brakkel';
  }

  function save() {
    const text = checkedSetText();
    if (text === null) return;
    showProblem('');
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName();
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 0);
    note(`Saved as ${link.download}.`);
  }

  // Undo: every change keeps the set as it was before it.
  function snapshot() {
    return { levels: levels.map((level) => ({ ...level })), current };
  }
  function step() {
    undoStack.push(snapshot());
    if (undoStack.length > UNDO_DEPTH) undoStack.shift();
    redoStack = [];
    nameStepOpen = false;
    linkField.hidden = true;  // it is the set as it was
    showButtons();
  }
  function travel(from, to) {
    if (from.length === 0) return;
    to.push(snapshot());
    ({ levels, current } = from.pop());
    nameStepOpen = false;
    linkField.hidden = true;
    showAll();
  }
  const undo = () => travel(undoStack, redoStack);
  const redo = () => travel(redoStack, undoStack);

  function setCell(row, column, value) {
    const level = levels[current];
    const at = row * COLUMNS + column;
    if (level.cells[at] === value) return false;
    level.cells = level.cells.slice(0, at) + value + level.cells.slice(at + 1);
    return true;
  }

  // A level for a new slot: a single block, as a level needs one to be played.
  function newLevel() {
    const cells = EMPTY.repeat(CELLS);
    const middle = 8 * COLUMNS + 6;
    return { name: `Level ${levels.length + 1}`, cells: cells.slice(0, middle) + '1' + cells.slice(middle + 1) };
  }

  // Drawing.
  function makeBlocks() {
    const art = game.blockArt;
    blocks = [null];
    for (let colour = 0; colour < art.count; ++colour) {
      const block = document.createElement('canvas');
      block.width = art.width;
      block.height = art.height;
      const size = art.width * art.height * 4;
      const image = new ImageData(new Uint8ClampedArray(art.rgba.slice(colour * size, (colour + 1) * size)), art.width, art.height);
      block.getContext('2d').putImageData(image, 0, 0);
      blocks.push(block);
    }
  }

  function drawGrid() {
    const context = gridContext;
    context.imageSmoothingEnabled = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, grid.width, grid.height);
    context.strokeStyle = '#24242c';
    context.lineWidth = 1;
    context.beginPath();
    for (let column = 1; column < COLUMNS; ++column) {
      context.moveTo(column * CELL_WIDTH + 0.5, 0);
      context.lineTo(column * CELL_WIDTH + 0.5, grid.height);
    }
    for (let row = 1; row < ROWS; ++row) {
      context.moveTo(0, row * CELL_HEIGHT + 0.5);
      context.lineTo(grid.width, row * CELL_HEIGHT + 0.5);
    }
    context.stroke();
    const level = levels[current];
    if (level && blocks) {
      for (let at = 0; at < CELLS; ++at) {
        const value = level.cells[at];
        if (value === EMPTY) continue;
        context.drawImage(blocks[Number(value)], (at % COLUMNS) * CELL_WIDTH, Math.floor(at / COLUMNS) * CELL_HEIGHT,
          CELL_WIDTH, CELL_HEIGHT);
      }
    }
    if (document.activeElement === grid) {
      context.strokeStyle = '#ffd040';
      context.lineWidth = 3;
      context.strokeRect(cursor.column * CELL_WIDTH + 1.5, cursor.row * CELL_HEIGHT + 1.5, CELL_WIDTH - 3, CELL_HEIGHT - 3);
    }
    const value = level ? level.cells[cursor.row * COLUMNS + cursor.column] : EMPTY;
    cursorNote.textContent = `Row ${cursor.row + 1}, column ${cursor.column + 1}: ` +
      (value === EMPTY ? 'empty' : `colour ${value}`);
  }

  function showList() {
    list.replaceChildren(...levels.map((level, i) => {
      const option = document.createElement('option');
      option.value = String(i);
      option.textContent = `${i + 1}. ${level.name || '(no name)'}`;
      return option;
    }));
    list.selectedIndex = current;
  }

  function showButtons() {
    $('undo').disabled = undoStack.length === 0;
    $('redo').disabled = redoStack.length === 0;
    $('remove-level').disabled = levels.length <= 1;
    $('add-level').disabled = levels.length >= MAX_LEVELS;
    $('level-up').disabled = current === 0;
    $('level-down').disabled = current >= levels.length - 1;
  }

  function showAll() {
    showList();
    if (document.activeElement !== nameInput || nameInput.value !== levels[current].name) {
      nameInput.value = levels[current]?.name ?? '';
    }
    nameNote.textContent = '';
    showButtons();
    drawGrid();
  }

  // The colour picker: empty and the four blocks, drawn as the grid draws them.
  function makePalette() {
    for (const value of CELL_VALUES) {
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'radio');
      button.dataset.value = value;
      button.setAttribute('aria-label', value === EMPTY ? 'Empty' : `Colour ${value}`);
      button.title = value === EMPTY ? 'Empty (.)' : `Colour ${value} (${value})`;
      const swatch = document.createElement('canvas');
      swatch.width = CELL_WIDTH;
      swatch.height = CELL_HEIGHT;
      const context = swatch.getContext('2d');
      context.imageSmoothingEnabled = false;
      if (value === EMPTY) {
        context.fillStyle = '#000';
        context.fillRect(0, 0, CELL_WIDTH, CELL_HEIGHT);
      } else {
        context.drawImage(blocks[Number(value)], 0, 0, CELL_WIDTH, CELL_HEIGHT);
      }
      const label = document.createElement('span');
      label.textContent = value === EMPTY ? 'Empty' : value;
      button.append(swatch, label);
      button.addEventListener('click', () => pick(value));
      palette.append(button);
    }
    pick(picked);
  }
  function pick(value) {
    picked = value;
    for (const button of palette.children) button.setAttribute('aria-checked', String(button.dataset.value === value));
  }

  // The grid by pointer: a press sets the cell under it to the picked value and a drag paints
  // on; one stroke is one undo step. touch-action keeps the page from scrolling meanwhile.
  let stroke = null;
  function cellAt(event) {
    const box = grid.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / box.width * COLUMNS);
    const row = Math.floor((event.clientY - box.top) / box.height * ROWS);
    if (row < 0 || row >= ROWS || column < 0 || column >= COLUMNS) return null;
    return { row, column };
  }
  function paint(event) {
    const cell = cellAt(event);
    if (cell === null || !levels[current]) return;
    cursor = cell;
    const before = snapshot();
    if (setCell(cell.row, cell.column, picked) && !stroke.stepped) {
      stroke.stepped = true;
      undoStack.push(before);
      if (undoStack.length > UNDO_DEPTH) undoStack.shift();
      redoStack = [];
      nameStepOpen = false;
      linkField.hidden = true;
      showButtons();
    }
    drawGrid();
  }
  grid.addEventListener('pointerdown', (event) => {
    if (!ready || event.button !== 0) return;
    event.preventDefault();
    grid.focus();
    grid.setPointerCapture(event.pointerId);
    stroke = { pointer: event.pointerId, stepped: false };
    paint(event);
  });
  grid.addEventListener('pointermove', (event) => {
    if (stroke?.pointer === event.pointerId) paint(event);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    grid.addEventListener(end, (event) => {
      if (stroke?.pointer === event.pointerId) stroke = null;
    });
  }
  grid.addEventListener('contextmenu', (event) => event.preventDefault());

  // The grid by keyboard: the arrows move the cursor, . and 1 to 4 set its cell, Space or
  // Enter the picked value.
  const MOVES = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0] };
  grid.addEventListener('keydown', (event) => {
    if (!ready || event.ctrlKey || event.metaKey || event.altKey) return;
    const move = MOVES[event.key];
    let value = null;
    if (move) {
      cursor = {
        row: Math.min(ROWS - 1, Math.max(0, cursor.row + move[0])),
        column: Math.min(COLUMNS - 1, Math.max(0, cursor.column + move[1])),
      };
    } else if (CELL_VALUES.includes(event.key)) {
      value = event.key;
    } else if (event.key === ' ' || event.key === 'Enter') {
      value = picked;
    } else {
      return;
    }
    event.preventDefault();
    if (value !== null && levels[current].cells[cursor.row * COLUMNS + cursor.column] !== value) {
      step();
      setCell(cursor.row, cursor.column, value);
    }
    drawGrid();
  });
  grid.addEventListener('focus', drawGrid);
  grid.addEventListener('blur', drawGrid);

  // Undo and redo anywhere in the editor but in the name field, where they are the field's.
  editor.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.target === nameInput || event.target === fileNameInput) return;
    const key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) {
      undo();
    } else if (key === 'y' || (key === 'z' && event.shiftKey)) {
      redo();
    } else {
      return;
    }
    event.preventDefault();
  });

  // The name: printable ASCII, at most 37 characters (the level-start screen draws it in
  // quotes, whole, from its left edge); what does not fit is left out as it is typed, and
  // the reason shown.
  nameInput.addEventListener('input', () => {
    const typed = nameInput.value;
    const caret = nameInput.selectionStart ?? typed.length;
    let kept = '';
    let keptBeforeCaret = 0;
    const reasons = new Set();
    for (let i = 0; i < typed.length; ++i) {
      const code = typed.charCodeAt(i);
      if (code < 0x20 || code > 0x7e) {
        reasons.add('a name has only the printable ASCII characters (letters, digits, blanks and ' +
          '!"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~)');
        continue;
      }
      if (kept.length === MAX_NAME_LENGTH) {
        reasons.add(`a name has at most ${MAX_NAME_LENGTH} characters`);
        continue;
      }
      kept += typed[i];
      if (i < caret) ++keptBeforeCaret;
    }
    if (kept !== typed) {
      nameInput.value = kept;
      nameInput.setSelectionRange(keptBeforeCaret, keptBeforeCaret);
    }
    // The reason stays until the name is left, so that the next key does not hide it.
    if (reasons.size) nameNote.textContent = `Left out: ${[...reasons].join('; ')}.`;
    if (kept === levels[current].name) return;
    if (!nameStepOpen) {
      step();
      nameStepOpen = true;
    }
    levels[current].name = kept;
    showList();
  });
  nameInput.addEventListener('focus', () => { nameStepOpen = false; });
  nameInput.addEventListener('blur', () => { nameNote.textContent = ''; });
  // Blanks round a name are not part of it.
  nameInput.addEventListener('change', () => {
    const trimmed = nameInput.value.trim();
    if (trimmed !== levels[current].name) {
      levels[current].name = trimmed;
      showList();
    }
    nameInput.value = trimmed;
  });

  list.addEventListener('change', () => {
    current = Math.max(0, list.selectedIndex);
    showAll();
  });

  $('add-level').addEventListener('click', () => {
    if (levels.length >= MAX_LEVELS) return;
    step();
    levels.splice(current + 1, 0, newLevel());
    ++current;
    showAll();
  });
  $('remove-level').addEventListener('click', () => {
    if (levels.length <= 1) return;
    step();
    levels.splice(current, 1);
    current = Math.min(current, levels.length - 1);
    showAll();
  });
  function moveLevel(by) {
    const to = current + by;
    if (to < 0 || to >= levels.length) return;
    step();
    [levels[current], levels[to]] = [levels[to], levels[current]];
    current = to;
    showAll();
  }
  $('level-up').addEventListener('click', () => moveLevel(-1));
  $('level-down').addEventListener('click', () => moveLevel(1));
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);

  $('open-set').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (file) openFile(file);
  });
  // A file dropped anywhere on the page.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    const file = event.dataTransfer?.files[0];
    if (!file) return;
    event.preventDefault();
    openFile(file);
  });
  window.addEventListener('hashchange', openLink);

  $('save-set').addEventListener('click', save);
  $('copy-link').addEventListener('click', copyLink);

  // Play: the game starts afresh with the set at the level being edited, and the editor
  // waits for it to come back: by its button, a game over (the game is at its title) or the
  // end of the set's last level.
  function startTestPlay(level) {
    const text = checkedSetText();
    if (text === null) return;
    showProblem('');
    playing = level > 0;
    backButton.hidden = !playing;
    note(playing ? `Playing level ${level}: ${levels[level - 1].name}.` : 'The game plays the set from its title.');
    game.restart(text, level);
    game.canvas.focus();
  }
  function endTestPlay(why) {
    if (!playing) return;
    playing = false;
    backButton.hidden = true;
    game.releaseKeys();
    note(why);
    grid.focus();
  }
  $('play-level').addEventListener('click', () => startTestPlay(current + 1));
  $('play-set').addEventListener('click', () => startTestPlay(0));
  $('built-in').addEventListener('click', () => {
    endTestPlay('');
    note('The game plays its built-in levels.');
    game.restart(null, 0);
    game.canvas.focus();
  });
  backButton.addEventListener('click', () => {
    const text = checkedSetText();
    endTestPlay('Back from the test play; the game waits at its title with the set.');
    if (text !== null) game.restart(text, 0);
  });
  game.onBackAtTitle = () => endTestPlay('Game over: the game is back at its title.');
  game.onEnd = (code, said) => {
    if (!playing || code !== 0) return false;
    // The set's last level cleared: the game starts again at its title with the set.
    const text = checkedSetText();
    endTestPlay('The set\'s last level is cleared: the test play has ended.');
    if (text !== null) game.restart(text, 0);
    return true;
  };

  // Open beside the game where the window has room for both, the game at least at 1 x;
  // below it elsewhere (and on a touch screen, where the touch controls take the room).
  const EDITOR_ROOM = 600 + 24;
  const touchInput = matchMedia('(pointer: coarse)');
  const openButton = $('edit-levels');
  function beside() {
    return !editor.hidden && !touchInput.matches && window.innerWidth >= 32 + EDITOR_ROOM + 320;
  }
  game.editorWidth = () => (beside() ? EDITOR_ROOM : 0);
  game.editorOpen = () => !editor.hidden;
  function placeEditor() {
    document.body.classList.toggle('editor-beside', beside());
  }
  function showEditor(open) {
    editor.hidden = !open;
    openButton.setAttribute('aria-expanded', String(open));
    placeEditor();
    game.layout();
    if (open) {
      grid.focus();
    } else {
      game.canvas.focus();
    }
  }
  openButton.addEventListener('click', () => showEditor(editor.hidden));
  $('close-editor').addEventListener('click', () => showEditor(false));
  window.addEventListener('resize', placeEditor);
  touchInput.addEventListener('change', placeEditor);

  game.onReady = () => {
    if (ready) return;
    makeBlocks();
    makePalette();
    levels = levelsFromText(game.builtInLevels);
    current = 0;
    ready = true;
    editor.classList.add('ready');
    showAll();
    openLink();
  };
  if (game.builtInLevels !== null) game.onReady();
})();
