// The sizes of the folder to publish, each file as sent and gzip-compressed at level 9, as
// the page's benchmark prints them; run as a program, it holds the README's table of them to
// the folder as built, row by row, so the table cannot go stale: each row names its files,
// every file of the folder is in one row, and the gzip total keeps to its budget.
//
// node sizes.mjs SITE-DIR README
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

export const budget = 300 * 1024;
export const kb = (n) => (n / 1024).toFixed(1) + ' KB';

// [name, bytes, gzip bytes] for each file of the folder.
export function sizes(site) {
  return fs.readdirSync(site).sort().map((f) => {
    const b = fs.readFileSync(path.join(site, f));
    return [f, b.length, zlib.gzipSync(b, {level: 9}).length];
  });
}

// The README's rows of the table after the line that begins with lead: [names, as sent, gzip],
// names null for the row of all together.
function table(readme, lead) {
  const lines = readme.split('\n');
  let at = lines.findIndex((l) => l.startsWith(lead));
  if (at < 0) return null;
  while (at < lines.length && !lines[at].startsWith('|')) ++at;
  const rows = [];
  for (; at < lines.length && lines[at].startsWith('|'); ++at) {
    const cells = lines[at].split('|').slice(1, -1).map((c) => c.trim());
    const names = [...cells[0].matchAll(/`([^`]+)`/g)].map((m) => m[1]);
    if (names.length || cells[0] === 'all together') rows.push([names.length ? names : null, cells[1], cells[2]]);
  }
  return rows;
}

function check(site, readmefile) {
  const files = sizes(site), faults = [];
  const rows = table(fs.readFileSync(readmefile, 'utf8'), 'The folder to publish');
  if (!rows) return ['the README has no table after "The folder to publish"'];
  const size = (names) => names.map((n) => files.find((f) => f[0] === n)).reduce((s, f) => [s[0] + f[1], s[1] + f[2]], [0, 0]);
  const named = rows.flatMap((r) => r[0] || []);
  for (const n of named) if (!files.some((f) => f[0] === n)) faults.push(`the README names ${n}, which the folder does not hold`);
  for (const [f] of files) if (named.filter((n) => n === f).length !== 1) faults.push(`the README's table names ${f} ${named.filter((n) => n === f).length} times`);
  if (faults.length) return faults;
  if (!rows.some((r) => !r[0])) faults.push('the README\'s table has no row of all together');
  let stale = false;
  const built = [];
  for (const [names, raw, gz] of rows) {
    const [r, g] = size(names || files.map((f) => f[0]));
    const what = names ? names.join(', ') : 'all together';
    built.push(`${what}: ${kb(r)} | ${kb(g)}`);
    if (raw !== kb(r) || !gz.startsWith(kb(g))) {
      faults.push(`the README gives ${what} as ${raw} and ${gz}; the folder as built: ${kb(r)} and ${kb(g)}`);
      stale = true;
    }
  }
  if (stale) faults.push(`the table's rows as built:\n${built.join('\n')}`);
  const total = size(files.map((f) => f[0]))[1];
  if (total > budget) faults.push(`the folder is ${kb(total)} gzip-compressed, over its budget of ${kb(budget)}`);
  return faults;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [site, readme] = process.argv.slice(2);
  const faults = check(site, readme);
  if (faults.length) {
    console.error(faults.join('\n'));
    process.exit(1);
  }
  console.log(`the README's sizes are those of ${site}, ${sizes(site).length} files`);
}
