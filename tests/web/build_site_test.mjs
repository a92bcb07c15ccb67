// The site's build (web/build-site.mjs) on a small page of its own: every file but the page, the
// manifest, the worker and the licences named by its content, every reference to it rewritten
// (also from a file in a folder, and in CSS), a change in a file renaming each file that leads to
// it, the compressed copies, the worker's list, and the faults that stop the build.
//
//   node --test tests/web/build_site_test.mjs
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, describe, test} from 'node:test';
import {gunzipSync} from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const kNamed = /\.[0-9a-f]{16}\./;

const kPage = {
  'index.html': '<link rel="stylesheet" href="style.css"><link rel="manifest" ' +
      'href="manifest.webmanifest"><script type="module" src="./app.js"></script>',
  'app.js': 'import {b} from \'./lib/b.js\';\nfetch(\'game.wasm\');\n' +
      'navigator.serviceWorker.register(\'service-worker.js\');\n',
  'lib/b.js':
      'export const b = 1;\nconst picture = new URL(\'../icons/i.png\', import.meta.url);\n',
  'style.css': '@font-face { src: url(fonts/f.woff2) format("woff2"); }\n'.repeat(4),
  'manifest.webmanifest': '{"icons": [{"src": "icons/i.png"}]}',
  'icons/i.png': 'not really a picture',
  'icons/make-icons.py': 'print(\'the build leaves me out\')\n',
  'fonts/f.woff2': 'not really a font',
  'fonts/LICENSE': 'the font licence',
  'service-worker.js': 'const kRelease = \'@MARROWEN_RELEASE@\';\n' +
      'const kFiles = \'@MARROWEN_SITE_FILES@\';\n',
  'package.json': '{}',
};

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function listing(dir, prefix = '') {
  return readdirSync(dir, {withFileTypes: true})
      .flatMap(
          (entry) => (
              entry.isDirectory() ? listing(path.join(dir, entry.name), `${prefix}${entry.name}/`) :
                                    [prefix + entry.name]))
      .sort();
}

describe('the site build', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'marrowen-build-site-'));
  after(() => rmSync(work, {recursive: true, force: true}));

  // Builds `files` (and the extra file given with --add) into `out`: {status, stderr, names}.
  const build = (name, files, out = path.join(work, `${name}-site`)) => {
    const source = path.join(work, name);
    rmSync(source, {recursive: true, force: true});
    for (const [file, text] of Object.entries(files)) {
      mkdirSync(path.dirname(path.join(source, file)), {recursive: true});
      writeFileSync(path.join(source, file), text);
    }
    const extra = path.join(work, `${name}-game.wasm`);
    writeFileSync(extra, 'the game');
    const run = spawnSync(
        process.execPath,
        [
          path.join(root, 'web/build-site.mjs'), '--source', source, '--out', out, '--version',
          '9.9', '--add', `${extra}=game.wasm`
        ],
        {encoding: 'utf8'});
    return {
      status: run.status,
      stderr: run.stderr,
      out,
      names: run.status === 0 ? listing(out) : []
    };
  };
  const find = (names, stem) =>
      names.find((name) => name.startsWith(`${stem}.`) && kNamed.test(name));
  const read = (out, name) => readFileSync(path.join(out, name), 'utf8');

  test('names each file by its content and rewrites every reference to it', () => {
    const {status, stderr, out, names} = build('page', kPage);
    assert.equal(status, 0, stderr);
    const [app, b, style, font, icon, game] =
        ['app', 'lib/b', 'style', 'fonts/f', 'icons/i', 'game'].map((stem) => find(names, stem));
    for (const name of [app, b, style, font, icon, game]) {
      assert.ok(name, names.join(' '));
      assert.equal(
          name.match(/\.([0-9a-f]{16})\./)[1],
          sha256(readFileSync(path.join(out, name))).slice(0, 16));
    }
    // The page, the manifest, the worker and the licence keep their names; the build's own
    // files are not part of the site.
    for (const name
             of ['index.html', 'manifest.webmanifest', 'service-worker.js', 'fonts/LICENSE']) {
      assert.ok(names.includes(name), name);
    }
    assert.ok(!names.some((name) => /make-icons|package\.json/.test(name)), names.join(' '));
    const page = read(out, 'index.html');
    assert.ok(page.includes(`href="${style}"`) && page.includes(`src="./${app}"`), page);
    assert.ok(page.includes('href="manifest.webmanifest"'), page);
    assert.ok(read(out, app).includes(`from './${b}'`) && read(out, app).includes(`'${game}'`));
    assert.ok(read(out, app).includes('register(\'service-worker.js\')'));
    // Relative to the folder of the file that names it.
    assert.ok(read(out, b).includes(`'../${icon}'`), read(out, b));
    assert.ok(read(out, style).includes(`url(${font})`));
    assert.ok(read(out, 'manifest.webmanifest').includes(`"${icon}"`));
    // The compressed copies, where they are smaller than the file.
    assert.equal(
        gunzipSync(readFileSync(path.join(out, `${style}.gz`))).toString(), read(out, style));
    assert.ok(names.includes(`${style}.br`));
    assert.ok(!names.includes('manifest.webmanifest.gz'), 'a copy larger than its file');
    // The worker lists every file but itself and the licences, each with its SHA-256.
    const worker = read(out, 'service-worker.js');
    const listed = /kFiles = '([^']*)'/.exec(worker)[1].split(' ').map((entry) => entry.split('='));
    assert.deepEqual(
        listed.map(([name]) => name).sort(),
        [app, b, style, font, icon, game, 'index.html', 'manifest.webmanifest'].sort());
    for (const [name, digest] of listed)
      assert.equal(digest, sha256(readFileSync(path.join(out, name))));
    assert.match(/kRelease = '([^']*)'/.exec(worker)[1], /^9\.9-[0-9a-f]{12}$/);
  });

  test('a change renames every file that leads to it, and the earlier names are gone', () => {
    const out = path.join(work, 'again-site');
    const earlier = build('again', kPage, out);
    assert.equal(earlier.status, 0, earlier.stderr);
    const later = build('again', {...kPage, 'lib/b.js': `${kPage['lib/b.js']}// changed\n`}, out);
    assert.equal(later.status, 0, later.stderr);
    for (const stem of ['lib/b', 'app'])
      assert.notEqual(find(later.names, stem), find(earlier.names, stem));
    for (const stem of ['style', 'fonts/f', 'icons/i'])
      assert.equal(find(later.names, stem), find(earlier.names, stem));
    const gone = find(earlier.names, 'app');
    assert.ok(!later.names.some((name) => name.startsWith(gone)), later.names.join(' '));
    assert.notEqual(read(out, 'service-worker.js'), '');
  });

  test('stops at a file that nothing names, and at files that name each other', () => {
    const kFaults = [
      [{'icons/unused.png': 'nobody loads me'}, /refers to icons\/unused\.png/],
      [
        {'lib/b.js': 'import \'./c.js\';\n', 'lib/c.js': 'import \'./b.js\';\n'},
        /name each other: .*b\.js.*c\.js/
      ],
    ];
    for (const [change, message] of kFaults) {
      const {status, stderr} = build('fault', {...kPage, ...change});
      assert.equal(status, 1, stderr);
      assert.match(stderr, message);
    }
  });
});
