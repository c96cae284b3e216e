// The page's budgets, in headless chromium: what it transfers, gzip-compressed (level 9)
// file by file and all together, and the time from navigation to the banner on the screen,
// beside the floor page (the terminal component alone writing the banner's text), taken in
// turn in one run, fresh each time, nothing cached. Prints the figures.
//
// node bench/web.mjs [BUILD-DIR [RUNS]]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {serve} from '../tests/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const {chromium} = await import(path.join(here, '../web/node_modules/playwright-core/index.mjs'));
const build = path.resolve(process.argv[2] || path.join(here, '../build/web'));
const runs = Number(process.argv[3] || 15);

// The page's folder as it is built, with the floor page beside it.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'palaver-bench-'));
for (const f of fs.readdirSync(build)) if (fs.statSync(path.join(build, f)).isFile()) fs.symlinkSync(path.join(build, f), path.join(folder, f));
fs.copyFileSync(path.join(here, 'web-floor.html'), path.join(folder, 'floor.html'));
const {origin, close} = await serve(folder);

const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox']});
// Milliseconds from navigation to the banner's last line in the terminal; with sizes, each
// file's bytes as sent and gzip-compressed.
async function once(url, sizes) {
  const context = await browser.newContext({viewport: {width: 1000, height: 700}});
  const page = await context.newPage();
  const bodies = [];
  if (sizes) page.on('response', (r) => bodies.push(r.body().then((b) => sizes.push([r.url().replace(origin, ''), b.length, zlib.gzipSync(b, {level: 9}).length]))));
  await page.goto(url);
  const ms = await page.waitForFunction(() => {
    const t = window.page && window.page.term;
    if (!t) return false;
    for (let y = 0; y < t.rows; ++y) if (t.buffer.active.getLine(y).translateToString(true).includes('Talk to me.')) return performance.now();
    return false;
  }, null, {polling: 'raf', timeout: 30000}).then((h) => h.jsonValue());
  await Promise.all(bodies);
  await context.close();
  return ms;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sizes = [];
await once(origin + '/', sizes);
const pagems = [], floorms = [];
for (let i = 0; i < runs; ++i) {
  pagems.push(await once(origin + '/'));
  floorms.push(await once(origin + '/floor.html'));
}
await browser.close();
close();
fs.rmSync(folder, {recursive: true});

const kb = (n) => (n / 1024).toFixed(1) + ' KB';
console.log('What the page transfers (each file as sent, and gzip -9):');
for (const [name, raw, gz] of sizes.sort((a, b) => b[2] - a[2])) console.log(`  ${name.padEnd(14)} ${kb(raw).padStart(9)} ${kb(gz).padStart(9)}`);
const total = sizes.reduce((s, [, raw, gz]) => [s[0] + raw, s[1] + gz], [0, 0]);
console.log(`  ${'all together'.padEnd(14)} ${kb(total[0]).padStart(9)} ${kb(total[1]).padStart(9)}   (budget 300 KB compressed)`);
console.log(`From navigation to the banner, median of ${runs} in turn: the page ${median(pagems).toFixed(0)} ms, ` +
  `the floor page ${median(floorms).toFixed(0)} ms; ratio ${(median(pagems) / median(floorms)).toFixed(2)} (budget 1.5)`);
