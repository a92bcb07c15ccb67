// The player's map and the page around the game: the map's places from the screen's rows (under
// node), a scripted walk in headless Chromium and Firefox on a desktop and on phones (the places,
// ways and open ends in the drawing and in the list, panning and zooming, beside the screen or
// over it), and the keyboard and the layout (Tab out of the terminal, the focus shown, no key
// alone on a row of keys, the field's focus ring whole, the title read once, every part of the
// page in a landmark, the turning hint on touch screens only).
//
//   node --test tests/web/map_test.mjs   (the browser test's MARROWEN_SITE, MARROWEN_ENGINES and
//                                         MARROWEN_ARTEFACTS)
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {MapModel, shortLabel} from '../../web/map.js';

import {closeSites, engines, launchBrowser, serveSite} from './site.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const siteDir = path.resolve(process.env.MARROWEN_SITE ?? path.join(root, 'build-web/web'));
const artefacts =
    path.resolve(process.env.MARROWEN_ARTEFACTS ?? path.join(root, 'build-web/browser-test'));

const require = createRequire(path.join(root, 'web/package.json'));
// The checker is given to the page by the test; the site never holds it.
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const kMire = 'treading your way carefully through the horrible mire. Mist hangs in the air ' +
    'making everywhere look the same';

// The rows of a room's description and the prompt after it, as the screen shows them (the
// sentence wraps at the 80th column), with `line` typed at the prompt.
function described(sentence, exits, line) {
  const rows = [
    '', ...`You are ${sentence}`.match(/.{1,80}/g), '', `Exits [${exits} ]`,
    'You are Ann  (level  1 )', 'You are carrying nothing.', '', ''
  ];
  return [...rows, ` 100 H   0 P>${line}`];
}

function modelOf(rows) {
  const model = new MapModel();
  for (const row of rows) model.addRow(row);
  return model;
}

// "text exits" of each place and the moves between them as "from-exit-to" by those names'
// numbers in the order found.
function shape(model) {
  const places = model.summary();
  return {
    places: places.map(
        (p) => `${p.number ?? ''}${p.text.slice(0, 12)} ${
            p.exits.filter((e) => e.key.length).map((e) => e.key).join('')}`),
    moves: places.flatMap((p) => p.exits.flatMap((e) => e.to.map((to) => `${p.id}${e.key}${to}`))),
    open: places.flatMap((p) => p.exits.filter((e) => e.open).map((e) => `${p.id}${e.key}`)),
    current: places.find((p) => p.current)?.id ?? null,
  };
}

