// The page in headless chromium, served on 127.0.0.1, against the Linux build on libvterm:
// one conversation typed as key events (keys of the line editor, a paste, a resize), its
// screens read back from the terminal component (rows, colours, cursor) and compared with
// those the Linux build draws for the same keys and the same clock that stands still; the
// trans.txt the page saves compared byte for byte with the Linux build's; then talking
// again, from the keyboard alone. With a fifth argument, the page after the paste is also
// saved as a picture there. Then the clock past 2038 in the page: the seconds of clocks.mjs,
// each in a conversation of its own, in the browser's zone set to each of their zones. And
// the pause that decides a key begun and not ended: ESC [ alone, then A, is not Up.
//
// node page.mjs BUILD-DIR SCREENS PALAVER FROZEN-CLOCK [PICTURE]
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {clocks, sentences, zones} from './clocks.mjs';
import {serve} from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const {chromium} = await import(path.join(here, '../../web/node_modules/playwright-core/index.mjs'));
const [build, screens, palaver, frozenlib, picture] = process.argv.slice(2);
const frozen = 1798117620;  // as tests/frozen.cpp: Thursday, 24 December 2026, 13:07:00 UTC

// What xterm.js sends for each key the conversation presses, which the Linux build is typed.
const sends = {
  Enter: '\r', Backspace: '\x7f', Delete: '\x1b[3~', ArrowLeft: '\x1b[D', ArrowRight: '\x1b[C',
  ArrowUp: '\x1b[A', ArrowDown: '\x1b[B', Home: '\x1b[H', End: '\x1b[F', F5: '\x1b[15~',
  'Control+A': '\x01', 'Control+B': '\x02', 'Control+C': '\x03', 'Control+D': '\x04', 'Control+E': '\x05', 'Control+F': '\x06',
  'Control+K': '\x0b', 'Control+L': '\x0c', 'Control+U': '\x15', 'Control+W': '\x17',
};
// The conversation: text typed, keys pressed, a paste, a resize, and where to look.
const steps = [
  {look: 'the banner'},
  {type: 'I want a new car'}, {press: 'Enter'}, {look: 'a keyword answer'},
  {type: 'What time is it?'}, {press: 'Enter'}, {look: 'the clock'},
  {type: 'hellp'}, {press: 'Backspace'}, {type: 'o'}, {press: 'Enter'}, {look: 'Backspace'},
  {keys: 'Café Ω'}, {press: 'Backspace'}, {press: 'Enter'}, {look: 'letters beyond ASCII'},
  {type: 'abc def'}, {press: 'Control+W'}, {type: 'xyz'},
  {press: 'ArrowLeft'}, {press: 'ArrowLeft'}, {type: '-'}, {press: 'Home'}, {type: '>'}, {press: 'End'},
  {press: 'ArrowLeft'}, {press: 'Delete'}, {press: 'F5'},
  {look: 'Ctrl-W, Left, Home, End and Delete, and a key that does nothing'},
  {press: 'ArrowUp'}, {look: 'Up: the line before'}, {press: 'ArrowDown'}, {look: 'Down: the line typed, kept'},
  {press: 'Enter'}, {leadin: true}, {look: 'a general prompt after its wait'},
  {type: 'abcd'}, {press: 'Control+A'}, {press: 'Control+F'}, {press: 'Control+D'}, {press: 'Control+E'},
  {press: 'Control+B'}, {press: 'Control+B'}, {press: 'Control+K'}, {press: 'Control+L'},
  {look: 'Ctrl-A, Ctrl-F, Ctrl-D, Ctrl-E, Ctrl-B and Ctrl-K; a control key of no use here in the line as ^L'},
  {press: 'Backspace'}, {press: 'Backspace'},
  {type: 'garbage'}, {press: 'ArrowLeft'}, {press: 'Control+U'}, {type: 'Is it raining?'}, {press: 'Enter'}, {look: 'Ctrl-U'},
  {paste: 'hello\nI am fine\n'}, {look: 'a paste of two lines'},
  {resize: [18, 60]}, {look: 'the redraw at a new size'},
  {type: 'because I can'}, {press: 'Enter'}, {look: 'typing after the resize'},
  {type: 'x'}, {press: 'Enter'}, {end: true},
];

// What a person sees of a screen: a blank's text colour is nobody's to see (libvterm keeps
// the pen's in an erased cell, xterm.js its own), and a row ends at its last character.
function seen(screen) {
  const rows = screen.rows.map((r) => r.replace(/ +$/, ''));
  const fg = screen.fg.map((row, r) => row.map((f, c) => ((rows[r][c] || ' ') === ' ' ? null : f)));
  return {...screen, rows, fg};
}

