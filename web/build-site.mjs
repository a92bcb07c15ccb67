// Writes the browser build's static site: every file of the page from web/ and the built ones
// (the game's .js and .wasm, the terminal widget), each named by its content except the page
// itself (index.html), the app's manifest, the service worker and the licences, and every
// reference to a file rewritten to the name it gets. A release's files therefore cannot mix: a
// name stands for one content, and a page asks only for the names of its own release. Beside each
// file that compresses, the copies a server sends to browsers that accept them (NAME.gz, NAME.br).
// Last comes the service worker, from its template, with the release's name and the list of the
// files it keeps.
//
//   node web/build-site.mjs --out DIR --version V [--source WEB] [--add FILE=NAME ...]
//
// The files of web/ (or WEB) are the site's, but for those of the build (below); --add puts the
// file FILE into the site as NAME. The folder DIR is made to hold the site alone: what an earlier
// build left there that is no longer part of it is removed.
import {createHash} from 'node:crypto';
import {mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {parseArgs} from 'node:util';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

// What in web/ is the build's rather than the site's: these, and every file of a type that no page
// loads (such as the script that draws the icons).
const kBuildOnly = new Set(['CMakeLists.txt', 'package.json', 'package-lock.json', 'node_modules',
                            'build-site.mjs']);
const kSiteTypes = new Set(['.html', '.js', '.mjs', '.css', '.webmanifest', '.json', '.svg',
                            '.png', '.ico', '.woff2', '.wasm', '.txt']);
const kWorker = 'service-worker.js';
// Named as they are: the addresses a browser keeps (the page's, the app's, the worker's), and the
// licences, which the page never loads.
const kFixedNames = new Set(['index.html', 'manifest.webmanifest', kWorker]);
const isLicence = (name) => /LICEN[CS]E/.test(path.posix.basename(name));
// The files whose text may name other files of the site.
const kText = new Set(['.html', '.js', '.mjs', '.css', '.webmanifest', '.json', '.svg']);
// The files worth compressing (the rest, pictures and the font, are compressed already).
const kCompressible = new Set([...kText, '.wasm', '.txt']);
// A file's name inside a quoted string or a CSS url(): "name", './name', url(name) ... The name
// is read relative to the folder of the file that holds it.
const kReference = /(["'`(]\s*)(\.\/)?([\w\-.]+(?:\/[\w\-.]+)*)(?=\s*["'`)?#])/g;
// Hex digits of the SHA-256 of a file's content in its name: NAME.<digest>.EXT.
const kDigestLength = 16;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The site's files from web/, as {name: source path}.
function pageFiles(folder, prefix = '') {
  const files = {};
  for (const entry of readdirSync(folder, {withFileTypes: true})) {
    const name = prefix + entry.name;
    if (entry.name.startsWith('.') || (prefix === '' && kBuildOnly.has(entry.name))) continue;
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      Object.assign(files, pageFiles(full, `${name}/`));
    } else if (entry.isFile() && (kSiteTypes.has(path.extname(name)) || isLicence(name))) {
      files[name] = full;
    }
  }
  return files;
}

const contentNamed = (name) => !kFixedNames.has(name) && !isLicence(name);

function withDigest(name, bytes) {
  const extension = path.posix.extname(name);
  const stem = name.slice(0, name.length - extension.length);
  return `${stem}.${sha256(bytes).slice(0, kDigestLength)}${extension}`;
}

// Calls `each(match, target)` for every reference in `text` (of the file `name`) to a file of the
// site, and returns the text with each replaced by what it gives back.
function rewriteReferences(name, text, files, each) {
  const folder = path.posix.dirname(name);
  return text.replace(kReference, (match, before, dot, reference) => {
    const target = path.posix.normalize(path.posix.join(folder, reference));
    if (!(target in files) || target === name) return match;
    const replacement = each(target);
    if (replacement === undefined) return match;
    const relative = path.posix.relative(folder, replacement);
    return `${before}${dot ?? ''}${relative}`;
  });
}

// The site: {name in the site: {bytes}}, every reference to a content-named file rewritten and
// each such file under its new name; and the list of names the worker keeps.
function buildSite(files) {
  const texts = new Map();
  const dependencies = new Map();
  for (const [name, file] of Object.entries(files)) {
    const bytes = readFileSync(file);
    if (kText.has(path.posix.extname(name))) {
      const text = bytes.toString('utf8');
      texts.set(name, text);
      const targets = new Set();
      rewriteReferences(name, text, files, (target) => {
        if (contentNamed(target)) targets.add(target);
      });
      dependencies.set(name, targets);
    } else {
      dependencies.set(name, new Set());
    }
  }

  // Each file once the files it names have their names: a file's digest covers the names it
  // refers to, so that a change anywhere renames every file that leads to it.
  const finalName = new Map();
  const built = new Map();
  const visiting = new Set();
  const build = (name, chain) => {
    if (built.has(name)) return;
    if (visiting.has(name)) {
      throw new Error(`files of the site that name each other: ${[...chain, name].join(' -> ')}`);
    }
    visiting.add(name);
    for (const target of dependencies.get(name)) build(target, [...chain, name]);
    visiting.delete(name);
    let bytes;
    if (texts.has(name)) {
      bytes = Buffer.from(
          rewriteReferences(name, texts.get(name), files, (target) => finalName.get(target)));
    } else {
      bytes = readFileSync(files[name]);
    }
    const named = contentNamed(name) ? withDigest(name, bytes) : name;
    finalName.set(name, named);
    built.set(name, {name: named, bytes});
  };
  for (const name of Object.keys(files).sort()) build(name, []);

  // A content-named file that nothing names would be kept by the worker and never loaded, or
  // loaded by a name the build could not see (made up at run time) and missing.
  const named = new Set([...dependencies.values()].flatMap((targets) => [...targets]));
  const unnamed = Object.keys(files).filter((name) => contentNamed(name) && !named.has(name));
  if (unnamed.length > 0) {
    throw new Error(`no file of the site refers to ${unnamed.join(', ')} by its name in quotes ` +
                    'or url(): the build cannot give them names by their content');
  }
  return [...built.values()];
}

function writeSite(out, site) {
  // Each file and its compressed copies, where they are smaller.
  const written = new Map();
  for (const {name, bytes} of site) {
    written.set(name, bytes);
    if (!kCompressible.has(path.posix.extname(name))) continue;
    const gzip = gzipSync(bytes, {level: 9});
    const brotli = brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    });
    if (gzip.length < bytes.length) written.set(`${name}.gz`, gzip);
    if (brotli.length < bytes.length) written.set(`${name}.br`, brotli);
  }
  // What an earlier build left that is not part of this one goes.
  const clear = (folder, prefix = '') => {
    for (const entry of readdirSync(folder, {withFileTypes: true})) {
      const name = prefix + entry.name;
      const full = path.join(folder, entry.name);
      if (entry.isDirectory()) {
        clear(full, `${name}/`);
        if (readdirSync(full).length === 0) rmSync(full, {recursive: true});
      } else if (!written.has(name)) {
        rmSync(full);
      }
    }
  };
  mkdirSync(out, {recursive: true});
  clear(out);
  for (const [name, bytes] of written) {
    const file = path.join(out, name);
    mkdirSync(path.dirname(file), {recursive: true});
    let same = false;
    try {
      same = statSync(file).size === bytes.length && readFileSync(file).equals(bytes);
    } catch {
      same = false;
    }
    // The worker is written last, once everything it lists is there.
    if (!same && name !== kWorker) writeFileSync(file, bytes);
  }
  if (written.has(kWorker)) writeFileSync(path.join(out, kWorker), written.get(kWorker));
}