describe('the map from the rows the screen shows', () => {
  test('places are told apart only by what the screen shows', () => {
    const cases = [
      {
        name: 'two mire rooms with the same exits are one place, and a move between them a loop',
        rows: [
          ...described('at the edge', ' n s e', 'S'), ...described(kMire, ' n w e', 'E'),
          ...described(kMire, ' n s w e', 'E'), ...described(kMire, ' n w e', 'N'),
          ...described(kMire, ' n w e', '')
        ],
        places: ['at the edge nse', 'treading you nwe', 'treading you nswe'],
        moves: ['0s1', '1n1', '1e2', '2e1'],
        open: ['0n', '0e', '1w', '2n', '2s'],
        current: 1,
      },
      {
        name: 'the room numbers developer mode prints tell the same rooms apart',
        rows: [
          ...described(`${kMire} [ 55 ]`, ' n w e', 'E'),
          ...described(`${kMire} [ 56 ]`, ' n s w e', 'E'),
          ...described(`${kMire} [ 59 ]`, ' n w e', 'W'),
          ...described(`${kMire} [ 56 ]`, ' n s w e', '')
        ],
        places: ['55treading you nwe', '56treading you nswe', '59treading you nwe'],
        moves: ['0e1', '1e2', '2w1'],
        open: ['0n', '0w', '1n', '1s', '2n', '2e'],
        current: 1,
      },
      {
        name: 'a dead end and the way back; a refused move and a look link nothing',
        rows: [
          ...described('in the arsenal', ' s w e', 'S'),
          ...described('in an old store cupboard', ' n', 'N'), ' 100 H   0 P>W',
          'The door is locked.', ' 100 H   0 P>N', ...described('in the arsenal', ' s w e', 'L'),
          ...described('in the arsenal', ' s w e', '')
        ],
        places: ['in the arsen swe', 'in an old st n'],
        moves: ['0s1', '1n0'],
        open: ['0w', '0e'],
        current: 0,
      },
      {
        name: 'a room looked at again with another exit (a door opened) is the same place',
        rows: [
          ...described('in the kitchens', ' n e', 'UNLOCK'),
          ...described('in the kitchens', ' n w e', 'W'), ...described('in the cellar', ' e', '')
        ],
        places: ['in the kitch nwe', 'in the cella e'],
        moves: ['0w1'],
        open: ['0n', '0e'],
        current: 1,
      },
      {
        name: 'a typed line counts as the game reads it, and the way up is marked',
        rows: [
          ...described('on a rope bridge', ' n u', '  U, quickly'),
          ...described('at the gates to the stars', ' e', 'n'), ...described('somewhere', ' s', '')
        ],
        places: ['on a rope br nu', 'at the gates e', 'somewhere s'],
        moves: ['0u1'],
        open: ['0n', '1e', '2s'],
        current: 2,
      },
      {
        name: 'a new game starts a new map',
        rows: [
          ...described('in the hallway', ' n s', 'N'), 'Enter your name:Ann',
          ...described('in the courtyard', ' n', '')
        ],
        places: ['in the court n'],
        moves: [],
        open: ['0n'],
        current: 0,
      },
    ];
    for (const {name, rows, ...wanted} of cases) {
      assert.deepEqual(shape(modelOf(rows)), wanted, name);
    }
  });

  test('no two places share a cell of the grid, and a move goes its way where it can', () => {
    // Round a block: the fourth place would go where the first is, and goes beside it.
    const model = modelOf([
      ...described('a', ' e', 'E'), ...described('b', ' s', 'S'), ...described('c', ' w', 'W'),
      ...described('d', ' n', 'N'), ...described('e', ' s', '')
    ]);
    const cells = model.summary().map((p) => `${p.x},${p.y}`);
    assert.deepEqual(cells.slice(0, 4), ['0,0', '1,0', '1,1', '0,1']);
    assert.equal(new Set(cells).size, cells.length, cells.join(' '));
  });

  test('labels are shortened to two rows, the whole text kept for the name', () => {
    const cases = [
      ['in the courtyard of a castle', ['courtyard of a', 'castle']],
      ['in the castle armoury. Some armour hangs on the wall', ['castle armoury']],
      [kMire, ['…carefully through', 'the horrible mire']],
      ['you are in the hound\'s pit', ['hound\'s pit']],
    ];
    for (const [text, rows] of cases) assert.deepEqual(shortLabel(text), rows, text);
  });
});

// A walk from the courtyard (seed 1): to the fountain and back, into the arsenal and its
// cupboard (a dead end) and back, then round by the garden and the swamp into the mire, where
// two rooms read the same (one place) and the last is a third.
const kWalk = [
  '',  'Ann', 'Y', 'S', 'N', 'W', 'S', 'N', 'E', 'N', 'N',
  'E', 'E',   'S', 'S', 'S', 'E', 'S', 'E', 'E', 'W', 'S'
];
const kPlaces = [
  'in the courtyard of a castle',
  'by the Fountain Of Truth',
  'in the arsenal',
  'in an old store cupboard',
  'in the hallway',
  'in the grand ballroom',
  'in the castle armoury. Some armour hangs on the wall',
  'on the turret overlooking the garden',
  'amongst the shrubbery',
  'walking round the garden',
  'at the edge of the murky swamp',
  'in the depths of the swamp',
  kMire,
  kMire,
  kMire,
];
// Each move as from, exit, to (by the places' order above).
const kMoves = [
  '0s1', '1n0', '0w2', '2s3', '3n2', '2e0', '0n4', '4n5', '5e6', '6e7', '7s8', '8s9', '9s10',
  '10e11', '11s12', '12e13', '13e12', '12w13', '13s14'
];
// The exits no move has taken, where no line comes in.
const kOpen = ['0e', '1s', '2w', '5n', '5w', '9w', '11n', '13n', '14s', '14e'];
// The list's exits of the arsenal, the cupboard and the mire's first place.
const kListed = {
  2: [
    'south: in an old store cupboard', 'west: not taken yet', 'east: in the courtyard of a castle'
  ],
  3: ['north: in the arsenal'],
  12: ['north: not taken yet', `west: ${kMire}`, `east: ${kMire}`],
};

