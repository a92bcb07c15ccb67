// The browser test's tools: the site's own server (tools/serve-site.mjs) on the loopback address,
// and a headless Chromium or Firefox from the system (never a downloaded one) driven by
// puppeteer-core.
import {mkdtempSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {siteServer} from '../../tools/serve-site.mjs';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

// Serves `root` on 127.0.0.1 at a free port, compressed as the README's server does. Resolves to
// {url, close, requests, setRoot}: `requests` lists every answer given ({path, status, encoding,
// bytes}: the body's length as sent), setRoot(dir) serves another folder from then on (another
// release of the site), and close() ends every connection too, as a network that is gone.
// closeSites() closes those still open, so that a test that failed halfway leaves no server that
// keeps the test's process running.
const openSites = new Set();

export async function closeSites() {
  await Promise.all([...openSites].map((site) => site.close()));
}

export async function serveSite(root) {
  const requests = [];
  const server = siteServer(root, {onAnswer: (answer) => requests.push(answer)});
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  const site = {
    url: `http://127.0.0.1:${port}/`,
    requests,
    setRoot: (dir) => {
      server.root = dir;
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
