// The browser build end to end, in headless Chromium and Firefox: whole games typed into the
// page and compared row by row with the plain output of the native program for the same seed and
// lines, the colours and the blink, the high scores kept across a reload and across two tabs, a
// page without storage, the install as an app, play with the server stopped, a new release taking
// over, and the figures (load time, transfer size, answer time, the pause).
//
//   node --test tests/web/          (MARROWEN_SITE: the built site, default build-web/web;
//                                    MARROWEN_NATIVE: the native program, default build/marrowen;
//                                    MARROWEN_ARTEFACTS: where the screenshots and figures go,
//                                    a folder for each engine;
//                                    MARROWEN_ENGINES: chromium,firefox or one of them)
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {
  cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {matchScreen, nativeRows, screenRows as screen} from './game_rows.mjs';
import {closeSites, engines, launchBrowser, serveSite} from './site.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const siteDir = path.resolve(process.env.MARROWEN_SITE ?? path.join(root, 'build-web/web'));
const artefacts =
    path.resolve(process.env.MARROWEN_ARTEFACTS ?? path.join(root, 'build-web/browser-test'));

// What a first visit may download, gzip-compressed, the map's drawing included.
const kFirstVisitBytes = 300 * 1000;

// A game with a fight that is won ("Got him!" blinks), a lower-case line (CAPS LOCK blinks), the
// information commands and the end screens; the last three lines answer the end's RETURNs.
const kGame = ['', 'Ann', 'Y', 'GET', 'N', 'KILL 9', 'SC', 'HELP', 'n', 'QUIT', 'L', '', '', ''];

// xterm.js palette numbers of the colours the game sets (its colour n as SGR, see ansi_stream).
const kPalette = {
  white: 15,
  yellow: 11,
  cyan: 6,
  lightBlue: 12
};

// The colour number and blink of every cell of the first screen row that holds `text`.
async function cellsOf(page, text) {
  return page.evaluate((wanted) => {
    const buffer = window.marrowen.term.buffer.active;
    for (let y = 0; y < buffer.length; ++y) {
      const line = buffer.getLine(y);
      const at = line.translateToString(true).indexOf(wanted);
      if (at < 0) continue;
      const cells = [];
      for (let x = at; x < at + wanted.length; ++x) {
        const cell = line.getCell(x);
        cells.push({colour: cell.isFgPalette() ? cell.getFgColor() : -1, blink: cell.isBlink()});
      }
      return cells;
    }
    return null;
  }, text);
}

async function idleCount(page) {
  return page.evaluate(() => window.marrowen.idleCount);
}

// Keys that edit a line before it is sent, as the plain program gets the line they leave: a
// slip taken back with Backspace, and a wrong start cleared with a lone Escape.
const kEdits = {
  SC: async (page) => {
    await page.keyboard.type('SX');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('C');
  },
  HELP: async (page) => {
    await page.keyboard.type('QUIT');
    await page.keyboard.press('Escape');
    await new Promise((resolve) => setTimeout(resolve, 150));
    await page.keyboard.type('HELP');
  },
};

// Types one line and waits until the game has drawn its answer and waits again (or has ended).
async function typeLine(page, line, edits = {}) {
  const before = await idleCount(page);
  if (edits[line] !== undefined) {
    await edits[line](page);
  } else {
    await page.keyboard.type(line);
  }
  await page.keyboard.press('Enter');
  await page.waitForFunction((count) => window.marrowen.idleCount > count, {polling: 20}, before);
}

// `prepare(page)`, if given, runs before the page is loaded.
async function openGame(browser, url, search, prepare = async () => {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await prepare(page);
  await page.goto(`${url}?${search}`);
  await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
  page.problems = problems;
  return page;
}

// Once the service worker keeps the page's files (it has installed and is active).
async function workerReady(page) {
  await page.waitForFunction(() => window.marrowen.worker !== null);
  await page.evaluate(() => window.marrowen.worker.then(() => navigator.serviceWorker.ready));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The name in the built site `dir` of the file `stem`.EXT, named by its content.
function siteFile(dir, stem, extension) {
  const pattern = new RegExp(`^${stem}\\.[0-9a-f]{16}\\${extension}$`);
  const found = readdirSync(dir).filter((name) => pattern.test(name));
  assert.equal(found.length, 1, `${stem}${extension} in ${dir}: ${found.join(' ')}`);
  return found[0];
}

const sha256 = (text) => createHash('sha256').update(text).digest('hex');

// Another release of the built site in `dir`, as the build would make it: its page script says
// "next" and has the name its content gives it, its page's title is "Marrowen next", and its
// worker names another release with their digests. Returns the new script's name.
function makeNextRelease(dir) {
  cpSync(siteDir, dir, {recursive: true});
  const stale = (file) => {
    for (const copy of [file, `${file}.gz`, `${file}.br`]) {
      rmSync(path.join(dir, copy), {force: true});
    }
  };
  const oldScript = siteFile(dir, 'marrowen-page', '.js');
  const script =
      `${readFileSync(path.join(dir, oldScript), 'utf8')}\nwindow.marrowenRelease = 'next';\n`;
  const newScript = oldScript.replace(/[0-9a-f]{16}/, sha256(script).slice(0, 16));
  stale(oldScript);
  writeFileSync(path.join(dir, newScript), script);
  const page = readFileSync(path.join(dir, 'index.html'), 'utf8').replace(oldScript, newScript)
      .replace('<title>Marrowen</title>', '<title>Marrowen next</title>');
  stale('index.html');
  writeFileSync(path.join(dir, 'index.html'), page);
  const worker = readFileSync(path.join(dir, 'service-worker.js'), 'utf8')
      .replace(new RegExp(`${oldScript.replaceAll('.', '\\.')}=[0-9a-f]+`),
               `${newScript}=${sha256(script)}`)
      .replace(/index\.html=[0-9a-f]+/, `index.html=${sha256(page)}`)
      .replace(/const kRelease = '([^']+)'/, 'const kRelease = \'$1-next\'');
  stale('service-worker.js');
  writeFileSync(path.join(dir, 'service-worker.js'), worker);
  return newScript;
}

// Plays a game with a won fight (so that it enters the table) to the table screen.
async function playToTable(page, name) {
  for (const line of ['', name, 'Y', 'GET', 'N', 'KILL 9', 'QUIT', 'L', '']) {
    await typeLine(page, line);
  }
}

function tableNames(rows) {
  return rows.map((row) => /^ \d+ \. (.*)$/.exec(row))
      .filter((match) => match !== null)
      .map((match) => match[1].slice(0, 38).trim());
}

for (const engine of engines) describe(`the game in ${engine}`, () => {
  let site;
  let browser;
  const figures = {};
  const engineArtefacts = path.join(artefacts, engine);

  before(async () => {
    mkdirSync(engineArtefacts, {recursive: true});
    site = await serveSite(siteDir);
    browser = await launchBrowser({engine});
  });

  after(async () => {
    writeFileSync(
        path.join(engineArtefacts, 'figures.json'), `${JSON.stringify(figures, null, 2)}\n`);
    console.log(`figures in ${engine}:`, JSON.stringify(figures));
    await browser?.close();
    await closeSites();
  });

  test('plays the same game as the plain program, row by row, in its colours', async () => {
    const native = nativeRows(1, kGame);
    const page = await openGame(browser, site.url, 'seed=1&nopause');
    // The keys go to the terminal from the start, and again after a tap on it (which opens the
    // keyboard of a phone).
    const focused = () => document.activeElement === window.marrowen.term.textarea;
    assert.ok(await page.evaluate(focused));
    await page.evaluate(() => document.activeElement.blur());
    await page.click('#terminal');
    assert.ok(await page.evaluate(focused));
    let at = matchScreen(await screen(page), native, 0, 'the title screen');
    for (const [i, line] of kGame.entries()) {
      await typeLine(page, line, kEdits);
      let rows = await screen(page);
      // The game's last RETURN leaves the cursor on a row of its own.
      if (i === kGame.length - 1 && rows.at(-1) === '') rows = rows.slice(0, -1);
      at = matchScreen(rows, native, at, `after line ${i + 1} "${line}"`);
      if (line === 'Y') {
        assert.ok(
            (await cellsOf(page, 'Merlin is here.')).every((c) => c.colour === kPalette.white));
      } else if (line === 'N') {
        assert.ok((await cellsOf(page, 'an elf')).every((c) => c.colour === kPalette.yellow));
      } else if (line === 'KILL 9') {
        const gotHim = await cellsOf(page, 'Got him!');
        assert.ok(gotHim.every((c) => c.colour === kPalette.cyan && c.blink), 'Got him! blinks');
        // The blinking cells are covered in one half of the period and shown in the other.
        const hidden = await page.waitForFunction(() => window.marrowen.blinker.hiddenCells > 0);
        assert.ok(await hidden.jsonValue());
        await page.screenshot({path: path.join(engineArtefacts, 'fight.png')});
        await page.waitForFunction(() => window.marrowen.blinker.hiddenCells === 0);
      } else if (line === 'n') {
        const caps = await cellsOf(page, 'CAPS LOCK');
        assert.ok(
            caps.every((c) => c.colour === kPalette.lightBlue && c.blink), 'CAPS LOCK blinks');
      }
    }
    assert.equal(at, native.length - 1, 'the page ends where the native output ends');
    // A screen reader reads the terminal's rows.
    const spoken = await page.evaluate(
        () => [...document.querySelectorAll('#spoken > div')].map((entry) => entry.innerText));
    assert.ok(spoken.at(-1).includes('Press [RETURN] to finish'), spoken.join('|'));
    assert.ok(spoken.some((entry) => /^You require/.test(entry)), spoken.join('|'));
    assert.ok(spoken.some((entry) => /^ 1 \. Ann .* 1 +5$/m.test(entry)), spoken.join('|'));
    assert.equal(await page.evaluate(() => window.marrowen.exitStatus), 0);
    await page.screenshot({path: path.join(engineArtefacts, 'closing.png')});
    figures.answerMedianMs = median(await page.evaluate(() => window.marrowen.answerMs));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('takes its options from the address', async () => {
    const plain = await openGame(browser, site.url, 'seed=1&nopause&color=never');
    await typeLine(plain, '');
    const cells = await plain.evaluate(() => {
      const buffer = window.marrowen.term.buffer.active;
      const line = buffer.getLine(buffer.baseY + 3);
      return [...Array(20).keys()].map((x) => line.getCell(x).isFgDefault());
    });
    assert.ok(cells.every((isDefault) => isDefault), 'no colour with color=never');
    await plain.close();

    const wrong = await openGame(browser, site.url, 'seed=eleven');
    assert.equal(await wrong.evaluate(() => window.marrowen.exitStatus), 2);
    const rows = await screen(wrong);
    assert.ok(
        rows.some((row) => row.includes('invalid value for --seed: \'eleven\'')), rows.join('\n'));
    await wrong.close();
  });

  test('Up and Down bring back the lines typed before, as in a terminal', async () => {
    const page = await openGame(browser, site.url, 'seed=1&nopause');
    for (const line of ['', 'Ann', 'Y', 'GET']) await typeLine(page, line);
    // Each key's line on the prompt's row.
    const recalled = (line) => page.waitForFunction((wanted) => {
      const buffer = window.marrowen.term.buffer.active;
      const row = buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd();
      return row.endsWith(`P>${wanted}`);
    }, {polling: 20, timeout: 5000}, line);
    for (const [key, line] of [['ArrowUp', 'GET'], ['ArrowUp', 'Y'], ['ArrowDown', 'GET'],
                               ['ArrowDown', ''], ['ArrowUp', 'GET']]) {
      await page.keyboard.press(key);
      await recalled(line);
    }
    // The recalled line goes to the game as if typed.
    await typeLine(page, '');
    matchScreen(await screen(page), nativeRows(1, ['', 'Ann', 'Y', 'GET', 'GET']), 0,
                'after a recalled GET');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a reload shows the earlier game in the table', async () => {
    const page = await openGame(browser, site.url, 'seed=1&nopause');
    await playToTable(page, 'Bob');
    const names = tableNames(await screen(page));
    assert.ok(names.some((name) => name.startsWith('Ann')), names.join('|'));
    assert.ok(names.some((name) => name.startsWith('Bob')), names.join('|'));
    await page.close();
  });

  test('two tabs that end their games at once keep both results', async () => {
    const pages = [];
    for (const name of ['Cyd', 'Dee']) {
      const page = await openGame(browser, site.url, 'seed=1&nopause');
      for (const line of ['', name, 'Y', 'GET', 'N', 'KILL 9', 'QUIT', 'L']) {
        await typeLine(page, line);
      }
      pages.push(page);
    }
    // Both read the table when they started; each must read it again under the lock. The
    // RETURNs go in as the widget's input: a tab in the background gets no key events.
    const counts = await Promise.all(pages.map((page) => idleCount(page)));
    await Promise.all(pages.map((page) => page.evaluate(() => window.marrowen.term.input('\r'))));
    await Promise.all(pages.map(
        (page, i) => page.waitForFunction(
            (count) => window.marrowen.idleCount > count, {polling: 20}, counts[i])));
    const check = await openGame(browser, site.url, 'seed=1&nopause');
    await playToTable(check, 'Eve');
    const names = tableNames(await screen(check));
    for (const name of ['Ann', 'Bob', 'Cyd', 'Dee', 'Eve']) {
      assert.ok(names.some((entry) => entry.startsWith(name)), `${name} in ${names.join('|')}`);
    }
    for (const page of [...pages, check]) await page.close();
  });

  test('a page without storage plays and says the result was not saved', async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', {value: undefined});
    });
    await page.goto(`${site.url}?seed=1&nopause`);
    await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
    await playToTable(page, 'Fay');
    const rows = await screen(page);
    assert.ok(tableNames(rows).some((name) => name.startsWith('Fay')));
    assert.ok(
        rows.some((row) => row.startsWith('The high scores could not be saved: ')),
        rows.join('\n'));
    await page.close();
  });

  test('can be installed as an app', async () => {
    const page = await openGame(browser, site.url, 'seed=1&nopause');
    // The manifest's icons are pictures of the sizes it gives, and it opens the game's address.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const data = await (await fetch(link.href)).json();
      const size = (icon) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => resolve(null);
        image.src = new URL(icon.src, link.href).href;
      });
      return {
        start: new URL(data.start_url, link.href).href,
        icons: await Promise.all(data.icons.map(
            async (icon) => ({declared: icon.sizes, drawn: await size(icon), purpose: icon.purpose}))),
      };
    });
    assert.equal(manifest.start, site.url);
    for (const icon of manifest.icons) assert.equal(icon.drawn, icon.declared);
    assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'));
    // Whether the browser would offer to install the page: only Chromium says so, through its
    // DevTools protocol (Firefox installs no pages).
    if (engine === 'chromium') {
      await workerReady(page);
      const devTools = await page.createCDPSession();
      const {installabilityErrors} = await devTools.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    }
    await page.close();
  });

  test('after one visit it loads and plays without the network, and keeps the results', async () => {
    // A server of its own, stopped once the page has loaded: no answer at all from then on.
    const own = await serveSite(siteDir);
    const page = await openGame(browser, own.url, 'seed=1&nopause');
    await workerReady(page);
    await own.close();
    for (const name of ['Gus', 'Hal']) {
      await page.reload();
      await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
      await playToTable(page, name);
    }
    const rows = await screen(page);
    const names = tableNames(rows);
    assert.ok(['Gus', 'Hal'].every((name) => names.some((entry) => entry.startsWith(name))),
              names.join('|'));
    assert.ok(!rows.some((row) => row.startsWith('The high scores could not be saved')),
              rows.join('\n'));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a new release installs while the pages of the old one play on, and never mixes with it',
       async (t) => {
    const next = mkdtempSync(path.join(tmpdir(), 'marrowen-next-'));
    const torn = mkdtempSync(path.join(tmpdir(), 'marrowen-torn-'));
    t.after(() => {
      rmSync(next, {recursive: true, force: true});
      rmSync(torn, {recursive: true, force: true});
    });
    const firstScript = siteFile(siteDir, 'marrowen-page', '.js');
    const nextScript = makeNextRelease(next);
    // A server caught halfway between the two releases: with the next release's worker and files
    // but still the first one's page.
    cpSync(next, torn, {recursive: true});
    for (const file of ['index.html', 'index.html.gz', 'index.html.br']) {
      cpSync(path.join(siteDir, file), path.join(torn, file));
    }

    const own = await serveSite(siteDir);
    const page = await openGame(browser, own.url, 'seed=1&nopause');
    await workerReady(page);
    // A second window of the first release, still loading as far as the workers can tell: it
    // asks for its page lock only at finishLoading().
    const other = await openGame(browser, own.url, 'seed=1&nopause', (tab) =>
      tab.evaluateOnNewDocument(() => {
        const request = LockManager.prototype.request;
        const held = [];
        LockManager.prototype.request = function(name, ...rest) {
          if (!String(name).startsWith('marrowen-page ')) return request.call(this, name, ...rest);
          return new Promise((resolve, reject) => {
            held.push(() => request.call(this, name, ...rest).then(resolve, reject));
          });
        };
        window.finishLoading = () => {
          for (const ask of held.splice(0)) ask();
        };
      }));
    const release = (tab = page) => tab.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return {
        title: document.title,
        script: window.marrowenRelease ?? 'first',
        caches: (await caches.keys()).filter((name) => name.startsWith('marrowen-')).sort(),
        waiting: registration.waiting !== null,
      };
    });
    const reload = async () => {
      await page.reload();
      await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
      return release();
    };
    const waitFor = async (wanted) => {
      for (let i = 0; i < 100 && !wanted(await release()); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return release();
    };
    // The check for a new release that a load makes, made at once here (a browser may put it
    // off), to its end: the new worker has kept its files or given up.
    const checkForRelease = async () => {
      await page.evaluate(() => navigator.serviceWorker.getRegistration()
          .then((registration) => registration.update()).catch(() => {}));
      const installing = () => page.evaluate(() => navigator.serviceWorker.getRegistration()
          .then((registration) => registration.installing !== null));
      for (let i = 0; i < 100 && (await installing()); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    };
    const first = await release();
    assert.equal(first.caches.length, 1, first.caches.join('|'));
    const [firstCache] = first.caches;

    // The torn release's worker finds a page that is not its own, keeps nothing and leaves the
    // first release in charge.
    own.setRoot(torn);
    assert.deepEqual(await reload(), first);
    await checkForRelease();
    assert.deepEqual(await release(), first);

    // The next release: its worker keeps its files beside the first release's, and waits while
    // a page that the first one answered is still loading; the first release answers meanwhile.
    own.setRoot(next);
    await checkForRelease();
    const waiting = await release();
    assert.ok(waiting.waiting, 'the next release waits');
    const nextCache = waiting.caches.find((name) => name !== firstCache);
    assert.ok(nextCache, waiting.caches.join('|'));
    assert.deepEqual(await reload(), {...first, caches: [firstCache, nextCache].sort(),
                                      waiting: true});

    // Once that page holds its lock the next release takes over. The windows of the first
    // release play on and still get its files, which the server no longer has; from the next
    // load on the page and its files are the next release's.
    await other.evaluate(() => window.finishLoading());
    assert.equal((await waitFor((state) => !state.waiting)).waiting, false);
    await typeLine(page, '');
    const kept = await page.evaluate(async (script) => {
      const response = await fetch(script);
      return response.ok ? response.text() : String(response.status);
    }, firstScript);
    assert.equal(kept, readFileSync(path.join(siteDir, firstScript), 'utf8'));
    const later = await reload();
    assert.deepEqual([later.title, later.script], ['Marrowen next', 'next']);

    // The first release's files stay while a window of it is open, and go once it is closed.
    assert.deepEqual(later.caches, [firstCache, nextCache].sort());
    await typeLine(other, '');
    assert.equal((await release(other)).script, 'first');
    await other.close();
    await reload();
    assert.deepEqual((await waitFor((state) => state.caches.length === 1)).caches, [nextCache]);
    assert.deepEqual(own.requests.filter((r) => r.status !== 200), []);
    assert.deepEqual([...page.problems, ...other.problems], []);
    await page.close();
    await own.close();
  });

  test('loads quickly and small, and stays responsive during the pause', async () => {
    // Transfer size of a first visit: everything the server sends, the page's files and what the
    // service worker keeps, each file once. A server of its own, so that nothing is in any cache
    // yet; it sends no validators, so that a file asked for twice would come twice. The figure
    // as the browser took it (compressed as it accepts) and as gzip would send it.
    const fresh = await serveSite(siteDir);
    const page = await browser.newPage();
    await page.goto(`${fresh.url}?seed=1&nopause`);
    await page.waitForFunction(() => window.marrowen && window.marrowen.idleCount > 0);
    await workerReady(page);
    const answers = fresh.requests.filter((r) => r.status === 200);
    const paths = answers.map((r) => (r.path === '/' ? '/index.html' : r.path));
    assert.deepEqual(paths.filter((file, i) => paths.indexOf(file) !== i), [], 'fetched twice');
    const gzipped = (file) => {
      const name = path.join(siteDir, file);
      return readFileSync(existsSync(`${name}.gz`) ? `${name}.gz` : name).length;
    };
    figures.transferBytes = answers.reduce((sum, r) => sum + r.bytes, 0);
    figures.transferEncodings = [...new Set(answers.map((r) => r.encoding ?? 'none'))].sort();
    figures.transferGzipBytes = paths.reduce((sum, file) => sum + gzipped(file), 0);
    figures.transferFiles = paths.length;
    assert.ok(figures.transferGzipBytes <= kFirstVisitBytes, `${figures.transferGzipBytes} bytes`);
    assert.ok(figures.transferBytes <= figures.transferGzipBytes, `${figures.transferBytes} bytes`);

    // Load to the first screen from the worker's cache, and where the time goes (the marks the
    // page sets: the font there, the terminal open, the game compiled).
    const loads = [];
    const marks = {};
    for (let i = 0; i < 7; ++i) {
      await page.reload();
      await page.waitForFunction(() => window.marrowen && window.marrowen.firstScreenMs !== null);
      loads.push(await page.evaluate(() => window.marrowen.firstScreenMs));
      const times = await page.evaluate(() => performance.getEntriesByType('mark')
          .map((mark) => [mark.name.replace(/^marrowen:/, ''), mark.startTime]));
      for (const [name, time] of times) (marks[name] ??= []).push(time);
    }
    figures.warmLoadMedianMs = median(loads);
    figures.warmLoadMarksMs = Object.fromEntries(
        Object.entries(marks).map(([name, times]) => [name, Math.round(median(times))]));
    await page.close();
    await fresh.close();

    // The pause after a theft: animation frames keep coming while the game waits 1.7 s.
    const lines =
        readFileSync(path.join(root, 'tests/golden/thefts_spells.in'), 'utf8').split('\n').slice(1);
    const game = await openGame(browser, site.url, 'seed=38');
    for (const line of lines.slice(0, 41)) await typeLine(game, line);
    await game.evaluate(() => {
      const gaps = (window.frameGaps = []);
      let last = performance.now();
      const frame = (now) => {
        gaps.push(now - last);
        last = now;
        if (gaps.length < 2000) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    // The main thread's busy time is a figure of Chromium's DevTools protocol only.
    const busy = async () => (engine === 'chromium' ? (await game.metrics()).TaskDuration : 0);
    const busyBefore = await busy();
    const started = Date.now();
    await typeLine(game, lines[41]);
    figures.pausedAnswerMs = Date.now() - started;
    // The main thread's work meanwhile: the game's answer, the frames and the blink.
    if (engine === 'chromium') {
      figures.busyDuringPauseMs = Math.round(((await busy()) - busyBefore) * 1000);
    }
    const gaps = await game.evaluate(() => window.frameGaps);
    figures.framesDuringPause = gaps.length;
    figures.longestFrameGapMs = Math.max(...gaps);
    assert.ok(figures.pausedAnswerMs >= 1700, 'the theft pauses');
    assert.ok(figures.longestFrameGapMs < 100, `a frame gap of ${figures.longestFrameGapMs} ms`);
    await game.close();
  });
});
