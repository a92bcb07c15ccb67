// The browser test's tools: a static server for the built site on the loopback address, and a
// headless Chromium or Firefox from the system (never a downloaded one) driven by puppeteer-core.
import {createHash} from 'node:crypto';
import {mkdtempSync, rmSync} from 'node:fs';
import {readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves `root` on 127.0.0.1 at a free port, as a static server does: with a tag of each file's
// content, so that a browser can ask whether a kept file changed. Resolves to {url, close, requests, setRoot}:
// `requests` lists every answer given ({path, status}), setRoot(dir) serves another folder from
// then on (another release of the site), and close() ends every connection too, as a network
// that is gone. closeSites() closes those still open, so that a test that failed halfway leaves
// no server that keeps the test's process running.
const openSites = new Set();

export async function closeSites() {
  await Promise.all([...openSites].map((site) => site.close()));
}

export async function serveSite(root) {
  let served = root;
  const requests = [];
  const server = createServer(async (request, response) => {
    const address = new URL(request.url, 'http://127.0.0.1');
    const name = address.pathname === '/' ? '/index.html' : address.pathname;
    const file = path.join(served, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    try {
      const body = await readFile(file);
      const tag = `"${createHash('sha256').update(body).digest('hex').slice(0, 16)}"`;
      const status = request.headers['if-none-match'] === tag ? 304 : 200;
      requests.push({path: name, status});
      response.writeHead(status, {
        'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'max-age=3600',
        'ETag': tag,
      });
      response.end(status === 200 ? body : undefined);
    } catch {
      requests.push({path: name, status: 404});
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  const site = {
    url: `http://127.0.0.1:${port}/`,
    requests,
    setRoot: (dir) => {
      served = dir;
    },
    close: () => new Promise((resolve) => {
      openSites.delete(site);
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
  openSites.add(site);
  return site;
}

// The engines the browser tests run in: MARROWEN_ENGINES (comma-separated), or both.
export const engines = (process.env.MARROWEN_ENGINES ?? 'chromium,firefox')
    .split(',')
    .map((name) => name.trim())
    .filter((name) => name !== '');

// A headless browser of the system (never a downloaded one) with a profile of its own, removed
// by close(): Debian's Chromium, driven through its DevTools protocol, or Debian's Firefox ESR,
// driven through WebDriver BiDi. `engine` is 'chromium' (the default) or 'firefox'.
export async function launchBrowser({engine = 'chromium'} = {}) {
  const defaultViewport = {width: 1024, height: 720};
  // The tests read the requests from their server, not from the browser: without the protocol's
  // network events the browser does not copy every answer to the driver as well, which in
  // Firefox takes a tenth of a page's load.
  const networkEnabled = false;
  if (engine === 'firefox') {
    // puppeteer makes the Firefox profile itself and removes it on close.
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.MARROWEN_FIREFOX ?? '/usr/bin/firefox-esr',
      headless: true,
      defaultViewport,
      networkEnabled,
      extraPrefsFirefox: {
        // Nothing of the browser's own goes to the network during a test.
        'app.update.enabled': false,
        'browser.safebrowsing.downloads.remote.enabled': false,
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
      },
    });
    browser.engine = engine;
    return browser;
  }
  if (engine !== 'chromium') throw new Error(`no such browser engine: ${engine}`);
  const profile = mkdtempSync(path.join(tmpdir(), 'marrowen-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid !== undefined && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.MARROWEN_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args,
    defaultViewport,
    networkEnabled,
  });
  browser.engine = engine;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}
