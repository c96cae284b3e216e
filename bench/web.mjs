// The page's budgets, in headless chromium: the folder to publish, gzip-compressed (level 9)
// file by file and all together, with any file of it the page does not load, and the time
// from navigation to the banner on the screen, beside the floor page (the terminal component
// alone writing the banner's text), taken in turn in one run, fresh each time, nothing
// cached. Prints the figures.
//
// node bench/web.mjs [SITE-DIR [RUNS]]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {serve} from '../tests/web/serve.mjs';
import {budget, kb, sizes} from '../tests/web/sizes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const {chromium} = await import(path.join(here, '../web/node_modules/playwright-core/index.mjs'));
const site = path.resolve(process.argv[2] || path.join(here, '../build/web/site'));
const runs = Number(process.argv[3] || 15);

// The page's folder as it is built, with the floor page beside it.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'palaver-bench-'));
const published = fs.readdirSync(site);
for (const f of published) fs.symlinkSync(path.join(site, f), path.join(folder, f));
fs.copyFileSync(path.join(here, 'web-floor.html'), path.join(folder, 'floor.html'));
const {origin, close} = await serve(folder);

const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox']});
// Milliseconds from navigation to the banner's last line in the terminal; with loaded, the
// name of each file the page asks for.
async function once(url, loaded) {
  const context = await browser.newContext({viewport: {width: 1000, height: 700}});
  const page = await context.newPage();
  if (loaded) page.on('request', (r) => loaded.push(r.url().replace(origin + '/', '').split('?')[0] || 'index.html'));
  await page.goto(url);
  const ms = await page.waitForFunction(() => {
    const t = window.page && window.page.term;
    if (!t) return false;
    for (let y = 0; y < t.rows; ++y) if (t.buffer.active.getLine(y).translateToString(true).includes('Talk to me.')) return performance.now();
    return false;
  }, null, {polling: 'raf', timeout: 30000}).then((h) => h.jsonValue());
  await context.close();
  return ms;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const loaded = [];
await once(origin + '/', loaded);
const pagems = [], floorms = [];
for (let i = 0; i < runs; ++i) {
  pagems.push(await once(origin + '/'));
  floorms.push(await once(origin + '/floor.html'));
}
await browser.close();
close();
fs.rmSync(folder, {recursive: true});

const files = sizes(site);
console.log(`The folder to publish, ${site} (each file as sent, and gzip -9):`);
for (const [name, raw, gz] of files.sort((a, b) => b[2] - a[2])) console.log(`  ${name.padEnd(14)} ${kb(raw).padStart(9)} ${kb(gz).padStart(9)}`);
const total = files.reduce((s, [, raw, gz]) => [s[0] + raw, s[1] + gz], [0, 0]);
console.log(`  ${'all together'.padEnd(14)} ${kb(total[0]).padStart(9)} ${kb(total[1]).padStart(9)}   (budget ${kb(budget)} compressed)`);
const unloaded = published.filter((f) => !loaded.includes(f));
if (unloaded.length) console.log(`  not loaded by the page: ${unloaded.join(', ')}`);
console.log(`From navigation to the banner, median of ${runs} in turn: the page ${median(pagems).toFixed(0)} ms, ` +
  `the floor page ${median(floorms).toFixed(0)} ms; ratio ${(median(pagems) / median(floorms)).toFixed(2)} (budget 1.5)`);
