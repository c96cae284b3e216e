// palaver.js under node beside the Linux build, on the same piped input and the same wall
// clock that stands still: what each writes on standard output and standard error, its
// exit status and its trans.txt, byte for byte. The rows are the pipe's hard cases: lines
// cut where the reader cuts them, characters across the cut, CR, the old end-of-file mark,
// NUL, the clock's answers in three time zones, waited answers, the farewell, arguments,
// trans.txt refused, output and input that fail. Then the clock past 2038, where a C
// library of 32-bit seconds wraps: the seconds of clocks.mjs, whose sentences are also
// checked as written there, and random conversations at random seconds from 1971 to 2099
// (PALAVER_SEED sets the seed, PALAVER_RANDOM how many). And TZ read as glibc reads it:
// POSIX zone strings with each form of offset and summer-time rule, and zone files, at
// those seconds, at the changes of summer time and the second before each, and at random
// seconds; a TZ that cannot be read is said once on standard error.
//
// node aslinux.mjs LINUX-PALAVER FROZEN-CLOCK NODE-PALAVER
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {clocks, sentences, zones} from './clocks.mjs';

const [linux, frozen, nodepalaver] = process.argv.slice(2).map((p) => path.resolve(p));
const ten = ['hello', 'i am sad', 'because', 'can you help', 'i want cake', 'help', 'thank you', 'sorry', 'what?'];
const cases = [
  {name: 'a short conversation', input: 'hello\nhelp\nx\n'},
  {name: 'the clock in UTC', input: 'What time is it?\nWhat is the date?\nx\n', tz: 'UTC0'},
  {name: 'the clock in New York', input: 'What time is it?\nWhat is the date?\nx\n', tz: 'America/New_York'},
  {name: 'the clock in Kolkata', input: 'what TIME is it?\nwhat is the DATE?\nx\n', tz: 'Asia/Kolkata'},
  {name: 'general prompts after their waits', input: 'so what\nthe sky\nx\n'},
  {name: 'ten lines earn a farewell', input: ten.join('\n') + '\nx\n'},
  {name: 'a line of 300 and one of 254', input: 'a'.repeat(300) + '\n' + 'b'.repeat(254) + '\nx\n'},
  {name: 'characters across the cut', input: 'é'.repeat(140) + '\n' + 'x'.repeat(253) + '日本\nx\n'},
  {name: 'CR LF, a lone CR and empty lines', input: 'hello\r\n\r\n.\nhel\rlo\nx.\r\n'},
  {name: 'the end-of-file mark ends the input', input: 'hello\n\x1ahelp\nx\n'},
  {name: 'a NUL in a line', input: 'hel\0lo\nhello\nx\n'},
  {name: 'the input ends without x', input: 'hello\nhelp'},
  {name: 'bytes that are no UTF-8', input: '\xff\xfe hello \x80\nx\n', binary: true},
  {name: 'the switch mistyped, and more arguments', input: 'hello\nx\n', args: ['/T', '--transcript', 'x']},
  {name: 'the switch late', input: 'hello\nx\n', args: ['a', '/t']},
  {name: 'no transcript', input: 'hello\nx\n', args: []},
  {name: 'trans.txt a FIFO', input: 'hello\nx\n', plant: (dir) => execFileSync('mkfifo', [path.join(dir, 'trans.txt')])},
  {name: 'trans.txt a symbolic link', input: 'hello\nx\n', plant: (dir) => fs.symlinkSync('elsewhere', path.join(dir, 'trans.txt'))},
  {name: 'trans.txt a directory', input: 'hello\nx\n', plant: (dir) => fs.mkdirSync(path.join(dir, 'trans.txt'))},
  {name: 'standard output full', input: 'hello\n'.repeat(5000), stdout: '/dev/full'},
  {name: 'standard input a directory', input: null, stdin: '/'},
];
const asked = 'What time is it?\nWhat is the date?\nx\n';
for (const c of clocks) {
  zones.forEach((tz, z) => cases.push({name: `the clock at ${c.name} in ${tz}`, input: asked, tz, at: c.at, says: sentences(c.want[z])}));
}

