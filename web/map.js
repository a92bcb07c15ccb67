// The player's map: the places the screen has described in this game, joined by the moves the
// player made between them, as the player would draw it on paper. It is built from the rows the
// terminal shows and from nothing else: a place is its description and its exits line as
// printed, so two places that read the same and have the same exits are one place (as they would
// be on paper), and the room number that developer mode prints tells them apart when it is shown.
// The map only reads the screen: what the game writes and reads is never touched.

// The directions an exits line names, as typed and as drawn (one grid step; up and down go
// half-way aside, as a mapper draws a stair).
const kDirections = {
  n: {name: 'north', command: 'N', dx: 0, dy: -1, back: 's'},
  s: {name: 'south', command: 'S', dx: 0, dy: 1, back: 'n'},
  w: {name: 'west', command: 'W', dx: -1, dy: 0, back: 'e'},
  e: {name: 'east', command: 'E', dx: 1, dy: 0, back: 'w'},
  u: {name: 'up', command: 'U', dx: 1, dy: -1, back: 'd'},
  d: {name: 'down', command: 'D', dx: -1, dy: 1, back: 'u'},
};
const kByCommand = Object.fromEntries(
    Object.entries(kDirections).map(([key, direction]) => [direction.command, key]));

// The rows a description spans at most: the sentence can wrap over two rows and be put on a row
// of its own.
const kSentenceRows = 4;

// The prompt's row: hit points, points, and the line typed after it.
const kPrompt = /-?\d+ H +-?\d+ P>(.*)$/;
const kExits = /^Exits \[(.*)\]$/;

// The part of a typed line the game reads: leading blanks skipped, up to the first comma.
function firstField(line) {
  const text = line.replace(/^[ \t]+/, '');
  if (text.startsWith('"')) return text.slice(1).split('"')[0];
  return text.split(',')[0];
}

export function directionName(key) {
  return kDirections[key]?.name ?? key;
}

// Places, moves and positions, from the screen's rows one at a time.
export class MapModel {
  constructor() {
    this.reset();
  }

  reset() {
    this.places = [];  // {id, text, number, exits: [key], links: {key: [id]}, x, y}
    this.byKey = new Map();
    this.current = null;
    this.command = null;  // the direction key of the line typed last, or null
    this.rows = [];
    this.version = (this.version ?? 0) + 1;
  }

  // One row of the screen, once it is complete (the cursor has left it).
  addRow(row) {
    const text = row.trimEnd();
    if (text.startsWith('Enter your name:')) {
      this.reset();
      return;
    }
    const prompt = kPrompt.exec(text);
    if (prompt !== null) {
      this.command = kByCommand[firstField(prompt[1])] ?? null;
      this.rows = [];
      return;
    }
    const exits = kExits.exec(text);
    if (exits !== null && this.rows.at(-1) === '') {
      const sentence = this.sentence();
      if (sentence !== null) this.described(sentence, exits[1]);
    }
    this.rows.push(text);
    if (this.rows.length > kSentenceRows + 2) this.rows.shift();
  }

  // The room sentence above the empty row: the last row of the rows just before it that starts
  // with "You are", and the rows after it.
  sentence() {
    const block = [];
    for (let i = this.rows.length - 2; i >= 0 && this.rows[i] !== ''; --i)
      block.unshift(this.rows[i]);
    const start = block.findLastIndex((row) => row.startsWith('You are'));
    if (start < 0) return null;
    return block.slice(start).join(' ').replace(/^You are\s*/, '').replace(/\s+/g, ' ').trim();
  }

  described(sentence, exitsText) {
    const exits = exitsText.trim().split(/\s+/).filter((key) => kDirections[key] !== undefined);
    const number = /\[ ?(-?\d+) ?\]$/.exec(sentence);
    const text = number === null ? sentence : sentence.slice(0, number.index).trim();
    const key = `${sentence}|${exits.join(' ')}`;
    const from = this.current;
    const move = this.command;
    this.command = null;
    let place = this.byKey.get(key);
    if (place === undefined && move === null && from !== null && from.sentence === sentence) {
      // Described again without a move (a look after a door was opened): the same place, whose
      // exits changed.
      this.byKey.delete(from.key);
      from.key = key;
      from.exits = exits;
      this.byKey.set(key, from);
      place = from;
    }
    if (place === undefined) {
      place = {
        id: this.places.length,
        key,
        sentence,
        text,
        number: number === null ? null : Number(number[1]),
        exits,
        links: {}
      };
      this.places.push(place);
      this.byKey.set(key, place);
      this.placeOnGrid(place, from, move);
    }
    if (from !== null && move !== null) {
      const to = (from.links[move] ??= []);
      if (!to.includes(place.id)) to.push(place.id);
    }
    this.current = place;
    this.version += 1;
  }

