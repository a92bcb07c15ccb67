// The page on phones and tablets, in Chromium's mobile emulation (touch, device scale 3): the
// 80x25 screen inside what the player sees at each size, also with the on-screen keyboard open;
// a whole game typed through the text field and the row of keys against the plain output of the
// native program; a phone keyboard's compositions and corrections; the screen reader's log; and
// the accessibility checks on the phone's layout and the desktop's.
//
//   node --test tests/web/phone_test.mjs   (the browser test's MARROWEN_SITE, MARROWEN_NATIVE
//                                           and MARROWEN_ARTEFACTS; screenshots go to the last)
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {keysForEdit} from '../../web/touch-screen.js';
import {matchScreen, nativeRows, screenRows} from './game_rows.mjs';
import {closeSites, launchBrowser, serveSite} from './site.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const siteDir = path.resolve(process.env.MARROWEN_SITE ?? path.join(root, 'build-web/web'));
const artefacts =
    path.resolve(process.env.MARROWEN_ARTEFACTS ?? path.join(root, 'build-web/browser-test'));
// The checker is given to the page by the test; the site never holds it.
const axeSource = readFileSync(
    createRequire(path.join(root, 'web/package.json')).resolve('axe-core/axe.min.js'), 'utf8');

const kPhone = {isMobile: true, hasTouch: true, deviceScaleFactor: 3};

// The sizes a player holds (CSS px); the short ones are the tall ones with the keyboard open.
const kViewports = [
  {width: 320, height: 568},
  {width: 360, height: 640},
  {width: 390, height: 844},
  {width: 390, height: 400},
  {width: 844, height: 390},
  {width: 844, height: 200},
  {width: 568, height: 320},
  {width: 820, height: 1180},
];

async function openPhone(browser, viewport, search = 'seed=1&nopause') {
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.setViewport({...viewport, ...kPhone});
  await page.goto(`${siteUrl}?${search}`);
  await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
  return page;
}

// The screen's box, the prompt's row and the page's width, in CSS px of the visual viewport.
function layout(page) {
  return page.evaluate(() => {
    const view = window.visualViewport;
    const inView = (box) => ({
      left: Math.round(box.left - view.offsetLeft),
      right: Math.round(box.right - view.offsetLeft),
      top: Math.round(box.top - view.offsetTop),
      bottom: Math.round(box.bottom - view.offsetTop),
    });
    const term = window.marrowen.term;
    const rows = document.querySelectorAll('.xterm-rows > div');
    return {
      screen: inView(document.querySelector('.xterm-screen').getBoundingClientRect()),
      prompt: inView(rows[term.buffer.active.cursorY].getBoundingClientRect()),
      keys: inView(document.getElementById('touch').getBoundingClientRect()),
      font: term.options.fontSize,
      view: {width: view.width, height: view.height},
      pageWidth: document.documentElement.scrollWidth,
      hint: !document.getElementById('hint').hidden,
    };
  });
}

function assertInView(box, view, label) {
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= view.width && box.bottom <= view.height,
            `${label}: ${JSON.stringify(box)} is not inside ${view.width}x${view.height}`);
}

// Resolves once the game has answered (drawn its next prompt) after `count` prompts.
function answered(page, count) {
  return page.waitForFunction((n) => window.marrowen.idleCount > n, {polling: 20}, count);
}

function idleCount(page) {
  return page.evaluate(() => window.marrowen.idleCount);
}

function tapKey(page, label) {
  return page.evaluate((text) => {
    const key = [...document.querySelectorAll('#keys button')].find((b) => b.textContent === text);
    if (key === undefined) throw new Error(`no key ${text}`);
    key.click();
  }, label);
}

// The text the game's line editor shows after the prompt on the cursor's row.
async function shownLine(page) {
  const rows = await screenRows(page);
  return rows.at(-1).replace(/^.*?P>/, '');
}

let siteUrl;

