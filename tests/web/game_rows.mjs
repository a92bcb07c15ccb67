// The rows a game shows, for the browser tests: the native program's plain output for a seed and
// typed lines, the page's screen, and where the one stands in the other.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
// MARROWEN_NATIVE: the native program, default build/marrowen.
const nativeProgram =
    path.resolve(process.env.MARROWEN_NATIVE ?? path.join(root, 'build/marrowen'));

// The native program's plain output, as rows without trailing blanks.
export function nativeRows(seed, lines) {
  const directory = mkdtempSync(path.join(tmpdir(), 'marrowen-native-'));
  try {
    const out = execFileSync(nativeProgram, ['--seed', String(seed), '--no-pause'], {
      cwd: directory,
      input: lines.map((line) => `${line}\n`).join(''),
      env: {...process.env, TERM: 'dumb'},
    });
    return out.toString('utf8').replace(/\n$/, '').split('\n').map((row) => row.trimEnd());
  } finally {
    rmSync(directory, {recursive: true, force: true});
  }
}

// What the page's terminal shows: the screen's rows down to the cursor's, trailing blanks cut.
export function screenRows(page) {
  return page.evaluate(() => {
    const buffer = window.marrowen.term.buffer.active;
    const rows = [];
    for (let y = 0; y <= buffer.cursorY; ++y) {
      rows.push(buffer.getLine(buffer.baseY + y).translateToString(true).trimEnd());
    }
    return rows;
  });
}

// The screen's rows above the cursor are rows of the native output in a row, ending just above
// the row the cursor is on, which begins with what the cursor's row shows; found at or after
// `from`. Returns the index of the cursor's row in the native output.
export function matchScreen(rows, native, from, label) {
  const above = rows.slice(0, -1);
  const last = rows[rows.length - 1];
  for (let at = Math.max(from, above.length); at < native.length; ++at) {
    if (!native[at].startsWith(last)) continue;
    if (above.every((row, i) => native[at - above.length + i] === row)) return at;
  }
  assert.fail(
      `${label}: the page's screen is not in the native output after row ${from}:\n` +
      `${rows.join('\n')}`);
}
