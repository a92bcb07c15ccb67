// The page around the game: an 80x25 terminal widget, the keys it takes, the game's WebAssembly
// module (marrowen.js, loaded before this script), the blink the widget does not draw, and the
// fit to the window. The game itself writes the same ANSI stream as in a real terminal and reads
// its keys from here; window.marrowen holds what the browser test looks at.
import {startScreen} from './touch-screen.js';

performance.mark('marrowen:page');
// The map's script, fetched and run beside the game's start rather than before it.
const mapScript = import('./map.js');
// The game's module, compiled while the page's scripts load and the widget starts (index.html
// begins it); from the bytes where a server gives the file another type than application/wasm.
const gameModule = (window.marrowenModule ?? Promise.reject(new Error('not begun')))
    .catch(() => fetch('marrowen.wasm').then((response) => response.arrayBuffer())
        .then((bytes) => WebAssembly.compile(bytes)));
gameModule.then(() => performance.mark('marrowen:compiled'), () => {});

const kColumns = 80;
const kRows = 25;
// Half a period of the blink, as on the old text screens.
const kBlinkMs = 530;
// Answers kept in the screen reader's log.
const kSpokenEntries = 50;

// The styles the page needs once the terminal opens (the widget's, the map's drawing), which
// index.html names for the browser to fetch early without waiting for them: added to the page,
// and loaded (or failed) when this resolves.
function addStyles() {
  const links = [...document.querySelectorAll('link[rel="preload"][as="style"]')];
  return Promise.all(links.map((preload) => new Promise((resolve) => {
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = preload.href;
    sheet.addEventListener('load', resolve);
    sheet.addEventListener('error', resolve);
    document.head.appendChild(sheet);
  })));
}

// The sixteen colours of the old text screens, in ANSI order (the game's brown is ANSI yellow).
const kTheme = {
  background: '#000000',
  foreground: '#aaaaaa',
  cursor: '#aaaaaa',
  cursorAccent: '#000000',
  black: '#000000',
  red: '#aa0000',
  green: '#00aa00',
  yellow: '#aa5500',
  blue: '#0000aa',
  magenta: '#aa00aa',
  cyan: '#00aaaa',
  white: '#aaaaaa',
  brightBlack: '#555555',
  brightRed: '#ff5555',
  brightGreen: '#55ff55',
  brightYellow: '#ffff55',
  brightBlue: '#5555ff',
  brightMagenta: '#ff55ff',
  brightCyan: '#55ffff',
  brightWhite: '#ffffff',
};

// The address's options as the program's arguments: ?seed=N, ?nopause, ?color=never.
function gameArguments(search) {
  const params = new URLSearchParams(search);
  const args = [];
  if (params.has('seed')) args.push('--seed', params.get('seed'));
  if (params.has('nopause')) args.push('--no-pause');
  if (params.has('color')) args.push(`--color=${params.get('color')}`);
  return args;
}

// The typed bytes, from the widget to the game. The game takes what is there without waiting,
// and waits (handing the page back to the browser) only when nothing is.
class KeyQueue {
  constructor() {
    this.bytes = [];
    this.waiter = null;
    this.ended = false;
    this.onEnter = () => {};
  }

  push(bytes) {
    if (this.ended) return;
    for (const byte of bytes) this.bytes.push(byte);
    this.wake(1);
  }

  end() {
    this.ended = true;
    this.wake(-1);
  }

  wake(result) {
    if (this.waiter === null) return;
    const waiter = this.waiter;
    this.waiter = null;
    waiter(result);
  }

  take(view) {
    let count = Math.min(view.length, this.bytes.length);
    // An Enter goes over on its own, once the keys before it are taken (and shown): what the
    // game writes after taking it answers the line.
    const enter = this.bytes.findIndex((byte) => byte === 13 || byte === 10);
    if (enter === 0) {
      count = 1;
      this.onEnter();
    } else if (enter > 0) {
      count = Math.min(count, enter);
    }
    for (let i = 0; i < count; ++i) view[i] = this.bytes[i];
    this.bytes.splice(0, count);
    return count;
  }