  // A new place goes one step from where the move began, in its direction; if that cell is
  // taken, further along the same way, then to the nearest free cell around it.
  placeOnGrid(place, from, move) {
    const taken = new Set(this.places.filter((p) => p !== place).map((p) => `${p.x},${p.y}`));
    const free = (x, y) => !taken.has(`${x},${y}`);
    if (from === null) {
      place.x = 0;
      place.y = 0;
      if (free(0, 0)) return;
    }
    const step = move === null ? {dx: 1, dy: 0} : kDirections[move];
    const originX = from?.x ?? 0;
    const originY = from?.y ?? 0;
    for (let k = 1; k <= 3; ++k) {
      const x = originX + step.dx * k;
      const y = originY + step.dy * k;
      if (free(x, y)) {
        Object.assign(place, {x, y});
        return;
      }
    }
    const aimX = originX + step.dx;
    const aimY = originY + step.dy;
    for (let ring = 1;; ++ring) {
      for (let dy = -ring; dy <= ring; ++dy) {
        for (let dx = -ring; dx <= ring; ++dx) {
          if (Math.max(Math.abs(dx), Math.abs(dy)) !== ring) continue;
          if (free(aimX + dx, aimY + dy)) {
            Object.assign(place, {x: aimX + dx, y: aimY + dy});
            return;
          }
        }
      }
    }
  }

  // Whether a move into `place` came in through its side `key` (its line ends there).
  enteredBy(place, key) {
    const back = kDirections[key].back;
    return this.places.some(
        (p) => p !== place && (p.links[back] ?? []).includes(place.id) &&
            p.x - place.x === kDirections[key].dx && p.y - place.y === kDirections[key].dy);
  }

  // What the drawing and the list show: every place with each exit and where it leads (with
  // the moves made through a way its exits line did not name, as through a door opened since).
  summary() {
    return this.places.map((place) => {
      const keys =
          [...place.exits, ...Object.keys(place.links).filter((key) => !place.exits.includes(key))];
      return {
        id: place.id,
        text: place.text,
        number: place.number,
        x: place.x,
        y: place.y,
        current: place === this.current,
        exits: keys.map((key) => {
          const to = place.links[key] ?? [];
          // Not taken yet, and not where a line from the next place comes in.
          return {key, to, open: to.length === 0 && !this.enteredBy(place, key)};
        }),
      };
    });
  }
}

// A place's name as the map shows it in full: its description (and its number when shown).
export function placeName(place) {
  return place.number === null ? place.text : `${place.text} (room ${place.number})`;
}

// Words in rows of at most `width` characters, or null when they need more than `rows` rows.
function wrap(words, width, rows) {
  const out = [];
  for (const word of words) {
    if (out.length > 0 && out.at(-1).length + 1 + word.length <= width) {
      out[out.length - 1] += ` ${word}`;
    } else if (out.length < rows && word.length <= width) {
      out.push(word);
    } else {
      return null;
    }
  }
  return out;
}

// The label drawn in a place's box: the first sentence of its description without a leading
// "in the" and the like, in at most two rows of `width` characters; when that is longer, its
// last words after an ellipsis (where a long sentence says what the place is).
export function shortLabel(text, width = 18) {
  const sentence = text.replace(/^(you are )?(in|at|on|by|inside|amongst|beside) (the|a|an) /i, '')
                       .split(/\. (?=[A-Z])/)[0]
                       .replace(/[.!]$/, '');
  const words = sentence.split(' ').filter((word) => word !== '');
  for (let i = 0; i < words.length; ++i) {
    const rows = wrap(i === 0 ? words : [`…${words[i]}`, ...words.slice(i + 1)], width, 2);
    if (rows !== null) return rows;
  }
  return [`${words.at(-1).slice(0, width - 1)}…`];
}

// ---- the drawing and the list ------------------------------------------------------------