// Zones with the seconds of their summer time's changes (none: only the table's and random ones).
const tzs = [
  {tz: 'XYZ-05:45'},
  {tz: 'EST5EDT,M3.2.0,M11.1.0', changes: [3161574000, 3182133600, 4076636400, 4097196000]},
  {tz: 'AEST-10AEDT,M10.1.0,M4.1.0/3', changes: [3163939200, 3179664000]},  // summer across the new year
  {tz: 'CET-1CEST,M3.5.0,M10.5.0/3', changes: [4078429200, 4096573200]},
  {tz: 'NST3:30NDT,M3.2.0/0:01,M11.1.0/0:01'},
  {tz: '<+0530>-5:30'},
  {tz: '<-03>3<-02>,M3.5.0/-2,M10.5.0/-1'},  // times of day before midnight
  {tz: 'XXX3YYY,J60/2,J300/2'},  // days of the year with no leap day
  {tz: 'XXX3YYY,59/2,299'},  // days of the year from 0, leap days counted
  {tz: 'ABC-14:30:15DEF-15:45,M3.2.0,M11.1.0'},  // seconds in the offset, and summer time's own
  {tz: 'ABC-5:30DEF,M3.2.0,M11.1.0/1:30,'},  // summer time an hour ahead, and a comma that ends it
  {tz: 'ABC+25'},  // past 24 hours, as glibc cuts it
  {tz: 'America/St_Johns', changes: [4076631000, 4097190600]},
  {tz: 'Europe/Paris', changes: [4078429200, 4096573200]},
  {tz: ':Australia/Adelaide'},
  {tz: '/usr/share/zoneinfo/Asia/Tokyo'},
];
const ask = 'What time is it?\nWhat is the date?\nx\n';
for (const z of tzs) {
  const seconds = [...clocks.map((c) => c.at), ...(z.changes || []).flatMap((t) => [t - 1, t])];
  for (const at of seconds) cases.push({name: `the clock at ${at} in ${z.tz}`, input: ask, tz: z.tz, at});
}
// What cannot be read is said once, and the clock then goes on in UTC, as glibc's does;
// or, for a summer time whose rule cannot be read, in the standard time alone, where glibc
// makes what it can of the rule.
for (const tz of ['Foo/Bar', 'Asia']) cases.push({name: `the clock in ${tz}`, input: ask, tz, at: 3171328829, warns: true});
// With no zone files, a name node knows is told as node knows it, and said so.
cases.push({name: 'no zone files', input: ask, tz: 'Asia/Kolkata', at: 3171328829, warns: true, nodeenv: {TZDIR: '/nonexistent'}});
cases.push({name: 'a summer time\'s rule that cannot be read', input: ask, tz: 'EST5EDT,M13.2.0,M11.1.0', at: 3171328829,
  warns: true, unlike: true, says: sentences(['11:40 PM', 'June 29, 2070'])});

// Random conversations at random seconds in UTC, from a seed that a failure names.
const seed = Number(process.env.PALAVER_SEED || Date.now() % 1000000);
let state = seed;
function random(n) {  // 0 to n - 1, by mulberry32
  state = (state + 0x6d2b79f5) | 0;
  let t = Math.imul(state ^ (state >>> 15), 1 | state);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * n);
}
const said = ['What time is it?', 'What is the date?', 'what TIME is it', 'what is the DATE?', 'hello', 'i want cake',
  'because', 'i am sad', 'thank you', 'can you help', 'you are nice', 'no', 'yes', 'so what', 'maybe,', 'why?!'];
const from = Date.UTC(1971, 0, 1) / 1000, to = Date.UTC(2100, 0, 1) / 1000;
for (let i = 0, n = Number(process.env.PALAVER_RANDOM || 200); i < n; ++i) {
  const at = from + random(to - from), lines = [];
  for (let k = 1 + random(6); k > 0; --k) lines.push(said[random(said.length)]);
  cases.push({name: `random conversation ${i} (seed ${seed}) at ${at}`, input: lines.join('\n') + '\nx\n', tz: 'UTC', at});
}
for (const z of tzs) {
  for (let i = 0; i < 5; ++i) {
    const at = from + random(to - from);
    cases.push({name: `the clock at ${at} (seed ${seed}) in ${z.tz}`, input: ask, tz: z.tz, at});
  }
}

