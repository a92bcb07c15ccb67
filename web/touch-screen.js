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
// number of quarter pixels at which all its columns and rows fit beside the other parts. On a
// touch screen the keys go under the screen or beside it, whichever leaves the larger font. The
// first size is found before the terminal is made (`grid` holds its layout options), so that it
// is drawn once, inside the box the layout gave it from the first frame.
class ScreenFit {
  constructor(parts, grid) {
    this.term = null;
    this.grid = grid;
    this.size = null;
    this.frame = parts.frame;
    this.game = parts.game;
    this.host = parts.host;
    this.hint = parts.hint;
    this.keys = parts.keys;
    // A line of status under the screen takes room from it.
    new MutationObserver(() => this.fit()).observe(parts.status, {childList: true});
    this.touch = false;
    this.measure = document.createElement('canvas').getContext('2d');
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

  attach(term) {
    this.term = term;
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
    const arrangements = this.touch ? ['below', 'beside'] : ['below'];
    let best = null;
    for (const arrangement of arrangements) {
      const plan = this.plan(arrangement);
      if (best === null || plan.size > best.size) best = plan;
    }
    const portrait = room.width < room.height;
    if (!portrait && best.size >= kSmallFontPx) this.hintDone = true;
    // Only a touch screen can be turned; a narrow window on a desktop is widened instead.
    const hint = this.touch && !this.hintDone && portrait && best.size < kSmallFontPx;
    if (hint !== !this.hint.hidden) {
      this.hint.hidden = !hint;
      best = this.plan(best.arrangement);
    } else {
      this.plan(best.arrangement);  // to measure in
    }
    this.size = best.size;
    const screen = this.term?.element?.querySelector('.xterm-screen');
    if (!screen) return;
    // The widget redraws every row for a new font size: it is set once, and again only where
    // the screen came out larger than foreseen.
    let size = best.size;
    this.setFont(size);
    const overflows = () => {
      const box = screen.getBoundingClientRect();
      return box.width > best.width || box.height > best.height;
    };
    while (overflows() && size > kSmallestFontPx) this.setFont((size -= kFontStepPx));
  }

  // The room an arrangement leaves the screen (the terminal's box, which the layout sizes from
  // the first frame on, less the room for its focus ring), and the largest font whose screen
  // fits it.
  plan(arrangement) {
    this.game.dataset.arrangement = arrangement;
    if (this.touch) layKeys(this.keys);
    const style = getComputedStyle(this.host);
    const width = this.host.clientWidth - parseFloat(style.paddingLeft) -
        parseFloat(style.paddingRight);
    const height = this.host.clientHeight - parseFloat(style.paddingTop) -
        parseFloat(style.paddingBottom);
    const fits = (size) => {
      const box = this.screenAt(size);
      return box.width <= width && box.height <= height;
    };
    const one = this.screenAt(1);
    let size = Math.floor(Math.min(width / one.width, height / one.height) / kFontStepPx) *
        kFontStepPx;
    size = Math.max(kSmallestFontPx, size);
    while (size > kSmallestFontPx && !fits(size)) size -= kFontStepPx;
    while (fits(size + kFontStepPx)) size += kFontStepPx;
    return {arrangement, size, width, height};
  }

  // The screen's size at a font size, as the widget lays out its cells: a cell is as wide as
  // the font's W and as high as the font's ascent and descent, rounded up to device pixels. (A
  // browser without those measures gets a guess, which the fit corrects downwards.)
  screenAt(size) {
    const {fontFamily, lineHeight, columns, rows} = this.grid;
    this.measure.font = `${size}px ${fontFamily}`;
    const metrics = this.measure.measureText('W');
    const fontHeight = (metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent) ||
        size * 1.2;
    const dpr = window.devicePixelRatio || 1;
    const rowHeight = Math.floor(Math.ceil(fontHeight * dpr) * lineHeight);
    return {
      width: Math.round(metrics.width * columns),
      height: Math.round(rowHeight * rows / dpr),
    };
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

// The row of keys under the screen (index.html holds them, so that they are laid out from the
// first frame): what an on-screen keyboard lacks, and the commands typed most, by their labels.
// `keys` are sent as they are; the others type their label into the line. The map's key is
// not the game's.
const kKeyRow = {
  Enter: {enter: true},
  Back: {keys: '\x7f'},
  Esc: {keys: '\x1b'},
  Up: {keys: '\x1b[A'},
  Down: {keys: '\x1b[B'},
};

// The key row's columns, as index.html lays them out before the first frame: again where the
// room changes.
function layKeys(keyRow) {
  window.marrowenLayKeys?.(keyRow);
}

// Typing on a touch screen: a real text field, whose value is the part of the game's line typed
// since the field was last emptied. Every change of the value, however the keyboard made it
// (keys, composition, a correction replacing a word), is sent as the keys that turn what was
// sent into the new value; Enter sends the line, and the keys that replace the whole line
// (Escape, Up, Down) empty the field.
class TouchInput {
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
    for (const button of keyRow.querySelectorAll('button:not(.map-toggle)')) {
      const label = button.textContent.trim();
      const key = kKeyRow[label] ?? {text: label};
      // The field keeps the focus, and a phone its keyboard.
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => this.press(key));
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

// The page's screen and keys: on a desktop the terminal takes the keys; on a touch screen
// (pointer: coarse) a phone's keyboard types into the text field and the widget's hidden one
// takes none. start() finds the first font size; attach() hands over the terminal and where
// its keys go.
export function startScreen(grid) {
  const touch = document.getElementById('touch');
  const field = document.getElementById('command');
  const coarse = window.matchMedia('(pointer: coarse)');
  touch.hidden = !coarse.matches;
  const fit = new ScreenFit({
    frame: document.getElementById('frame'),
    game: document.getElementById('play'),
    host: document.getElementById('terminal'),
    hint: document.getElementById('hint'),
    keys: document.getElementById('keys'),
    status: document.getElementById('status'),
  }, grid);
  fit.setTouch(coarse.matches);
  return {
    fontSize: fit.size,
    // The room changed without a change of the window's size (the map opened or closed).
    refit: () => fit.fit(),
    attach(term, sendKeys) {
      new TouchInput(document.getElementById('command-form'), field,
                     document.getElementById('keys'), sendKeys);
      const focusKeys = () => (coarse.matches ? field.focus() : term.focus());
      const setTouch = () => {
        touch.hidden = !coarse.matches;
        term.options.disableStdin = coarse.matches;
        term.textarea.tabIndex = coarse.matches ? -1 : 0;
        fit.setTouch(coarse.matches);
      };
      fit.attach(term);
      setTouch();
      coarse.addEventListener('change', setTouch);
      term.textarea.addEventListener('focus', () => {
        if (coarse.matches) field.focus();
      });
      // Also after the mouse events a tap ends with, which take the focus from the field when
      // the tap was beside the screen's text.
      document.getElementById('terminal').addEventListener('pointerup', focusKeys);
      document.getElementById('terminal').addEventListener('click', focusKeys);
      focusKeys();
    },
  };
}