const kSvg = 'http://www.w3.org/2000/svg';
const kCellWidth = 150;
const kCellHeight = 86;
const kBoxWidth = 128;
const kBoxHeight = 44;
const kStub = 16;
const kMargin = 24;
const kMaxScale = 1.6;
const kMinScale = 0.15;
// The smallest scale at which the labels are drawn without asking (9 px).
const kReadableScale = 0.75;

function svg(name, attributes = {}, parent = null) {
  const element = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  parent?.appendChild(element);
  return element;
}

// The middle of a place's box, and the point of its side that faces `key`.
function centre(place) {
  return {x: place.x * kCellWidth, y: place.y * kCellHeight};
}

function side(place, key) {
  const c = centre(place);
  const d = kDirections[key];
  return {x: c.x + d.dx * kBoxWidth / 2, y: c.y + d.dy * kBoxHeight / 2};
}

// A way between places that are not neighbours that way: out of the side it leaves by, into the
// side it comes in by, and round below or beside when those face away from each other (as in
// the mire, where west can lead to a place drawn to the east).
function route(a, out, b, into) {
  const reach = 18;
  const start = {x: a.x + out.dx * reach, y: a.y + out.dy * reach};
  const end = {x: b.x + into.dx * reach, y: b.y + into.dy * reach};
  const points = [a, start];
  if (out.dx * (end.x - start.x) + out.dy * (end.y - start.y) < 0) {
    // Round the places: half a row below (or half a column beside) both.
    const across = {x: -out.dy || 0, y: out.dx || 0};
    const side = across.y !== 0 ? Math.max(start.y, end.y) + kCellHeight / 2 :
                                  Math.max(start.x, end.x) + kCellWidth / 2;
    if (across.y !== 0) {
      points.push({x: start.x, y: side}, {x: end.x, y: side});
    } else {
      points.push({x: side, y: start.y}, {x: side, y: end.y});
    }
  }
  points.push(end, b);
  return points.map((point, i) => `${i === 0 ? 'M' : 'L'} ${point.x} ${point.y}`).join(' ');
}

// Each exit of a place in words, and where it leads when the player has been that way.
function exitsText(summary, place) {
  const names = new Map(summary.map((p) => [p.id, placeName(p)]));
  return place.exits.map(({key, to}) => {
    if (to.length === 0) return `${directionName(key)}: not taken yet`;
    const there = to.map((id) => (id === place.id ? 'back to the same place' : names.get(id)));
    return `${directionName(key)}: ${there.join(', or ')}`;
  });
}

// The panel: a drawing that pans and zooms, and the same map as a list.
class MapView {
  constructor(parts, model) {
    this.model = model;
    this.panel = parts.panel;
    this.drawing = parts.drawing;
    this.list = parts.list;
    this.count = parts.count;
    this.view = svg('g', {class: 'map-view'}, this.drawing);
    this.scale = 1;
    this.tx = 0;
    this.ty = 0;
    // 'readable': the whole map while its labels can be read so, else the places around the
    // current one; 'whole': the whole map (after Fit); 'free': where the player moved it.
    this.mode = 'readable';
    this.drawn = -1;
    this.pointers = new Map();
    this.bounds = {left: 0, top: 0, right: 0, bottom: 0};
    this.handleInput();
    new ResizeObserver(() => this.place()).observe(this.drawing);
  }

  visible() {
    return this.panel.offsetParent !== null || getComputedStyle(this.panel).display !== 'none';
  }

  update() {
    if (this.drawn === this.model.version || !this.visible()) return;
    this.drawn = this.model.version;
    const summary = this.model.summary();
    this.draw(summary);
    this.writeList(summary);
    this.place();
  }