  // 1 when keys are there, 0 when `ms` (if not negative) passed first, -1 at the end.
  wait(ms) {
    if (this.bytes.length > 0) return Promise.resolve(1);
    if (this.ended) return Promise.resolve(-1);
    return new Promise((resolve) => {
      let timer = null;
      this.waiter = (result) => {
        if (timer !== null) clearTimeout(timer);
        resolve(result);
      };
      if (ms >= 0) {
        timer = setTimeout(() => {
          this.waiter = null;
          resolve(0);
        }, ms);
      }
    });
  }
}

// xterm.js keeps the blink attribute but draws such text steadily: every half period the
// blinking cells on the screen are painted over in the background colour, then shown again.
class Blinker {
  constructor(term) {
    this.term = term;
    this.covers = [];
    this.hidden = false;
    this.hiddenCells = 0;
    setInterval(() => this.toggle(), kBlinkMs);
  }

  toggle() {
    for (const cover of this.covers) cover.dispose();
    this.covers = [];
    this.hiddenCells = 0;
    this.hidden = !this.hidden;
    if (this.hidden) this.cover();
  }

  cover() {
    const buffer = this.term.buffer.active;
    const cursorLine = buffer.baseY + buffer.cursorY;
    for (let y = buffer.viewportY; y < buffer.viewportY + kRows; ++y) {
      const line = buffer.getLine(y);
      if (line === undefined) continue;
      let start = -1;
      for (let x = 0; x <= kColumns; ++x) {
        const cell = x < kColumns ? line.getCell(x) : undefined;
        const blinking = cell !== undefined && cell.isBlink() !== 0 && cell.getChars() !== '';
        if (blinking && start < 0) start = x;
        if (!blinking && start >= 0) {
          this.addCover(y - cursorLine, start, x - start);
          start = -1;
        }
      }
    }
  }

  addCover(offset, x, width) {
    const marker = this.term.registerMarker(offset);
    if (marker === undefined) return;
    const decoration = this.term.registerDecoration(
        {marker, x, width, foregroundColor: kTheme.background, layer: 'top'});
    this.covers.push({
      dispose() {
        if (decoration !== undefined) decoration.dispose();
        marker.dispose();
      },
    });
    this.hiddenCells += width;
  }
}

// What a screen reader says: the rows each answer drew, added to a log (a live region) once the
// game has drawn them and waits for the next line, each answer once. The player's own line is
// not read back: the answer starts on the row after it, and ends with the prompt's row (the hit
// points and points). The widget's own screen-reader rows are not kept up to date with this
// game's output, so the page keeps this log instead.
class SpokenLog {
  constructor(element, term) {
    this.element = element;
    this.term = term;
    this.decoder = new TextDecoder();
    this.pending = '';
    this.typing = false;  // the pending text follows a typed line
    this.title = null;  // the rows of the first screen, until the next is read
  }

  add(bytes) {
    this.pending += this.decoder.decode(bytes, {stream: true});
  }

  // The game has taken the Enter that ends the typed line: what was shown so far is that line.
  lineEnded() {
    this.pending = '';
    this.typing = true;
  }

  // What was written since the line ended (or since the page started).
  take() {
    const answer = {text: this.pending, afterLine: this.typing};
    this.pending = '';
    this.typing = false;
    return answer;
  }

