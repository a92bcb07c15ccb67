// Lighthouse on the built site, served by the command the README's browser guide gives, in
// Debian's Chromium (never a downloaded one), with its mobile and desktop presets: accessibility,
// best practices and SEO at 100 (on the mobile preset the legible font size alone may fail: 80
// columns on a phone held upright are smaller than 12 px, and the page offers turning it), and a
// cumulative layout shift under 0.05. Performance is reported with its figures.
//
//   node --test tests/web/lighthouse_test.mjs   (MARROWEN_SITE, MARROWEN_ARTEFACTS as for the
//                                                browser test; MARROWEN_CHROMIUM: the browser)
import assert from 'node:assert/strict';
import {execFile, spawn} from 'node:child_process';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {promisify} from 'node:util';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const siteDir = path.resolve(process.env.MARROWEN_SITE ?? path.join(root, 'build-web/web'));
const artefacts = path.resolve(
    process.env.MARROWEN_ARTEFACTS ?? path.join(root, 'build-web/browser-test'), 'lighthouse');
const lighthouse = path.join(root, 'web/node_modules/.bin/lighthouse');
const chromium = process.env.MARROWEN_CHROMIUM ?? '/usr/bin/chromium';
const kGuides = ['README.md', 'docs/BROWSER.md'];

// The categories that must score 100, and what each preset may fail of them.
const kCategories = ['accessibility', 'best-practices', 'seo'];
const kAllowed = {
  mobile: ['font-size'],
  desktop: []
};
const kMaxLayoutShift = 0.05;

// The guide's command that serves the built site: the first indented line that names
// build-web/web and is not the build's.
export function serverCommand(guide) {
  const line = guide.split('\n').find(
      (text) => /^ {4}\S/.test(text) && text.includes('build-web/web') &&
          !/\b(cmake|emcmake)\b/.test(text));
  return line?.trim() ?? null;
}

async function answers(url, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    try {
      const response = await fetch(url);
      if (response.ok) return true;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

// What Lighthouse found on one preset: the scores, the audits that failed in each category that
// must be whole, and the figures of the load.
function findings(report) {
  const failed = {};
  for (const name of kCategories) {
    failed[name] = report.categories[name]
                       .auditRefs.filter((ref) => ref.weight > 0)
                       .map((ref) => report.audits[ref.id])
                       .filter((audit) => audit.score !== null && audit.score < 1)
                       .map((audit) => audit.id);
  }
  const value = (id) => report.audits[id].numericValue;
  return {
    scores: Object.fromEntries(
        Object.entries(report.categories)
            .map(([name, category]) => [name, Math.round(category.score * 100)])),
    failed,
    figures: {
      firstContentfulPaintMs: Math.round(value('first-contentful-paint')),
      largestContentfulPaintMs: Math.round(value('largest-contentful-paint')),
      totalBlockingTimeMs: Math.round(value('total-blocking-time')),
      cumulativeLayoutShift: Number(value('cumulative-layout-shift').toFixed(4)),
      speedIndexMs: Math.round(value('speed-index')),
      transferBytes: value('total-byte-weight'),
    },
  };
}

describe('Lighthouse on the site as the guide serves it', () => {
  let server;
  let url;
  const results = {};

  before(async () => {
    mkdirSync(artefacts, {recursive: true});
    const found = kGuides
                      .map((guide) => {
                        try {
                          return serverCommand(readFileSync(path.join(root, guide), 'utf8'));
                        } catch {
                          return null;
                        }
                      })
                      .find((command) => command !== null);
    assert.ok(found, `no command that serves build-web/web in ${kGuides.join(' or ')}`);
    // The guide's command, on the site under test, at a free port (its --port 0), at the
    // address it prints once it listens.
    const command = `${found.replaceAll('build-web/web', `'${siteDir}'`)} --port 0 --quiet`;
    server = spawn('sh', ['-c', `exec ${command}`], {cwd: root, stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    const listening = new Promise((resolve) => {
      const read = (data) => {
        said += data;
        const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(said);
        if (address !== null) resolve(address[0]);
      };
      server.stdout.on('data', read);
      server.stderr.on('data', read);
      server.on('exit', () => resolve(null));
    });
    url = await Promise.race(
        [listening, new Promise((resolve) => setTimeout(() => resolve(null), 20000))]);
    assert.ok(url !== null && (await answers(url, 20000)), `${command}: ${said}`);
  });

  after(() => {
    server?.kill();
    if (Object.keys(results).length > 0) {
      writeFileSync(path.join(artefacts, 'figures.json'), `${JSON.stringify(results, null, 2)}\n`);
      console.log('lighthouse:', JSON.stringify(results));
    }
  });

  for (const preset of ['mobile', 'desktop']) {
    test(
        `${preset}: accessibility, best practices and SEO at 100, and no layout shift`,
        async () => {
          const output = path.join(artefacts, `${preset}.json`);
          const flags = [
            '--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'
          ];
          if (process.getuid?.() === 0) flags.push('--no-sandbox');
          await promisify(execFile)(
              lighthouse,
              [
                url,
                '--quiet',
                '--output=json',
                `--output-path=${output}`,
                '--only-categories=performance,accessibility,best-practices,seo',
                `--chrome-flags=${flags.join(' ')}`,
                ...(preset === 'desktop' ? ['--preset=desktop'] : []),
              ],
              {env: {...process.env, CHROME_PATH: chromium}, maxBuffer: 1 << 26});
          const found = findings(JSON.parse(readFileSync(output, 'utf8')));
          results[preset] = found;
          for (const name of kCategories) {
            const failed = found.failed[name].filter((id) => !kAllowed[preset].includes(id));
            assert.deepEqual(failed, [], `${preset} ${name}: ${found.scores[name]}`);
          }
          assert.ok(
              found.figures.cumulativeLayoutShift < kMaxLayoutShift,
              `${preset}: layout shift ${found.figures.cumulativeLayoutShift}`);
        });
  }
});