  draw(summary) {
    this.view.replaceChildren();
    const links = svg('g', {class: 'map-links', 'aria-hidden': 'true'}, this.view);
    const places = svg('g', {class: 'map-places'}, this.view);
    const byId = new Map(summary.map((p) => [p.id, p]));
    const drawnLines = new Set();
    let left = Infinity;
    let top = Infinity;
    let right = -Infinity;
    let bottom = -Infinity;
    for (const place of summary) {
      const c = centre(place);
      left = Math.min(left, c.x - kCellWidth / 2);
      right = Math.max(right, c.x + kCellWidth / 2);
      top = Math.min(top, c.y - kCellHeight / 2);
      bottom = Math.max(bottom, c.y + kCellHeight / 2);
      for (const exit of place.exits) {
        for (const id of exit.to) this.drawLink(links, place, exit.key, byId.get(id), drawnLines);
        if (exit.open) {
          const from = side(place, exit.key);
          const d = kDirections[exit.key];
          const length = Math.hypot(d.dx, d.dy);
          svg('line', {
            class: 'map-open',
            x1: from.x,
            y1: from.y,
            x2: from.x + d.dx * kStub / length,
            y2: from.y + d.dy * kStub / length,
            'data-place': place.id,
            'data-exit': exit.key,
          },
              links);
        }
      }
    }
    for (const place of summary) {
      const c = centre(place);
      const name = placeName(place);
      const group =
          svg('g', {
            class: place.current ? 'map-place map-current' : 'map-place',
            role: 'img',
            'aria-label': place.current ? `${name}: you are here` : name,
            'data-place': place.id,
          },
              places);
      svg('rect', {
        x: c.x - kBoxWidth / 2,
        y: c.y - kBoxHeight / 2,
        width: kBoxWidth,
        height: kBoxHeight,
        rx: 5
      },
          group);
      const rows = shortLabel(place.text);
      if (place.number !== null) rows.unshift(`${place.number}`);
      const text = svg('text', {x: c.x, y: c.y - (rows.length - 1) * 7 + 4}, group);
      for (const [i, row] of rows.entries()) {
        const span = svg('tspan', {x: c.x, dy: i === 0 ? 0 : 14}, text);
        span.textContent = row;
      }
    }
    this.bounds = summary.length === 0 ? {left: 0, top: 0, right: 0, bottom: 0} : {
      left: left - kMargin,
      top: top - kMargin,
      right: right + kMargin,
      bottom: bottom + kMargin
    };
  }

  // A way the player went, from the side of `from` it left by to the side of `to` it came in
  // by (the way back when that was taken too, drawn once for both, else the side facing the
  // start), curved as the two sides face.
  drawLink(parent, from, key, to, drawnLines) {
    if (to === undefined) return;
    const d = kDirections[key];
    const ways = [`${from.id}${key}${to.id}`];
    if (to.id === from.id) {
      // Round and back into the same place: a loop on that side.
      const start = side(from, key);
      const across = {x: d.dy, y: -d.dx};
      const out = 22;
      const path = `M ${start.x - across.x * 10} ${start.y - across.y * 10} ` +
          `c ${d.dx * out} ${d.dy * out} ${d.dx * out + across.x * 20} ` +
          `${d.dy * out + across.y * 20} ${across.x * 20} ${across.y * 20}`;
      svg('path', {class: 'map-link map-loop', d: path, 'data-ways': ways.join(' ')}, parent);
      return;
    }
    const back = d.back;
    const twoWay = to.exits.find((e) => e.key === back)?.to.includes(from.id) ?? false;
    const pair = [ways[0], `${to.id}${back}${from.id}`].sort().join(' ');
    if (twoWay && drawnLines.has(pair)) return;
    drawnLines.add(pair);
    if (twoWay) ways.push(`${to.id}${back}${from.id}`);
    const a = side(from, key);
    const adjacent = to.x - from.x === d.dx && to.y - from.y === d.dy;
    const b = adjacent || twoWay ? side(to, back) : this.nearestSide(to, a);
    const path =
        adjacent ? `M ${a.x} ${a.y} L ${b.x} ${b.y}` : route(a, d, b, kDirections[b.key ?? back]);
    const line = svg('path', {class: 'map-link', d: path, 'data-ways': ways.join(' ')}, parent);
    if (key === 'u' || key === 'd') {
      line.classList.add('map-stair');
      const label =
          svg('text', {class: 'map-stair-label', x: (a.x + b.x) / 2 + 4, y: (a.y + b.y) / 2 - 4},
              parent);
      label.textContent = key === 'u' ? 'up' : 'down';
    }
  }

  nearestSide(place, point) {
    let best = null;
    for (const key of ['n', 's', 'w', 'e']) {
      const s = side(place, key);
      const distance = Math.hypot(s.x - point.x, s.y - point.y);
      if (best === null || distance < best.distance) best = {...s, distance, key};
    }
    return best;
  }