function hex(s) { return Buffer.from(s, 'utf8').toString('hex'); }

// The Linux build's screens at each look, and its trans.txt last.
function linux() {
  const lines = [];
  for (const s of steps) {
    if (s.type || s.keys) lines.push('keys ' + hex(s.type || s.keys));
    if (s.press) lines.push('keys ' + hex(sends[s.press]));
    if (s.paste) lines.push('keys ' + hex('\x1b[200~' + s.paste.replace(/\r?\n/g, '\r') + '\x1b[201~'));
    if (s.resize) lines.push(`resize ${s.resize[0]} ${s.resize[1]}`);
    if (s.look) lines.push('look');
    if (s.end) lines.push('end');
  }
  const out = execFileSync(screens, [palaver, frozenlib, '/t'], {input: lines.join('\n') + '\n', timeout: 120000});
  return JSON.parse(out);
}

// The page at each second of clocks.mjs, in each of its zones as the browser's zone: the
// clock stands at the second the address's fragment names. Answers what went wrong.
async function pastclocks(browser, origin) {
  const wrong = [];
  for (const [z, timezoneId] of zones.entries()) {
    const context = await browser.newContext({viewport: {width: 1000, height: 700}, timezoneId});
    await context.addInitScript('Date.now = () => Number(location.hash.slice(1)) * 1000;');
    const page = await context.newPage();
    for (const c of clocks) {
      await page.goto(`${origin}/#${c.at}`);
      await page.waitForFunction(() => window.page.conversation?.page.idle(), null, {timeout: 30000});
      await page.keyboard.type('What time is it?');
      await page.keyboard.press('Enter');
      await page.keyboard.type('What is the date?');
      await page.keyboard.press('Enter');
      const rows = () => {
        const b = window.page.term.buffer.active, all = [];
        for (let y = 0; y < b.length; ++y) all.push(b.getLine(y).translateToString(true).trimEnd());
        return all;
      };
      const shown = await page.waitForFunction((f) => {
        const all = eval(f)();
        return all.some((r) => r.startsWith('COMPUTER:  Today is')) && all;
      }, `(${rows})`, {timeout: 30000}).then((h) => h.jsonValue(), () => page.evaluate(`(${rows})()`));
      for (const sentence of sentences(c.want[z])) {
        const row = sentence.replace(/\r\n/g, '');
        if (!shown.includes(row)) wrong.push(`at ${c.name} in ${timezoneId} the page does not say ${JSON.stringify(row)}:\n${shown.join('\n')}`);
      }
    }
    await context.close();
  }
  return wrong;
}

// ESC [ as the start of a key, and then nothing: after the editor's pause it is taken for
// what it is, and the A typed after it is a letter, as on Linux, not the end of Up, which
// would bring back the line before. Answers what went wrong.
async function pause(browser, origin) {
  const context = await browser.newContext({viewport: {width: 1000, height: 700}, timezoneId: 'UTC'});
  await context.addInitScript(`Date.now = () => ${frozen * 1000};`);
  const page = await context.newPage();
  await page.goto(origin + '/');
  const idle = () => page.waitForFunction(() => window.page.conversation?.page.idle(), null, {timeout: 30000});
  await idle();
  await page.keyboard.type('hello');
  await page.keyboard.press('Enter');
  await idle();
  // Both bytes at once, as a terminal's one read has them; then the wait with its patience
  // comes and goes, and palaver waits for a key with none.
  const before = await page.evaluate(() => window.page.conversation.module.waits.n);
  await page.evaluate(() => window.page.conversation.page.type(new Uint8Array([0x1b, 0x5b])));
  const waited = await page.waitForFunction((n) => {
    const w = window.page.conversation.module.waits;
    return w.n > n + 1 && w.patience === -1 && window.page.conversation.page.idle();
  }, before, {timeout: 30000}).then(() => true, () => false);
  await page.keyboard.type('A');
  await page.keyboard.press('Enter');
  await idle();
  const b = await page.evaluate(() => {
    const t = window.page.term.buffer.active, rows = [];
    for (let y = 0; y < window.page.term.rows; ++y) rows.push(t.getLine(t.viewportY + y).translateToString(true).trimEnd());
    return rows;
  });
  await context.close();
  const hexes = ['keys ' + hex('hello\r'), 'look', 'keys 1b5b', 'look', 'keys ' + hex('A\r'), 'look'];
  const linuxs = JSON.parse(execFileSync(screens, [palaver, frozenlib], {input: hexes.join('\n') + '\n', timeout: 120000}));
  const want = seen(linuxs[2]).rows;
  const wrong = [];
  if (!waited) wrong.push('after ESC [ the page never came to wait with no patience');
  if (JSON.stringify(b) !== JSON.stringify(want)) wrong.push(`after ESC [ and A the page shows\n${b.join('\n')}\nwhere the Linux build shows\n${want.join('\n')}`);
  return wrong;
}

