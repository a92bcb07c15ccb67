// The page on every screen size and on a touch screen: the fit of the 80x25 terminal into what
// the player sees (the visual viewport, which an on-screen keyboard shortens), and the text field
// and row of keys a phone types with. Both only move keys and pixels: the game's screen and its
// line editor are the same as on a desktop.

// Below this font size (CSS px) a phone held upright is told that turning it gives larger text.
const kSmallFontPx = 8;
// Font sizes are tried in steps of this much.
const kFontStepPx = 0.25;
const kSmallestFontPx = 3;
// The game keeps at most this many characters of a typed line and drops the rest.
const kLineChars = 255;

// What the visual viewport shows, in CSS px of the page as laid out: a pinch-zoom changes how
// much of the page is visible, not the room the page has, so it leaves this (and the fit) alone.
function visibleRoom() {
  const view = window.visualViewport;
  if (!view) return {width: innerWidth, height: innerHeight, left: 0, top: 0, zoomed: false};
  return {
    width: view.width * view.scale,
    height: view.height * view.scale,
    left: view.offsetLeft,
    top: view.offsetTop,
    zoomed: Math.abs(view.scale - 1) > 0.01,
  };
}

// Keeps the page's frame on the visual viewport and the terminal's font the largest whole
// number of quarter pixels at which all 80 columns and 25 rows fit beside the other parts. On a
// touch screen the keys go under the screen or beside it, whichever leaves the larger font.
export class ScreenFit {
  constructor(term, parts) {
    this.term = term;
    this.frame = parts.frame;
    this.game = parts.game;
    this.host = parts.host;
    this.hint = parts.hint;
    // A line of status under the screen takes room from it.
    new MutationObserver(() => this.fit()).observe(parts.status, {childList: true});
    this.touch = false;
    // The hint is said while the font is small in portrait, until the phone is first turned.
    this.hintDone = false;
    const refit = () => this.fit();
    window.addEventListener('resize', refit);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', refit);
      window.visualViewport.addEventListener('scroll', () => this.follow(visibleRoom()));
    }
  }

  setTouch(touch) {
    this.touch = touch;
    this.fit();
  }

  follow(room) {
    // While zoomed in, the player pans over the page as it was laid out.
    if (room.zoomed) return;
    this.frame.style.transform = `translate(${room.left}px, ${room.top}px)`;
  }

  fit() {
    const room = visibleRoom();
    this.follow(room);
    if (!room.zoomed) {
      this.frame.style.width = `${room.width}px`;
      this.frame.style.height = `${room.height}px`;
    }
    const screen = this.host.querySelector('.xterm-screen');
    if (screen === null) return;
    const arrangements = this.touch ? ['below', 'beside'] : ['below'];
    let best = null;
    for (const arrangement of arrangements) {
      const size = this.largestFont(screen, arrangement);
      if (best === null || size > best.size) best = {arrangement, size};
    }
    const portrait = room.width < room.height;
    if (!portrait && best.size >= kSmallFontPx) this.hintDone = true;
    const hint = !this.hintDone && portrait && best.size < kSmallFontPx;
    if (hint !== !this.hint.hidden) {
      this.hint.hidden = !hint;
      best.size = this.largestFont(screen, best.arrangement);
    }
    this.game.dataset.arrangement = best.arrangement;
    this.setFont(best.size);
    this.game.classList.remove('measuring');
  }

  // The largest font at which the screen fits the room its arrangement leaves it.
  largestFont(screen, arrangement) {
    this.game.dataset.arrangement = arrangement;
    this.game.classList.add('measuring');
    const width = this.host.clientWidth;
    const height = this.host.clientHeight;
    const fits = () => {
      const box = screen.getBoundingClientRect();
      return box.width <= width && box.height <= height;
    };
    const box = screen.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return this.term.options.fontSize;
    const now = this.term.options.fontSize;
    const guess = now * Math.min(width / box.width, height / box.height);
    let size = Math.max(kSmallestFontPx, Math.floor(guess / kFontStepPx) * kFontStepPx);
    this.setFont(size);
    while (!fits() && size > kSmallestFontPx) this.setFont((size -= kFontStepPx));
    while (true) {
      this.setFont(size + kFontStepPx);
      if (!fits()) break;
      size += kFontStepPx;
    }
    this.setFont(size);
    return size;
  }

  setFont(size) {
    if (this.term.options.fontSize !== size) this.term.options.fontSize = size;
  }
}