// Types a line into the terminal, or into the field on a touch screen, and waits for its answer.
async function typeLine(page, line) {
  const before = await page.evaluate(() => window.marrowen.idleCount);
  await page.evaluate((text) => {
    const field = document.getElementById('command');
    if (document.getElementById('touch').hidden) {
      window.marrowen.term.input(`${text}\r`);
    } else {
      field.value = text;
      field.dispatchEvent(new Event('input'));
      field.form.requestSubmit();
    }
  }, line);
  await page.waitForFunction((count) => window.marrowen.idleCount > count, {polling: 20}, before);
}

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.setViewport(viewport);
  await page.goto(`${url}?seed=1&nopause`);
  await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
  return page;
}

// The map as drawn and as listed, once it has caught up with the last answer.
async function drawnMap(page) {
  await page.waitForFunction(
      () => window.marrowen.map.view.drawn === window.marrowen.map.model.version);
  return page.evaluate(() => {
    const drawing = document.getElementById('map-drawing');
    const box = drawing.getBoundingClientRect();
    const places = [...drawing.querySelectorAll('.map-place')];
    const within = (place) => {
      const r = place.getBoundingClientRect();
      return r.left >= box.left - 1 && r.right <= box.right + 1 && r.top >= box.top - 1 &&
          r.bottom <= box.bottom + 1;
    };
    const current = drawing.querySelector('.map-current');
    return {
      places: places.map((place) => place.getAttribute('aria-label')),
      labels: places.map((place) => place.querySelector('text').textContent),
      current: current?.dataset.place,
      ways: [...drawing.querySelectorAll('.map-link')].flatMap(
          (link) => link.dataset.ways.split(' ')),
      open: [...drawing.querySelectorAll('.map-open')].map(
          (end) => `${end.dataset.place}${end.dataset.exit}`),
      inside: places.every(within),
      // The current place in view, its label at 9 px or more.
      currentReadable: current !== null && within(current) &&
          current.querySelector('text').getBoundingClientRect().height >= 9,
      list: [...document.querySelectorAll('#map-list > li')].map(
          (item) => ({
            name: item.firstElementChild.textContent,
            exits: [...item.querySelectorAll('li')].map((exit) => exit.textContent),
          })),
      transform: drawing.querySelector('.map-view').getAttribute('transform'),
    };
  });
}

function assertWalk(map, label) {
  const names = kPlaces.map((name, i) => (i === 14 ? `${name}: you are here` : name));
  assert.deepEqual(map.places, names, label);
  assert.equal(map.current, '14', label);
  assert.deepEqual([...map.ways].sort(), [...kMoves].sort(), label);
  assert.deepEqual([...map.open].sort(), [...kOpen].sort(), label);
  assert.ok(map.currentReadable, `${label}: the current place in view, readable`);
  assert.ok(map.labels.every((text) => text.length <= 40), `${label}: ${map.labels.join('|')}`);
  assert.deepEqual(
      map.list.map((item) => item.name),
      kPlaces.map((name, i) => (i === 14 ? `${name} (you are here)` : name)), label);
  for (const [id, exits] of Object.entries(kListed)) {
    assert.deepEqual(map.list[id].exits, exits, `${label}: place ${id}`);
  }
}

function transformOf(text) {
  const [tx, ty, scale] =
      /translate\(([-\d.e]+) ([-\d.e]+)\) scale\(([-\d.e]+)\)/.exec(text).slice(1).map(Number);
  return {tx, ty, scale};
}

const kPhone = {
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 3
};

