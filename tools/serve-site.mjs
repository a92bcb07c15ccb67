#!/usr/bin/env node
// Serves the browser build's site (build-web/web/) from this machine, as a web server in front of
// it would: each file compressed as the browser accepts it, from the copies the build writes
// beside it (NAME.br, NAME.gz), and the files named by their content kept by the browser for good.
//
//   node tools/serve-site.mjs [--port N] [--bind ADDRESS] [--quiet] [DIRECTORY]
//
// DIRECTORY is build-web/web by default, the port 8000 (0 picks a free one) and the address the
// loopback one, 127.0.0.1. Once it listens it prints "Serving DIRECTORY at URL" on one line, and
// then a line for each answer on standard error unless --quiet. Only GET and HEAD are answered,
// only files inside DIRECTORY (no "..", no hidden files, no link that leads out of it), and no
// answer carries a validator (neither ETag nor Last-Modified): a file is sent whole or not at all.
import {createReadStream} from 'node:fs';
import {realpath, stat} from 'node:fs/promises';
import {createServer} from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {parseArgs} from 'node:util';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.gz': 'application/gzip',
  '.br': 'application/octet-stream',
};

// The build names a file by its content as NAME.<16 hex digits>.EXT: such a file never changes, so
// the browser may keep it for a year without asking again. Every other file (the page, the app's
// manifest, the service worker, the licences) may change at any release.
const kContentNamed = /\.[0-9a-f]{16}\.[A-Za-z0-9]+$/;
// The compressed copies, best first.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

// The encodings that an Accept-Encoding header allows, by name ("*" stands for any not named).
function acceptedEncodings(header) {
  const weights = new Map();
  for (const part of (header ?? '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    if (name === '') continue;
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    weights.set(name, q === undefined ? 1 : Number(q.slice(2)));
  }
  const any = weights.get('*');
  return (name) => (weights.get(name) ?? any ?? 0) > 0;
}

// The file an address names inside `root`, or null when it names none there: a segment that is
// empty, "." or "..", or begins with a dot, a backslash or a NUL anywhere. "/" and a folder's
// address ending in "/" name its index.html.
function fileFor(root, pathname) {
  let decoded;
  try {
    decoded = decodeURIComponent(pathname);
  } catch {
    return null;
  }
  if (!decoded.startsWith('/') || /[\\\0]/.test(decoded)) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const segments = decoded.slice(1).split('/');
  if (segments.some((segment) => segment === '' || segment.startsWith('.'))) return null;
  return path.join(root, ...segments);
}

// The file itself if it is a regular file inside `root` once every link is followed, else null.
async function regularFileInside(root, file) {
  try {
    const [realRoot, real] = await Promise.all([realpath(root), realpath(file)]);
    if (!real.startsWith(realRoot + path.sep)) return null;
    const info = await stat(real);
    return info.isFile() ? {file: real, size: info.size} : null;
  } catch {
    return null;
  }
}

// A server of the site in `root` (server.root may be set to another folder later). `onAnswer`,
// if given, is told of every answer: {method, path, status, encoding, bytes} (bytes: the body's
// length as sent, compressed where it was).
export function siteServer(root, {onAnswer = () => {}} = {}) {
  const server = createServer(async (request, response) => {
    const base = server.root;
    // The address as the request gives it: a path (not a whole URL, nor "//host/...").
    const target = request.url ?? '';
    const address = new URL(`http://localhost${target.startsWith('/') ? target : '/'}`);
    const answer = (status, headers, body = null, encoding = null) => {
      const bytes = body === null ? 0 : body.size ?? Buffer.byteLength(body);
      response.writeHead(status, {'X-Content-Type-Options': 'nosniff', ...headers,
                                  ...(body === null ? {} : {'Content-Length': bytes})});
      onAnswer({method: request.method, path: address.pathname, status, encoding,
                bytes: request.method === 'HEAD' ? 0 : bytes});
      if (body === null || request.method === 'HEAD') {
        response.end();
      } else if (body.file !== undefined) {
        createReadStream(body.file).on('error', () => response.destroy()).pipe(response);
      } else {
        response.end(body);
      }
    };
    if (!target.startsWith('/')) {
      answer(400, {'Content-Type': kTypes['.txt']}, 'Bad request\n');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer(405, {'Allow': 'GET, HEAD', 'Content-Type': kTypes['.txt']}, 'Method not allowed\n');
      return;
    }
    const wanted = fileFor(base, address.pathname);
    const found = wanted === null ? null : await regularFileInside(base, wanted);
    if (found === null) {
      // A folder's address without its closing slash, as static servers do.
      const folder = wanted === null ? null : await regularFileInside(base, path.join(wanted,
                                                                                  'index.html'));
      if (folder !== null && !address.pathname.endsWith('/')) {
        answer(301, {'Location': `${address.pathname}/${address.search}`});
      } else {
        answer(404, {'Content-Type': kTypes['.txt'], 'Cache-Control': 'no-cache'}, 'Not found\n');
      }
      return;
    }
    const accepts = acceptedEncodings(request.headers['accept-encoding']);
    let body = found;
    let encoding = null;
    let compressed = false;
    for (const [name, suffix] of kEncodings) {
      const copy = await regularFileInside(base, wanted + suffix);
      if (copy === null) continue;
      compressed = true;
      if (encoding === null && accepts(name)) {
        body = copy;
        encoding = name;
      }
    }
    const headers = {
      'Content-Type': kTypes[path.extname(wanted).toLowerCase()] ?? 'application/octet-stream',
      'Cache-Control': kContentNamed.test(wanted) ? 'public, max-age=31536000, immutable'
                                                   : 'no-cache',
    };
    if (compressed) headers['Vary'] = 'Accept-Encoding';
    if (encoding !== null) headers['Content-Encoding'] = encoding;
    answer(200, headers, body, encoding);
  });
  server.root = root;
  return server;
}

async function main() {
  const {values, positionals} = parseArgs({
    allowPositionals: true,
    options: {
      port: {type: 'string', default: '8000'},
      bind: {type: 'string', default: '127.0.0.1'},
      quiet: {type: 'boolean', default: false},
      help: {type: 'boolean', default: false},
    },
  });
  if (values.help) {
    console.log('usage: node tools/serve-site.mjs [--port N] [--bind ADDRESS] [--quiet] ' +
                '[DIRECTORY]');
    return;
  }
  if (positionals.length > 1) throw new Error('one folder to serve, at most');
  const port = Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error(`not a port: ${values.port}`);
  }
  const root = path.resolve(positionals[0] ?? 'build-web/web');
  if (!(await stat(root).catch(() => null))?.isDirectory()) {
    throw new Error(`no folder ${root} (build the site first)`);
  }
  const log = values.quiet ? () => {} : ({method, path: file, status, encoding, bytes}) =>
    console.error(`${method} ${file} ${status}${encoding ? ` ${encoding}` : ''} ${bytes}`);
  const server = siteServer(root, {onAnswer: log});
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, values.bind, resolve);
  });
  const {address, port: listening} = server.address();
  const host = address.includes(':') ? `[${address}]` : address;
  console.log(`Serving ${root} at http://${host}:${listening}/`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(`serve-site: ${error.message}`);
    process.exit(1);
  });
}