const {origin, asked, close} = await serve(build);
const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox']});
const failures = [];
try {
  const context = await browser.newContext({viewport: {width: 1000, height: 700}, timezoneId: 'UTC', acceptDownloads: true});
  // The page's wall clock stands still at the Linux build's second; its steady clock runs.
  await context.addInitScript(`Date.now = () => ${frozen * 1000};`);
  const page = await context.newPage();
  const elsewhere = [];
  page.on('request', (r) => { if (!r.url().startsWith(origin + '/')) elsewhere.push(r.url()); });
  page.on('pageerror', (e) => failures.push('the page threw: ' + e.message));
  await page.goto(origin + '/?t');

  const idle = () => page.waitForFunction(() => {
    const c = window.page.conversation;
    return c && (c.over || c.page.idle());
  }, null, {timeout: 30000});
  const over = () => page.waitForFunction(() => window.page.conversation.over, null, {timeout: 30000});
  // The screen as the terminal component holds it: as the Linux build's screens tell it.
  const look = () => page.evaluate(() => {
    const t = window.page.term, b = t.buffer.active;
    const colour = (cell, fore) => fore ? (cell.isFgDefault() ? -1 : cell.isFgPalette() ? cell.getFgColor() : -2)
      : (cell.isBgDefault() ? -1 : cell.isBgPalette() ? cell.getBgColor() : -2);
    const rows = [], fg = [], bg = [];
    for (let y = 0; y < t.rows; ++y) {
      const line = b.getLine(b.viewportY + y);
      rows.push(line.translateToString(true));
      const f = [], g = [];
      for (let x = 0; x < t.cols; ++x) {
        const cell = line.getCell(x);
        f.push(colour(cell, true));
        g.push(colour(cell, false));
      }
      fg.push(f);
      bg.push(g);
    }
    const shape = t._core.coreService.decPrivateModes.cursorStyle || t.options.cursorStyle;
    return {rows, fg, bg, cursor: [b.cursorY, b.cursorX], block: shape === 'block'};
  });
  const paste = (text) => page.evaluate((s) => {
    const data = new DataTransfer();
    data.setData('text/plain', s);
    document.querySelector('.xterm-helper-textarea').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  }, text);

  // Letters as a keyboard or an input method hands them to the page: a key event with its
  // text (the test's keyboard.type would put a letter beyond its layout in by an input
  // event, which xterm.js takes only outside its screen-reader mode).
  const cdp = await context.newCDPSession(page);
  const letters = async (text) => {
    for (const ch of text) {
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', text: ch, unmodifiedText: ch, key: ch});
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: ch});
    }
  };

  const want = linux();
  const looks = [];
  await idle();
  for (const s of steps) {
    if (s.type) await page.keyboard.type(s.type);
    if (s.keys) await letters(s.keys);
    // While the answer waits for its second (the clock stands still: the steady clock's
    // second), the lead-in is on the screen already, and the answer not yet.
    if (s.leadin) {
      await page.waitForFunction(() => {
        const b = window.page.term.buffer.active;
        return b.getLine(b.baseY + b.cursorY).translateToString(true).trimEnd() === 'COMPUTER:';
      }, null, {timeout: 900}).catch(() => failures.push('the lead-in did not show while the answer waited'));
    }
    if (s.press) await page.keyboard.press(s.press);
    if (s.paste) await paste(s.paste);
    if (s.resize) await page.evaluate(([r, c]) => window.page.term.resize(c, r), s.resize);
    if (s.look || s.end) {
      if (s.end) await over();
      await idle();
      looks.push({what: s.look || 'the parting', screen: seen(await look())});
      if (picture && s.look === 'a paste of two lines') await page.screenshot({path: picture});
    }
  }
  for (let i = 0; i < looks.length; ++i) {
    const got = looks[i].screen, linuxs = seen(want[i]);
    try {
      assert.deepEqual(got, linuxs);
    } catch (e) {
      failures.push(`${looks[i].what}: the page shows\n${got.rows.join('\n')}\n` +
        `cursor ${got.cursor}, where the Linux build shows\n${linuxs.rows.join('\n')}\n` +
        `cursor ${linuxs.cursor}\n${e.message.slice(0, 1500)}`);
    }
  }

  // Talking again, with no reload and from the keyboard: the button has the focus.
  const focused = await page.evaluate(() => document.activeElement.id);
  if (focused !== 'again') failures.push('after the parting the focus is on ' + JSON.stringify(focused) + ', not the button to talk again');

  // trans.txt, saved from the link, byte for byte the Linux build's.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const saved = fs.readFileSync(await download.path(), 'latin1');
  const kept = Buffer.from(want[want.length - 1], 'utf8').toString('latin1');
  if (download.suggestedFilename() !== 'trans.txt') failures.push('the link saves ' + download.suggestedFilename());
  if (saved !== kept) failures.push(`the saved trans.txt:\n${JSON.stringify(saved)}\nthe Linux build's:\n${JSON.stringify(kept)}`);

  await page.focus('#again');

  await page.keyboard.press('Enter');
  await idle();
  try {
    assert.deepEqual(seen(await look()), seen(want[0]));
  } catch (e) {
    failures.push('talking again does not begin as the first conversation did: ' + e.message.slice(0, 1500));
  }
  await page.keyboard.type('hello');
  await page.keyboard.press('Enter');
  await idle();
  const again = seen(await look()).rows;
  if (again[11] !== 'YOU:  hello' || again[13] !== 'COMPUTER:  Hello.') failures.push('the second conversation shows\n' + again.join('\n'));
  // What a screen reader reads: the rows in the terminal's accessibility tree.
  const tree = () => document.querySelector('.xterm-accessibility-tree')?.textContent || '';
  const read = await page.waitForFunction(() => {
    const t = document.querySelector('.xterm-accessibility-tree')?.textContent || '';
    return t.includes('COMPUTER:  Hello.') && t;
  }, null, {timeout: 5000}).then((h) => h.jsonValue(), () => page.evaluate(tree));
  if (!read.includes('COMPUTER:  Hello.')) failures.push('a screen reader is given ' + JSON.stringify(read.slice(0, 300)));
  // The keyboard alone leaves the terminal for the page's controls, and comes back to it.
  const focus = () => page.evaluate(() => document.activeElement.id || document.activeElement.className);
  await page.keyboard.press('Shift+Tab');
  const left = await focus();
  await page.keyboard.press('Tab');
  const back = await focus();
  if (left !== 'save' || !back.includes('xterm-helper-textarea')) failures.push(`Shift-Tab from the terminal reaches ${left}, and Tab then ${back}`);
  // A page has no signals: Ctrl-C, which ends palaver on a terminal, stands in the line.
  await page.keyboard.press('Control+C');
  await idle();
  const typed = seen(await look());
  if (typed.rows[typed.cursor[0]] !== 'YOU:  ^C') failures.push('Ctrl-C shows as ' + JSON.stringify(typed.rows[typed.cursor[0]]));
  await page.keyboard.press('Backspace');
  // Ctrl-D on an empty line closes the input, which parts as x does.
  await page.keyboard.press('Control+D');
  await over();
  await idle();
  const closed = seen(await look()).rows;
  if (closed[0] !== 'Bye.' || closed.slice(1).some((r) => r !== '')) failures.push('Ctrl-D on an empty line leaves\n' + closed.join('\n'));
  // From the parting, Shift-Tab twice reaches the checkbox, and Space starts a conversation
  // without the transcript.
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  const control = await page.evaluate(() => document.activeElement.id);
  if (control !== 'transcript') failures.push('Shift-Tab twice from "Talk again" reaches ' + JSON.stringify(control));
  await page.keyboard.press('Space');
  await idle();
  const plain = await page.evaluate(() => [window.page.conversation.module.arguments.length, document.getElementById('save').hidden]);
  const fresh = seen(await look()).rows;
  if (plain[0] !== 0 || !plain[1] || fresh[9] !== 'COMPUTER:  Talk to me.') failures.push(`unchecking the transcript gives arguments ${plain[0]}, the link hidden ${plain[1]}, and\n${fresh.join('\n')}`);
  if (asked.some((u) => u.includes('favicon'))) failures.push('the page asks for a favicon');
  if (elsewhere.length) failures.push('the page asks another host for ' + elsewhere.join(', '));
  const reloads = asked.filter((u) => u === '/?t').length;
  if (reloads !== 1) failures.push(`the page was loaded ${reloads} times`);
  failures.push(...await pastclocks(browser, origin));
  failures.push(...await pause(browser, origin));
} finally {
  await browser.close();
  close();
}
if (failures.length) {
  console.error(failures.join('\n\n'));
  process.exit(1);
}
console.log(`the page in chromium showed the Linux build's ${steps.filter((s) => s.look).length + 1} screens, saved its trans.txt, and talked again;` +
  ` it told the time and the date at ${clocks.length} seconds past 2038 in ${zones.length} zones, and paused to end a lone ESC [`);