// The keys that change the game's line from `sent` to `wanted`: back to where they part, then
// the rest of `wanted`. Both are cut to what the game keeps of a line. A character is a code
// point, as the game's Backspace takes one.
export function keysForEdit(sent, wanted) {
  const from = Array.from(sent).slice(0, kLineChars);
  const to = Array.from(wanted).slice(0, kLineChars);
  let same = 0;
  while (same < from.length && same < to.length && from[same] === to[same]) ++same;
  return '\x7f'.repeat(from.length - same) + to.slice(same).join('');
}

// The row of keys under the screen: what an on-screen keyboard lacks, and the commands typed
// most. `keys` are sent as they are; `text` is typed into the line.
const kKeyRow = [
  {label: 'Enter', enter: true},
  {label: 'Back', name: 'Back (Backspace)', keys: '\x7f'},
  {label: 'Esc', name: 'Esc (Escape: clear the line)', keys: '\x1b'},
  {label: 'Up', name: 'Up, an earlier line', keys: '\x1b[A'},
  {label: 'Down', name: 'Down, a later line', keys: '\x1b[B'},
  ...['N', 'S', 'E', 'W', 'U', 'L', 'GET', 'SC', 'HELP'].map((text) => ({label: text, text})),
];

// Typing on a touch screen: a real text field, whose value is the part of the game's line typed
// since the field was last emptied. Every change of the value, however the keyboard made it
// (keys, composition, a correction replacing a word), is sent as the keys that turn what was
// sent into the new value; Enter sends the line, and the keys that replace the whole line
// (Escape, Up, Down) empty the field.
export class TouchInput {
  constructor(form, field, keyRow, send) {
    this.form = form;
    this.field = field;
    this.send = send;
    this.sent = '';
    field.addEventListener('input', () => this.sync());
    field.addEventListener('compositionend', () => this.sync());
    field.addEventListener('keydown', (event) => this.keyDown(event));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.enter();
    });
    for (const key of kKeyRow) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = key.label;
      if (key.name !== undefined) button.setAttribute('aria-label', key.name);
      // The field keeps the focus, and a phone its keyboard.
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => this.press(key));
      keyRow.appendChild(button);
    }
  }

  sync() {
    const keys = keysForEdit(this.sent, this.field.value);
    this.sent = this.field.value;
    if (keys !== '') this.send(keys);
  }

  empty() {
    this.field.value = '';
    this.sent = '';
  }

  enter() {
    this.sync();
    this.empty();
    this.send('\r');
  }

  // Keys for the whole line: the game's line is no longer what the field holds.
  replaceLine(keys) {
    this.sync();
    this.empty();
    this.send(keys);
  }

  press(key) {
    if (key.enter) {
      this.enter();
    } else if (key.text !== undefined) {
      this.field.value += key.text;
      this.sync();
    } else if (key.keys === '\x7f' && this.field.value !== '') {
      this.field.value = Array.from(this.field.value).slice(0, -1).join('');
      this.sync();
    } else if (key.keys === '\x7f') {
      this.send(key.keys);  // into the part of the line the field does not hold
    } else {
      this.replaceLine(key.keys);
    }
    const end = this.field.value.length;
    this.field.setSelectionRange(end, end);
  }

  // A hardware keyboard (a tablet's) in the field: the keys a text field would not pass on.
  keyDown(event) {
    if (event.isComposing) return;
    if (event.key === 'Backspace' && this.field.value === '') {
      this.send('\x7f');
    } else if (event.key === 'Escape') {
      this.replaceLine('\x1b');
    } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      this.replaceLine(event.key === 'ArrowUp' ? '\x1b[A' : '\x1b[B');
    } else {
      return;
    }
    event.preventDefault();
  }
}