for (const engine of engines)
  describe(`the map and the page in ${engine}`, () => {
    let site;
    let browser;

    before(async () => {
      mkdirSync(path.join(artefacts, engine), {recursive: true});
      site = await serveSite(siteDir);
      browser = await launchBrowser({engine});
    });

    after(async () => {
      await browser?.close();
      await closeSites();
    });

    test('on a wide desktop the map stays beside the screen and follows the walk', async () => {
      const page = await openPage(browser, site.url, {width: 1280, height: 800});
      const boxes = () => page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return {
          map: box('map'),
          screen: document.querySelector('.xterm-screen').getBoundingClientRect().toJSON()
        };
      });
      for (const line of kWalk) {
        await typeLine(page, line);
        const {map, screen} = await boxes();
        assert.ok(map.width > 200 && screen.right <= map.left, JSON.stringify({map, screen}));
      }
      assertWalk(await drawnMap(page), `${engine} desktop`);
      await page.screenshot({path: path.join(artefacts, engine, 'map-1280x800.png')});

      // Fitted whole, panned and zoomed from the keyboard, then fitted again.
      await page.evaluate(() => document.getElementById('map-drawing').focus());
      await page.keyboard.press('0');
      assert.ok((await drawnMap(page)).inside, 'the whole map in view');
      const fitted = transformOf((await drawnMap(page)).transform);
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('+');
      const moved = transformOf((await drawnMap(page)).transform);
      assert.ok(
          Math.abs(moved.scale / fitted.scale - 1.25) < 1e-6, JSON.stringify({fitted, moved}));
      await page.keyboard.press('0');
      assert.deepEqual(transformOf((await drawnMap(page)).transform), fitted);
      // Dragged with the mouse.
      const box = await page.$eval('#map-drawing', (e) => e.getBoundingClientRect().toJSON());
      await page.mouse.move(box.left + 50, box.top + 50);
      await page.mouse.down();
      await page.mouse.move(box.left + 90, box.top + 70, {steps: 4});
      await page.mouse.up();
      const dragged = transformOf((await drawnMap(page)).transform);
      assert.deepEqual(
          [Math.round(dragged.tx - fitted.tx), Math.round(dragged.ty - fitted.ty)], [40, 20]);

      // Closed, the screen takes the room back; opened again, it is beside the screen.
      const font = () => page.evaluate(() => window.marrowen.term.options.fontSize);
      const withMap = await font();
      await page.click('#map-button');
      await page.waitForFunction(
          (size) => window.marrowen.term.options.fontSize > size, {}, withMap);
      assert.equal(
          await page.$eval('#map-button', (b) => b.getAttribute('aria-expanded')), 'false');
      await page.click('#map-button');
      await page.waitForFunction(
          (size) => window.marrowen.term.options.fontSize === size, {}, withMap);
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('on a smaller desktop the map opens over the screen and closes with Escape', async () => {
      const page = await openPage(browser, site.url, {width: 1024, height: 720});
      for (const line of kWalk) await typeLine(page, line);
      const shown = () => page.$eval('#map', (map) => getComputedStyle(map).display !== 'none');
      assert.equal(await shown(), false);
      // From the terminal, Tab goes to the map's key; the game gets no tab.
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'map-button');
      await page.keyboard.press('Enter');
      assert.equal(await shown(), true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'map-drawing');
      assertWalk(await drawnMap(page), `${engine} over the screen`);
      await page.click('[data-map="fit"]');
      assert.ok((await drawnMap(page)).inside, 'the whole map in view');
      await page.evaluate(() => document.getElementById('map-drawing').focus());
      // The list is reached with Tab, after the drawing, and shown while it has the focus.
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'map-list-box');
      const listBox = await page.$eval('#map-list-box', (e) => e.getBoundingClientRect().height);
      assert.ok(listBox > 50, `the list is ${listBox} px high`);
      // Escape closes it, and the focus goes back to the key that opened it.
      await page.keyboard.press('Escape');
      assert.equal(await shown(), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'map-button');
      await page.screenshot({path: path.join(artefacts, engine, 'map-1024x720-closed.png')});
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('Tab and Shift+Tab leave the terminal, and the focus shows wherever it is', async () => {
      const page = await openPage(browser, site.url, {width: 1024, height: 720});
      await typeLine(page, '');
      await page.keyboard.type('AB');
      const promptRow = () => page.evaluate(() => {
        const buffer = window.marrowen.term.buffer.active;
        return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd();
      });
      const typed = await promptRow();
      const ring = () => page.evaluate(() => {
        const element = document.activeElement === window.marrowen.term.textarea ?
            document.querySelector('#terminal .xterm') :
            document.activeElement;
        const style = getComputedStyle(element);
        return {
          id: element.id || element.className,
          ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2
        };
      });
      assert.deepEqual((await ring()).ring, true, 'the terminal shows its focus');
      await page.keyboard.press('Tab');
      assert.deepEqual(await ring(), {id: 'map-button', ring: true});
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.ok(
          await page.evaluate(() => document.activeElement === window.marrowen.term.textarea));
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.ok(
          await page.evaluate(() => document.activeElement !== window.marrowen.term.textarea));
      // The game got no tab: the line is as it was typed.
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.equal(await promptRow(), typed);
      assert.ok(!(await page.evaluate(() => window.marrowen.keys.bytes.includes(9))));
      assert.deepEqual(page.problems, []);
      await page.close();
    });

    test('the title is read once, and every part of the page is in a landmark', async () => {
      const page = await openPage(browser, site.url, {width: 1024, height: 720});
      await typeLine(page, '');
      const spoken =
          await page.$$eval('#spoken > div', (entries) => entries.map((e) => e.innerText));
      assert.equal(spoken.length, 2);
      assert.match(spoken[0], /MARROWEN v/);
      assert.doesNotMatch(spoken[1], /MARROWEN v|M {3}M {2}AAA/);
      assert.match(spoken[1], /Enter your name:/);
      // The checker's landmark rule and its WCAG rules, also with a map drawn and open over
      // the screen.
      await page.addScriptTag({content: axeSource});
      const findings = () => page.evaluate(async () => {
        const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
        const checks = [{type: 'rule', values: ['region']}, {type: 'tag', values: tags}];
        // One run at a time: the checker runs once at once.
        const results = [];
        for (const runOnly of checks) results.push(await window.axe.run(document, {runOnly}));
        return results.flatMap((result) => result.violations)
            .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      });
      assert.deepEqual(await findings(), []);
      for (const line of ['Ann', 'Y', 'S', 'N']) await typeLine(page, line);
      await page.click('#map-button');
      await drawnMap(page);
      assert.deepEqual(await findings(), []);
      await page.close();
    });

    test('the command field\'s focus ring is whole, under the screen and beside it', async () => {
      // Firefox has no phone to emulate: a profile whose pointer is coarse, as a touch screen's.
      const touchBrowser = engine === 'chromium' ? browser : await launchCoarseFirefox();
      try {
        for (const viewport
                 of [{width: 390, height: 844}, {width: 844, height: 390},
                     {width: 844, height: 200}, {width: 568, height: 320}]) {
          const label = `${viewport.width}x${viewport.height}`;
          const page = await openPage(
              touchBrowser, site.url, engine === 'chromium' ? {...viewport, ...kPhone} : viewport);
          assert.equal(await page.$eval('#touch', (touch) => touch.hidden), false, label);
          await page.focus('#command');
          assert.ok(await ringWhole(page), label);
          await page.close();
        }
      } finally {
        if (touchBrowser !== browser) await touchBrowser.close();
      }
    });

    if (engine !== 'chromium') return;

    test(
        'on phones the Map key opens the map over the screen, and two fingers zoom it',
        async () => {
          for (const viewport
                   of [{width: 390, height: 844}, {width: 844, height: 390},
                       {width: 320, height: 568}]) {
            const label = `${viewport.width}x${viewport.height}`;
            const page = await openPhone(browser, site.url, viewport);
            for (const line of kWalk) await typeLine(page, line);
            await page.evaluate(
                () => [...document.querySelectorAll('#keys button')]
                          .find((b) => b.textContent === 'Map')
                          .click());
            assertWalk(await drawnMap(page), `phone ${label}`);
            await page.screenshot({path: path.join(artefacts, engine, `map-phone-${label}.png`)});
            const before = transformOf((await drawnMap(page)).transform);
            const box = await page.$eval('#map-drawing', (e) => e.getBoundingClientRect().toJSON());
            const client = await page.createCDPSession();
            const x = box.left + box.width / 2;
            const y = box.top + box.height / 2;
            const touch = (type, spread) => client.send('Input.dispatchTouchEvent', {
              type,
              touchPoints:
                  type === 'touchEnd' ? [] : [{x: x - spread, y, id: 1}, {x: x + spread, y, id: 2}],
            });
            await touch('touchStart', 20);
            for (const spread of [30, 40, 50, 60]) await touch('touchMove', spread);
            await touch('touchEnd', 0);
            const after = transformOf((await drawnMap(page)).transform);
            assert.ok(
                after.scale / before.scale > 2, `${label}: ${before.scale} to ${after.scale}`);
            await page.evaluate(() => document.querySelector('[data-map="close"]').click());
            assert.equal(await page.$eval('#map', (map) => getComputedStyle(map).display), 'none');
            assert.deepEqual(page.problems, [], label);
            await page.close();
          }
        });

    test('no key is alone on a row of the key row, 320 to 1366 wide', async () => {
      const page = await openPhone(browser, site.url, {width: 390, height: 844});
      for (let width = 320; width <= 1366; width += 2) {
        for (const height of [Math.round(width * 0.55), Math.round(width * 1.8)]) {
          await page.setViewport({width, height, ...kPhone});
          const rows = await page.evaluate(() => {
            const tops = new Map();
            for (const key of document.querySelectorAll('#keys button')) {
              const top = Math.round(key.getBoundingClientRect().top);
              tops.set(top, (tops.get(top) ?? 0) + 1);
            }
            return [...tops.values()];
          });
          assert.ok(rows.every((count) => count > 1), `${width}x${height}: ${rows.join(',')}`);
        }
      }
      await page.close();
    });

    test('the turning hint is shown on a touch screen held upright only', async () => {
      const phone = await openPhone(browser, site.url, {width: 360, height: 640});
      assert.equal(await phone.$eval('#hint', (hint) => hint.hidden), false);
      await phone.close();
      const narrow = await openPage(browser, site.url, {width: 360, height: 640});
      assert.equal(await narrow.$eval('#hint', (hint) => hint.hidden), true);
      await narrow.close();
    });
  });