// One run in a fresh folder: what it wrote, its status and the trans.txt it left.
function run(program, c, env) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'palaver-aslinux-'));
  if (c.plant) c.plant(dir);
  return new Promise((done) => {
    const stdin = c.stdin ? fs.openSync(c.stdin, 'r') : 'pipe';
    const stdout = c.stdout ? fs.openSync(c.stdout, 'w') : 'pipe';
    const clock = c.at === undefined ? {} : {PALAVER_FROZEN: String(c.at)};
    const child = spawn(program, c.args || ['/t'], {cwd: dir, env: {...env, ...clock, TZ: c.tz || 'UTC0'}, stdio: [stdin, stdout, 'pipe']});
    const out = [], err = [];
    if (child.stdout) child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    if (child.stdin) {
      child.stdin.on('error', () => {});  // a program that stops reading: what it wrote tells
      child.stdin.end(c.input === null ? '' : Buffer.from(c.input, c.binary ? 'latin1' : 'utf8'));
    }
    child.on('close', (status, signal) => {
      const trans = path.join(dir, 'trans.txt');
      const plain = fs.existsSync(trans) && fs.lstatSync(trans).isFile();
      const got = {out: Buffer.concat(out).toString('latin1'), err: Buffer.concat(err).toString('latin1'),
        status: signal || status, trans: plain ? fs.readFileSync(trans, 'latin1') : null};
      fs.rmSync(dir, {recursive: true});
      done(got);
    });
  });
}

const base = {...process.env};
for (const name of ['LANG', 'LC_ALL', 'LC_CTYPE', 'LANGUAGE', 'NO_COLOR', 'LD_PRELOAD']) delete base[name];
base.TERM = 'xterm';
// A few conversations at a time, as many as the machine has cores.
const results = [];
let next = 0;
await Promise.all(Array.from({length: os.availableParallelism()}, async () => {
  while (next < cases.length) {
    const i = next++;
    results[i] = await Promise.all([run(linux, cases[i], {...base, LD_PRELOAD: frozen}), run(nodepalaver, cases[i], {...base, ...cases[i].nodeenv})]);
  }
}));
let failed = 0;
cases.forEach((c, i) => {
  const [want, got] = results[i];
  if (c.warns) {
    const said = got.err.split('\n').filter((l) => l.startsWith('palaver: cannot read the time zone '));
    if (said.length === 1 && said[0].startsWith(`palaver: cannot read the time zone ${JSON.stringify(c.tz)}: `)) {
      got.err = got.err.replace(said[0] + '\n', '');
    } else {
      ++failed;
      console.error(`${c.name}: node does not say once that it cannot read the zone:\n  ${JSON.stringify(got.err)}`);
    }
  }
  for (const what of c.unlike ? ['err', 'status'] : ['out', 'err', 'status', 'trans']) {
    if (want[what] === got[what]) continue;
    ++failed;
    console.error(`${c.name}: ${what} differs\n  Linux: ${JSON.stringify(want[what])}\n  node:  ${JSON.stringify(got[what])}`);
  }
  for (const sentence of c.says || []) {
    if (got.out.includes(sentence)) continue;
    ++failed;
    console.error(`${c.name}: node does not say ${JSON.stringify(sentence)}:\n  ${JSON.stringify(got.out)}`);
  }
  if (!want.out.includes('COMPUTER:') && !c.stdout) {
    ++failed;
    console.error(`${c.name}: the Linux build held no conversation: ${JSON.stringify(want)}`);
  }
});
if (failed) process.exit(1);
console.log(`palaver.js under node wrote what the Linux build wrote, byte for byte, in ${cases.length} conversations` +
  ` (random ones from seed ${seed})`);