  writeList(summary) {
    this.count.textContent = summary.length === 1 ? '1 place' : `${summary.length} places`;
    const items = summary.map((place) => {
      const item = document.createElement('li');
      item.dataset.place = place.id;
      const name = document.createElement('span');
      name.textContent = place.current ? `${placeName(place)} (you are here)` : placeName(place);
      item.appendChild(name);
      const exits = document.createElement('ul');
      const parts = exitsText(summary, place);
      if (parts.length === 0) parts.push('no exits');
      for (const part of parts) {
        const exit = document.createElement('li');
        exit.textContent = part;
        exits.appendChild(exit);
      }
      item.appendChild(exits);
      return item;
    });
    this.list.replaceChildren(...items);
  }

  // The view: the whole map fitted to the panel, or (where that would make its labels too small
  // to read, and until the player asks for the whole) the places around the current one at a
  // size that can be read; where the player moved it, kept, with the current place brought
  // back into view when it is outside.
  place() {
    const width = this.drawing.clientWidth;
    const height = this.drawing.clientHeight;
    if (width === 0 || height === 0) return;
    const b = this.bounds;
    const whole = Math.max(
        kMinScale,
        Math.min(kMaxScale, width / (b.right - b.left || 1), height / (b.bottom - b.top || 1)));
    const current = this.model.current;
    if (this.mode === 'whole' ||
        (this.mode === 'readable' && (whole >= kReadableScale || current === null))) {
      this.scale = whole;
      this.tx = width / 2 - this.scale * (b.left + b.right) / 2;
      this.ty = height / 2 - this.scale * (b.top + b.bottom) / 2;
    } else if (this.mode === 'readable') {
      const c = centre(current);
      this.scale = kReadableScale;
      // The current place in the middle, moved aside where that leaves the panel empty on one
      // side and the map runs on past the other.
      const along = (size, low, high, at) => {
        const span = (high - low) * this.scale;
        if (span <= size) return (size - span) / 2 - low * this.scale;
        return Math.min(
            -low * this.scale, Math.max(size - high * this.scale, size / 2 - at * this.scale));
      };
      this.tx = along(width, b.left, b.right, c.x);
      this.ty = along(height, b.top, b.bottom, c.y);
    } else {
      if (current !== null) {
        const c = centre(current);
        const x = this.tx + c.x * this.scale;
        const y = this.ty + c.y * this.scale;
        if (x < 0 || y < 0 || x > width || y > height) {
          this.tx = width / 2 - c.x * this.scale;
          this.ty = height / 2 - c.y * this.scale;
        }
      }
    }
    this.apply();
  }

  apply() {
    this.view.setAttribute('transform', `translate(${this.tx} ${this.ty}) scale(${this.scale})`);
  }

  pan(dx, dy) {
    this.mode = 'free';
    this.tx += dx;
    this.ty += dy;
    this.apply();
  }

  // Zooms by `factor` about the point (x, y) of the drawing (its middle when not given).
  zoom(factor, x = this.drawing.clientWidth / 2, y = this.drawing.clientHeight / 2) {
    this.mode = 'free';
    const scale = Math.max(kMinScale, Math.min(kMaxScale * 2, this.scale * factor));
    this.tx = x - (x - this.tx) * scale / this.scale;
    this.ty = y - (y - this.ty) * scale / this.scale;
    this.scale = scale;
    this.apply();
  }

  fit() {
    this.mode = 'whole';
    this.place();
  }

