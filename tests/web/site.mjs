// The browser test's tools: a static server for the built site on the loopback address, and a
// headless Chromium or Firefox from the system (never a downloaded one) driven by puppeteer-core.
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
};

// Serves `root` on 127.0.0.1 at a free port; resolves to {url, close}.
export async function serveSite(root) {
  const server = createServer(async (request, response) => {
    const address = new URL(request.url, 'http://127.0.0.1');
    const name = address.pathname === '/' ? '/index.html' : address.pathname;
    const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'max-age=3600',
      });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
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
  if (engine === 'firefox') {
    // puppeteer makes the Firefox profile itself and removes it on close.
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.MARROWEN_FIREFOX ?? '/usr/bin/firefox-esr',
      headless: true,
      defaultViewport,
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
  });
  browser.engine = engine;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}
