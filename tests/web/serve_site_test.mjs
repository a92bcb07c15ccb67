// The site's server (tools/serve-site.mjs) on a small site of its own: the compressed copy each
// browser accepts, the headers that let a browser keep the files named by their content, and no
// file outside the served folder whatever the address.
//
//   node --test tests/web/serve_site_test.mjs
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {brotliCompressSync, gzipSync} from 'node:zlib';

import {siteServer} from '../../tools/serve-site.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const kPage = '<!doctype html><title>a page</title>'.repeat(20);
const kScript = 'console.log("a script");\n'.repeat(20);
const kScriptName = 'app.0123456789abcdef.js';

// Answers a request sent as it is written (the address is not tidied up first): {status, headers,
// body}.
function get(url, address, {method = 'GET', headers = {}} = {}) {
  return new Promise((resolve, reject) => {
    const {hostname, port} = new URL(url);
    const sent = request({hostname, port, path: address, method, headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve(
          {status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks)}));
    });
    sent.on('error', reject);
    sent.end();
  });
}

describe('the site server', () => {
  let dir;
  let site;
  let url;
  const copies = {};

  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), 'marrowen-serve-'));
    const served = path.join(dir, 'site');
    mkdirSync(path.join(served, 'fonts'), {recursive: true});
    copies.gzip = gzipSync(kPage);
    copies.br = brotliCompressSync(kPage);
    writeFileSync(path.join(served, 'index.html'), kPage);
    writeFileSync(path.join(served, 'index.html.gz'), copies.gzip);
    writeFileSync(path.join(served, 'index.html.br'), copies.br);
    writeFileSync(path.join(served, kScriptName), kScript);
    writeFileSync(path.join(served, `${kScriptName}.gz`), gzipSync(kScript));
    writeFileSync(path.join(served, 'fonts', 'LICENSE'), 'a licence');
    writeFileSync(path.join(served, '.hidden'), 'hidden');
    writeFileSync(path.join(dir, 'secret'), 'secret');
    symlinkSync(path.join(dir, 'secret'), path.join(served, 'link'));
    site = siteServer(served);
    await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
    url = `http://127.0.0.1:${site.address().port}/`;
  });

  after(() => {
    site?.close();
    site?.closeAllConnections();
    rmSync(dir, {recursive: true, force: true});
  });

  test('sends the compressed copy that the browser accepts, the best first', async () => {
    const kCases = [
      ['gzip, deflate, br', 'br'],
      ['gzip', 'gzip'],
      ['br;q=0, gzip;q=0.5', 'gzip'],
      ['*', 'br'],
      ['br;q=0, *', 'gzip'],
      ['identity', undefined],
      ['gzip;q=0, br;q=0', undefined],
      [undefined, undefined],
    ];
    for (const [accept, encoding] of kCases) {
      const headers = accept === undefined ? {} : {'Accept-Encoding': accept};
      const answer = await get(url, '/', {headers});
      assert.equal(answer.status, 200, accept);
      assert.equal(answer.headers['content-encoding'], encoding, accept);
      assert.deepEqual(answer.body, encoding === undefined ? Buffer.from(kPage) : copies[encoding],
                       accept);
      assert.equal(answer.headers['vary'], 'Accept-Encoding', accept);
      assert.equal(answer.headers['content-type'], 'text/html; charset=utf-8');
    }
    // A file with no compressed copy goes as it is, with no Vary.
    const licence = await get(url, '/fonts/LICENSE', {headers: {'Accept-Encoding': 'br, gzip'}});
    assert.equal(licence.body.toString(), 'a licence');
    assert.equal(licence.headers['content-encoding'], undefined);
    assert.equal(licence.headers['vary'], undefined);
  });

  test('lets the browser keep a file named by its content, and sends no validator', async () => {
    const script = await get(url, `/${kScriptName}`, {headers: {'Accept-Encoding': 'gzip'}});
    assert.equal(script.headers['cache-control'], 'public, max-age=31536000, immutable');
    assert.equal(script.headers['content-type'], 'text/javascript; charset=utf-8');
    assert.equal(script.headers['content-encoding'], 'gzip');
    for (const address of ['/', '/index.html', '/fonts/LICENSE']) {
      const answer = await get(url, address);
      assert.equal(answer.headers['cache-control'], 'no-cache', address);
      assert.equal(answer.headers['etag'], undefined, address);
      assert.equal(answer.headers['last-modified'], undefined, address);
    }
    const head = await get(url, '/index.html', {method: 'HEAD'});
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String(Buffer.byteLength(kPage)));
    assert.equal(head.body.length, 0);
    const post = await get(url, '/index.html', {method: 'POST'});
    assert.equal(post.status, 405);
    assert.equal(post.headers['allow'], 'GET, HEAD');
  });

  test('serves nothing outside its folder, nor hidden files', async () => {
    const kOutside = ['/../secret', '/fonts/../../secret', '/%2e%2e/secret', '/..%2fsecret',
                      '/fonts%2f..%2f..%2fsecret', '/..%5csecret', '/%5c..%5csecret', '/link',
                      '/.hidden', '/fonts/.%2e/.hidden', '/index.html%00', '/%zz', '//secret',
                      '/fonts/', '/nothing'];
    for (const address of kOutside) {
      const answer = await get(url, address);
      assert.equal(answer.status, 404, address);
      assert.ok(!answer.body.toString().includes('secret'), address);
      assert.ok(!answer.body.toString().includes('hidden'), address);
    }
    const folder = await get(url, '/fonts');
    assert.equal(folder.status, 404);
  });

  test('from the command line: on the loopback address, and says where', async () => {
    const served = path.join(dir, 'site');
    const child = spawn(process.execPath,
                        [path.join(root, 'tools/serve-site.mjs'), '--port', '0', '--quiet', served],
                        {stdio: ['ignore', 'pipe', 'inherit']});
    try {
      const line = await new Promise((resolve, reject) => {
        child.stdout.once('data', (data) => resolve(data.toString()));
        child.once('exit', (code) => reject(new Error(`exited with ${code}`)));
      });
      const match = /^Serving (.+) at (http:\/\/127\.0\.0\.1:\d+\/)$/m.exec(line);
      assert.ok(match, line);
      assert.equal(match[1], served);
      const answer = await get(match[2], '/');
      assert.equal(answer.body.toString(), kPage);
    } finally {
      child.kill();
    }
  });
});