  handleInput() {
    const area = this.drawing;
    const point = (event) => {
      const box = area.getBoundingClientRect();
      return {x: event.clientX - box.left, y: event.clientY - box.top};
    };
    area.addEventListener('keydown', (event) => {
      const steps =
          {ArrowLeft: [40, 0], ArrowRight: [-40, 0], ArrowUp: [0, 40], ArrowDown: [0, -40]};
      if (steps[event.key] !== undefined) {
        this.pan(...steps[event.key]);
      } else if (event.key === '+' || event.key === '=') {
        this.zoom(1.25);
      } else if (event.key === '-') {
        this.zoom(0.8);
      } else if (event.key === '0' || event.key === 'Home') {
        this.fit();
      } else {
        return;
      }
      event.preventDefault();
    });
    area.addEventListener('wheel', (event) => {
      event.preventDefault();
      const at = point(event);
      this.zoom(event.deltaY < 0 ? 1.15 : 1 / 1.15, at.x, at.y);
    }, {passive: false});
    area.addEventListener('pointerdown', (event) => {
      area.setPointerCapture(event.pointerId);
      this.pointers.set(event.pointerId, point(event));
    });
    area.addEventListener('pointermove', (event) => {
      const last = this.pointers.get(event.pointerId);
      if (last === undefined) return;
      const now = point(event);
      if (this.pointers.size === 1) {
        this.pan(now.x - last.x, now.y - last.y);
      } else {
        // Two fingers: the zoom follows their distance, about the point between them.
        const [other] =
            [...this.pointers].filter(([id]) => id !== event.pointerId).map(([, p]) => p);
        const before = Math.hypot(last.x - other.x, last.y - other.y);
        const after = Math.hypot(now.x - other.x, now.y - other.y);
        if (before > 0) this.zoom(after / before, (now.x + other.x) / 2, (now.y + other.y) / 2);
      }
      this.pointers.set(event.pointerId, now);
    });
    const lift = (event) => this.pointers.delete(event.pointerId);
    area.addEventListener('pointerup', lift);
    area.addEventListener('pointercancel', lift);
  }
}

// Opens and closes the map: beside the game on a wide screen without touch, where it is open
// unless closed, and over the game elsewhere, until closed again (its close key, Escape, or
// the Map key).
class MapPanel {
  constructor(frame, panel, toggles, onChange) {
    this.frame = frame;
    this.panel = panel;
    this.toggles = toggles;
    this.onChange = onChange;
    // As the page's styles place it.
    const wide = window.matchMedia('(min-width: 1200px)');
    const coarse = window.matchMedia('(pointer: coarse)');
    this.beside = {
      get matches() {
        return wide.matches && !coarse.matches;
      }
    };
    for (const query of [wide, coarse]) query.addEventListener('change', () => this.changed());
    this.returnFocus = null;
    for (const toggle of toggles) {
      // A touch screen's field keeps the focus while its keys are pressed; this one takes it.
      toggle.addEventListener('click', () => this.toggle());
    }
    panel.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && !this.beside.matches) {
        event.preventDefault();
        this.close();
      }
    });
    this.changed();
  }

  isOpen() {
    return getComputedStyle(this.panel).display !== 'none';
  }

  toggle() {
    if (this.isOpen()) {
      this.close();
    } else {
      this.open();
    }
  }

  open() {
    this.returnFocus = document.activeElement;
    this.frame.dataset.map = 'open';
    this.changed();
    // Over the game, the keys go to the map (and a phone's keyboard closes).
    if (!this.beside.matches) this.panel.querySelector('#map-drawing').focus();
  }

  close() {
    const over = !this.beside.matches;
    this.frame.dataset.map = 'closed';
    this.changed();
    if (over && this.returnFocus !== null && this.returnFocus !== document.body) {
      this.returnFocus.focus();
    }
  }

  changed() {
    const open = this.isOpen();
    for (const toggle of this.toggles) toggle.setAttribute('aria-expanded', String(open));
    this.onChange(open);
  }
}

// The map beside the game: given the terminal's rows as each is completed (model.addRow), drawn
// after each answer while it is open, and when it opens. `onLayout` is told when the map takes room
// from the game or gives it back. Returns {model, view, panel, answered()}.
export function startMap({onLayout = () => {}} = {}) {
  const model = new MapModel();
  const view = new MapView(
      {
        panel: document.getElementById('map'),
        drawing: document.getElementById('map-drawing'),
        list: document.getElementById('map-list'),
        count: document.getElementById('map-count'),
      },
      model);
  const actions = {
    'zoom-in': () => view.zoom(1.25),
    'zoom-out': () => view.zoom(0.8),
    'fit': () => view.fit(),
    'close': () => panel.close(),
  };
  for (const button of document.querySelectorAll('#map [data-map]')) {
    button.addEventListener('click', () => actions[button.dataset.map]());
  }
  let wasOpen = null;
  const panel = new MapPanel(
      document.getElementById('frame'), document.getElementById('map'),
      [...document.querySelectorAll('.map-toggle')], (open) => {
        if (open) view.update();
        if (wasOpen !== null && open !== wasOpen) onLayout();
        wasOpen = open;
      });
  return {model, view, panel, answered: () => view.update()};
}