  speak(answer) {
    // Nothing new to say (the end of the game after its last answer).
    if (answer.text === '') return;
    // The rows below the typed line, or the whole screen after a clear or when the text was
    // placed by row and column (the high-score table).
    const whole = /\x1b\[(2J|\d+;\d+H)/.test(answer.text);
    const newRows = answer.text.split('\n').length - 1;
    const buffer = this.term.buffer.active;
    const below = answer.afterLine ? 1 : 0;
    const first = whole ? 0 : Math.max(0, buffer.cursorY - newRows + below);
    let lines = [];
    const rows = [];
    for (let y = first; y <= buffer.cursorY; ++y) {
      const line = buffer.getLine(buffer.baseY + y).translateToString(true).trimEnd();
      rows.push(line);
      if (line !== '') lines.push(line);
    }
    // The title drawn again above the question for the name is read once: the screen after
    // the first is read from its first row that differs from the first.
    const title = this.title;
    this.title = this.element.childElementCount === 0 ? rows : null;
    if (title !== null && whole) {
      const same = rows.findIndex((row, y) => row !== title[y]);
      if (same > 0) lines = rows.slice(same).filter((line) => line !== '');
    }
    if (lines.length === 0) return;
    const entry = document.createElement('div');
    for (const line of lines) {
      const row = document.createElement('div');
      row.textContent = line;
      entry.appendChild(row);
    }
    this.element.appendChild(entry);
    while (this.element.childElementCount > kSpokenEntries) this.element.firstElementChild.remove();
  }
}

// For as long as it is open the page holds a shared lock named by its script, whose name is its
// release's (the files are named by their content): no service worker deletes the files of a
// release while a page of it is open, and a worker told that the page holds its lock looks again
// for releases that no page needs (see service-worker.js).
function holdRelease() {
  if (!('serviceWorker' in navigator) || !navigator.locks) return;
  navigator.locks.request(`marrowen-page ${import.meta.url}`, {mode: 'shared'}, () => {
    navigator.serviceWorker.controller?.postMessage('page-held');
    return new Promise(() => {});
  }).catch(() => {});
}
holdRelease();

// Once the game waits for its first line the page has every file it needs: the service worker
// may keep them for play without a network (it asks the browser's cache for them first).
function keepForOffline(page) {
  if (!('serviceWorker' in navigator)) return;
  page.worker = navigator.serviceWorker.register('service-worker.js');
  page.worker.catch(() => {});
}

// The row the cursor has just left, with the rows it wrapped from: what the map is made of.
function completedRow(term) {
  const buffer = term.buffer.active;
  let y = buffer.baseY + buffer.cursorY - 1;
  if (y < 0) return null;
  let text = buffer.getLine(y)?.translateToString(true) ?? '';
  while (y > 0 && buffer.getLine(y)?.isWrapped) {
    y -= 1;
    text = (buffer.getLine(y)?.translateToString(false) ?? '') + text;
  }
  return text;
}

// Every completed row of the screen goes to the map, those before its script has run too.
function followRows(term, page, mapScript, onLayout) {
  const early = [];
  let addRow = (row) => early.push(row);
  term.onLineFeed(() => {
    const row = completedRow(term);
    if (row !== null) addRow(row);
  });
  mapScript.then(({startMap}) => {
    const map = startMap({onLayout});
    for (const row of early.splice(0)) map.model.addRow(row);
    addRow = (row) => map.model.addRow(row);
    page.map = map;
    map.answered();
  }).catch(() => {});
}

async function start() {
  const container = document.getElementById('terminal');
  let spoken = null;
  const status = document.getElementById('status');
  const page = {
    term: null,
    keys: new KeyQueue(),
    idleCount: 0,  // prompts drawn (and the end of the game)
    firstScreenMs: null,
    answerMs: [],  // from each RETURN to its answer drawn
    exitStatus: null,
    blinker: null,
    worker: null,  // the service worker's registration, once asked for
    map: null,  // the map's model and drawing, once the terminal is there
  };
  window.marrowen = page;

  // The game starts while the widget's script is still being compiled (the browser does that
  // beside the page, and the page has nothing else to do then); what it does before the widget
  // is there waits for it, in order.
  let term = null;
  const early = [];
  const withTerminal = (then) => {
    if (term === null) {
      early.push(then);
    } else {
      then();
    }
  };

  const encoder = new TextEncoder();
  let enteredAt = null;
  const sendKeys = (data) => {
    if (data.includes('\r')) enteredAt = performance.now();
    page.keys.push(encoder.encode(data));
  };

  // The widget parses what it is given later, at once only for the first write after a key.
  let written = Promise.resolve();
  const show = (bytes) => withTerminal(() => {
    written = new Promise((parsed) => term.write(bytes, parsed));
    spoken.add(bytes);
  });

  // Once the widget has parsed everything the game wrote before its prompt.
  const noteIdle = () => withTerminal(() => {
    const typedAt = enteredAt;
    enteredAt = null;
    const answer = spoken.take();
    written.then(() => {
      spoken.speak(answer);
      page.idleCount += 1;
      // Everything the page loads is loaded now, also in a tab in the background.
      if (page.idleCount === 1) keepForOffline(page);
      // The widget paints in the next animation frame (which a hidden tab does not get).
      requestAnimationFrame(() => {
        const now = performance.now();
        if (page.firstScreenMs === null) {
          page.firstScreenMs = now;
          performance.mark('marrowen:first-screen');
        }
        if (typedAt !== null) page.answerMs.push(now - typedAt);
        // The map is drawn once the answer is on the screen.
        setTimeout(() => page.map?.answered(), 0);
      });
    });
  });

  const gameOver = (code) => {
    if (page.exitStatus !== null) return;
    page.exitStatus = code;
    page.keys.end();
    status.textContent = 'The game is over. Reload the page to play again.';
    noteIdle();
  };

  const errorText = (text) => `\x1b[0;91m${text}\x1b[0m\r\n`;
  const game = startGame({show, noteIdle, gameOver, page, errorText, withTerminal});

  const styles = addStyles();
  const {Terminal} = await import('./xterm.mjs');
  // The widget measures its cells once the font is there.
  await document.fonts.load('16px "Marrowen Mono"').catch(() => {});
  performance.mark('marrowen:font');
  const grid = {columns: kColumns, rows: kRows, fontFamily: '"Marrowen Mono", monospace',
                lineHeight: 1};
  const screen = startScreen(grid);
  await styles;
  term = new Terminal({
    cols: kColumns,
    rows: kRows,
    // The old text screen had no scroll back: rows that leave the top are gone.
    scrollback: 0,
    fontFamily: grid.fontFamily,
    fontSize: screen.fontSize,
    lineHeight: grid.lineHeight,
    theme: kTheme,
    cursorBlink: true,
    allowProposedApi: true,
  });
  page.term = term;
  spoken = new SpokenLog(document.getElementById('spoken'), term);
  term.open(container);
  performance.mark('marrowen:terminal');
  page.blinker = new Blinker(term);
  term.onData(sendKeys);
  // Tab and Shift+Tab move the focus on through the page, as everywhere else: the game has no
  // use for a tab.
  term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  followRows(term, page, mapScript, () => screen.refit());
  page.keys.onEnter = () => spoken.lineEnded();
  screen.attach(term, sendKeys);
  for (const then of early.splice(0)) then();
  await game;
}

// The game's module, instantiated and run; its screen goes to the widget once that is there.
async function startGame({show, noteIdle, gameOver, page, errorText, withTerminal}) {
  const status = document.getElementById('status');
  try {
    performance.mark('marrowen:module');
    let moduleFailed;
    const failure = new Promise((resolve, reject) => {
      moduleFailed = reject;
    });
    const ready = createMarrowen({
      instantiateWasm: (imports, receive) => {
        gameModule.then(async (module) => {
          const instance = await WebAssembly.instantiate(module, imports);
          performance.mark('marrowen:instantiated');
          receive(instance, module);
        }).catch(moduleFailed);
        return {};
      },
      arguments: gameArguments(location.search),
      marrowenShow: show,
      marrowenTakeKeys: (view) => page.keys.take(view),
      marrowenLineWanted: noteIdle,
      marrowenWaitForKeys: (ms) => page.keys.wait(ms),
      print: (text) => withTerminal(() => page.term.write(`${text}\r\n`)),
      printErr: (text) => withTerminal(() => page.term.write(errorText(text))),
      marrowenGameOver: gameOver,
      // A bad option in the address ends the program before the game starts.
      onExit: gameOver,
    });
    await Promise.race([ready, failure]);
  } catch (error) {
    withTerminal(() => page.term.write(errorText(`marrowen: the game could not start: ${error}`)));
    status.textContent = 'The game could not start in this browser.';
  }
}

start();