describe('the page on a touch screen', () => {
  let site;
  let browser;
  const figures = [];

  before(async () => {
    mkdirSync(artefacts, {recursive: true});
    site = await serveSite(siteDir);
    siteUrl = site.url;
    browser = await launchBrowser();
  });

  after(async () => {
    if (figures.length > 0) {
      writeFileSync(path.join(artefacts, 'phone-figures.json'),
                    `${JSON.stringify(figures, null, 2)}\n`);
      console.log('phone layouts:', JSON.stringify(figures));
    }
    await browser?.close();
    await closeSites();
  });

  test('a field edit becomes the keys that change the line to it', () => {
    const cases = [
      {sent: '', wanted: 'GET', keys: 'GET'},
      {sent: 'GE', wanted: 'GET', keys: 'T'},
      {sent: 'GET', wanted: '', keys: '\x7f\x7f\x7f'},
      {sent: 'GRT LAMP', wanted: 'GET LAMP', keys: '\x7f'.repeat(7) + 'ET LAMP'},  // in the middle
      {sent: 'KILL', wanted: 'KILL', keys: ''},
      {sent: 'A\u{1F600}', wanted: 'A', keys: '\x7f'},  // one character of two UTF-16 units
      {sent: 'X'.repeat(255), wanted: 'X'.repeat(260), keys: ''},  // past what the game keeps
      {sent: 'X'.repeat(260), wanted: 'X'.repeat(254), keys: '\x7f'},
    ];
    for (const {sent, wanted, keys} of cases) {
      assert.equal(keysForEdit(sent, wanted), keys, `${JSON.stringify(sent)} to ${wanted}`);
    }
  });

  test('the whole screen is in view at every size, in the largest font that fits', async () => {
    for (const viewport of kViewports) {
      const label = `${viewport.width}x${viewport.height}`;
      const page = await openPhone(browser, viewport);
      await page.focus('#command');
      await page.keyboard.type('LOO');
      const seen = await layout(page);
      await page.screenshot({path: path.join(artefacts, `phone-${label}.png`)});
      figures.push({viewport: label, ...seen});
      // The page is as wide as the phone: the browser had no reason to widen and scale it.
      assert.equal(seen.pageWidth, viewport.width, label);
      assertInView(seen.screen, seen.view, label);
      assertInView(seen.prompt, seen.view, `${label} prompt`);
      assertInView(seen.keys, seen.view, `${label} field and keys`);
      assert.ok((await screenRows(page)).at(-1).endsWith('Press RETURNLOO'), label);
      // Held upright (the keyboard closed) the width binds, and the screen takes nearly all of it.
      if (viewport.height > 1.4 * viewport.width) {
        const width = seen.screen.right - seen.screen.left;
        assert.ok(width >= 0.93 * viewport.width, `${label}: ${width} px wide at ${seen.font} px`);
      }
      // Turning the phone helps only one held upright.
      assert.equal(seen.hint, seen.font < 8 && viewport.width < viewport.height, label);
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  });

  test('the keyboard opening keeps the screen and the prompt in view; a pinch zooms', async () => {
    for (const [open, typing] of [[{width: 390, height: 844}, {width: 390, height: 400}],
                                  [{width: 844, height: 390}, {width: 844, height: 200}]]) {
      const label = `${open.width}x${open.height} to ${typing.height}`;
      const page = await openPhone(browser, open);
      const openFont = (await layout(page)).font;
      const refitted = (font, smaller) => page.waitForFunction(
          (size, less) => less === window.marrowen.term.options.fontSize < size, {}, font, smaller);
      await page.tap('#terminal');
      assert.ok(await page.evaluate(() => document.activeElement.id === 'command'), label);
      await page.keyboard.type('LOO');
      await page.setViewport({...typing, ...kPhone});
      await refitted(openFont, true);
      const seen = await layout(page);
      assertInView(seen.screen, seen.view, label);
      assertInView(seen.prompt, seen.view, `${label} prompt`);
      await page.setViewport({...open, ...kPhone});
      await refitted(openFont, false);
      const back = await layout(page);
      assert.equal(back.font, openFont, label);
      // A pinch (the page's scale) enlarges what is seen, and leaves the layout and its font
      // alone.
      const client = await page.createCDPSession();
      await client.send('Emulation.setPageScaleFactor', {pageScaleFactor: 2.5});
      await page.waitForFunction(() => window.visualViewport.scale > 1.5);
      const zoomed = await page.evaluate(() => ({
        font: window.marrowen.term.options.fontSize,
        width: document.documentElement.scrollWidth,
      }));
      assert.deepEqual(zoomed, {font: back.font, width: open.width}, label);
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  });

  test('a game typed in the field and the row of keys plays as the plain program', async () => {
    const lines = ['', 'Ann', 'Y', 'GET', 'N', 'KILL 9', 'SC', 'HELP', 'n', 'QUIT', 'L', '', '', ''];
    // How each line goes in: typed in the field (the default), or by the row's keys, with slips
    // taken back by the row's Backspace and Escape.
    const entry = {
      'GET': ['GET'],
      'N': ['N'],
      'SC': ['SC', 'GET', 'Back', 'Back', 'Back'],
      'HELP': ['S', 'Esc', 'HELP'],
      'L': ['L'],
    };
    const native = nativeRows(1, lines);
    const page = await openPhone(browser, {width: 390, height: 844});
    let at = matchScreen(await screenRows(page), native, 0, 'the title screen');
    for (const [i, line] of lines.entries()) {
      const count = await idleCount(page);
      if (entry[line] === undefined) {
        await page.type('#command', line);
        await page.keyboard.press('Enter');
      } else {
        for (const key of entry[line]) {
          await tapKey(page, key);
          // A lone Escape is told from a key's sequence by the pause after it.
          if (key === 'Esc') await new Promise((resolve) => setTimeout(resolve, 150));
        }
        await tapKey(page, 'Enter');
      }
      await answered(page, count);
      let rows = await screenRows(page);
      if (i === lines.length - 1 && rows.at(-1) === '') rows = rows.slice(0, -1);
      at = matchScreen(rows, native, at, `after line ${i + 1} "${line}"`);
      assert.equal(await page.$eval('#command', (field) => field.value), '', 'the field emptied');
    }
    assert.equal(at, native.length - 1, 'the page ends where the native output ends');
    assert.equal(await page.evaluate(() => window.marrowen.exitStatus), 0);
    // The closing screen's rows run to the 80th column.
    await page.screenshot({path: path.join(artefacts, 'phone-390x844-closing.png')});

    // The screen reader hears each answer once, without the line typed before it, and with the
    // prompt's figures at its end; the last RETURN ends the game with nothing more to say.
    const spoken = await page.evaluate(
        () => [...document.querySelectorAll('#spoken > div')].map((entry) => entry.innerText));
    assert.equal(spoken.length, lines.length, spoken.join('|'));
    assert.ok(spoken.every((said) => !/P>\S|name:Ann/.test(said)), spoken.join('|'));
    assert.equal(spoken[4], 'You pick up the AXE\n 100 H   0 P>');
    assert.match(spoken[5], /^You are in the hallway\n[^]*\n 100 H {3}0 P>$/);
    assert.ok(spoken.at(-1).includes('Press [RETURN] to finish'), spoken.at(-1));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a phone keyboard\'s compositions and corrections, and the row\'s keys, type the text once',
       async () => {
    const ime = (text, replace) => ['Input.imeSetComposition', {
      text, selectionStart: text.length, selectionEnd: text.length, ...replace}];
    const commit = (text) => ['Input.insertText', {text}];
    // As a phone keyboard sends them, and the line the game must hold after them.
    const sequences = [
      {name: 'composition updates', steps: [ime('G'), ime('GE'), ime('GET'), commit('GET')],
       line: 'GET'},
      {name: 'a word and a space, then the next word',
       steps: [ime('KILL'), commit('KILL'), commit(' '), ime('9'), commit('9')], line: 'KILL 9'},
      {name: 'a replaced word',
       steps: [commit('GRT'), ime('GET', {replacementStart: 0, replacementEnd: 3}),
               commit('GET')],
       line: 'GET'},
      {name: 'a deleted suggestion',
       steps: [ime('HEL'), ime('HELO'), ime(''), ime('HEL'), commit('HELP')], line: 'HELP'},
      {name: 'a correction inside the line', steps: [commit('SC AXE'),
       ime('SC', {replacementStart: 0, replacementEnd: 2}), commit('GET')], line: 'GET AXE'},
    ];
    const page = await openPhone(browser, {width: 390, height: 844});
    const client = await page.createCDPSession();
    for (const line of ['', 'Ann', 'Y']) {
      const count = await idleCount(page);
      await page.type('#command', line);
      await page.keyboard.press('Enter');
      await answered(page, count);
    }
    await page.focus('#command');
    // A line brought back by Up is the game's, not the field's: what is typed after it adds to
    // it, and Backspace goes on into it once the field is empty (from the row's key and from a
    // tablet's keyboard alike).
    // The game's own line editor shows what it holds.
    const holds = (text, label) => page.waitForFunction(
        (wanted) => {
          const buffer = window.marrowen.term.buffer.active;
          const row = buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true);
          return row.trimEnd() === ` 100 H   0 P>${wanted}`;
        },
        {polling: 20, timeout: 2000}, text)
        .catch(async () => assert.fail(`${label}: the game holds "${await shownLine(page)}"`));
    const field = () => page.$eval('#command', (element) => element.value);
    const recalls = [
      [() => tapKey(page, 'Up'), 'Y', ''],
      [() => client.send('Input.insertText', {text: 'ES'}), 'YES', 'ES'],
      [() => tapKey(page, 'Back'), 'YE', 'E'],
      [() => page.keyboard.press('Backspace'), 'Y', ''],
      [() => page.keyboard.press('Backspace'), '', ''],
      [() => page.keyboard.press('ArrowUp'), 'Ann', ''],  // the one before the recalled line
      [() => page.keyboard.press('ArrowDown'), 'Y', ''],
      [() => tapKey(page, 'Esc'), '', ''],
    ];
    for (const [i, [step, line, typed]] of recalls.entries()) {
      await step();
      await holds(line, `step ${i + 1}`);
      assert.equal(await field(), typed, `step ${i + 1}`);
    }
    for (const {name, steps, line} of sequences) {
      for (const [method, params] of steps) await client.send(method, params);
      await holds(line, name);
      assert.equal(await field(), line, name);
      await tapKey(page, 'Esc');
      await holds('', `${name}, then Escape`);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('no accessibility checker finding, on a phone or on a desktop', async () => {
    const layouts = [
      {name: 'phone', viewport: {width: 390, height: 844, ...kPhone}},
      {name: 'desktop', viewport: {width: 1024, height: 720}},
    ];
    for (const {name, viewport} of layouts) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.goto(`${siteUrl}?seed=1&nopause`);
      await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
      assert.equal(await page.$eval('#touch', (touch) => touch.hidden), name === 'desktop', name);
      await page.addScriptTag({content: axeSource});
      const violations = await page.evaluate(async () => {
        const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
        const result = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}});
        return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
      });
      assert.deepEqual(violations, [], name);
      await page.close();
    }
  });
});