function main() {
  const {values} = parseArgs({
    options: {
      out: {type: 'string'},
      version: {type: 'string', default: '0'},
      source: {type: 'string', default: path.dirname(fileURLToPath(import.meta.url))},
      add: {type: 'string', multiple: true, default: []},
    },
  });
  if (values.out === undefined) throw new Error('no --out folder');
  const files = pageFiles(values.source);
  for (const pair of values.add) {
    const at = pair.lastIndexOf('=');
    if (at <= 0) throw new Error(`--add FILE=NAME, not ${pair}`);
    files[pair.slice(at + 1)] = pair.slice(0, at);
  }
  const template = files[kWorker];
  if (template === undefined) throw new Error(`no ${kWorker} in ${values.source}`);
  delete files[kWorker];

  const site = buildSite(files);
  // The worker keeps every file the page may load, each with its SHA-256, and names its release
  // by the version and a digest of that list.
  const kept = site.filter(({name}) => !isLicence(name))
      .map(({name, bytes}) => `${name}=${sha256(bytes)}`)
      .sort();
  const list = kept.join(' ');
  const release = `${values.version}-${sha256(list).slice(0, 12)}`;
  const worker = readFileSync(template, 'utf8')
      .replaceAll('@MARROWEN_RELEASE@', release)
      .replaceAll('@MARROWEN_SITE_FILES@', list);
  site.push({name: kWorker, bytes: Buffer.from(worker)});
  writeSite(values.out, site);
}

try {
  main();
} catch (error) {
  console.error(`build-site: ${error.message}`);
  process.exit(1);
}