// Firefox as on a touch screen: a pointer that media queries call coarse.
function launchCoarseFirefox() {
  return require('puppeteer-core').launch({
    browser: 'firefox',
    executablePath: process.env.MARROWEN_FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
    networkEnabled: false,
    extraPrefsFirefox: {
      'ui.primaryPointerCapabilities': 1,
      'app.update.enabled': false,
      'browser.safebrowsing.downloads.remote.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  });
}

async function openPhone(browser, url, viewport) {
  return openPage(browser, url, {...viewport, ...kPhone});
}

// Whether the focused field's outline is inside every box that clips it.
function ringWhole(page) {
  return page.evaluate(() => {
    const field = document.activeElement;
    const style = getComputedStyle(field);
    const reach = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
    const box = field.getBoundingClientRect();
    const ring = {
      left: box.left - reach,
      right: box.right + reach,
      top: box.top - reach,
      bottom: box.bottom + reach
    };
    for (let e = field.parentElement; e !== null; e = e.parentElement) {
      const clip = getComputedStyle(e);
      if (clip.overflowX === 'visible' && clip.overflowY === 'visible') continue;
      const r = e.getBoundingClientRect();
      // The inside of its border, where what it holds is drawn.
      const inner = {
        left: r.left + e.clientLeft,
        top: r.top + e.clientTop,
        right: r.left + e.clientLeft + e.clientWidth,
        bottom: r.top + e.clientTop + e.clientHeight
      };
      if (ring.left < inner.left - 0.01 || ring.right > inner.right + 0.01 ||
          ring.top < inner.top - 0.01 || ring.bottom > inner.bottom + 0.01)
        return false;
    }
    return true;
  });
}
