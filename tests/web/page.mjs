// The page in headless chromium, served on 127.0.0.1, as a visitor uses it, against the
// Linux build on libvterm: one conversation typed as key events (keys of the line editor, a
// paste, the window resized), its screens read back from the terminal component (rows,
// colours, cursor) and compared with those the Linux build draws for the same keys and the
// same clock that stands still; trans.txt and the conversation saved while it goes on, after
// the parting and after talking again, trans.txt byte for byte the Linux build's and the
// conversation whole after the parting; then talking again, from the keyboard alone. Then
// the page at a desktop's and a phone's window: the terminal fills it and nothing scrolls,
// the focus goes only to what is shown, the keys' list opens from the keyboard, and
// axe-core finds nothing to fault. Then the clock past 2038 in the page: the seconds of
// clocks.mjs, each in a conversation of its own, in the browser's zone set to each of their
// zones. With a fifth argument, the pictures of the page at both windows are saved there
// (PICTURE, and PICTURE with -phone before its extension). And the pause that decides a
// key begun and not ended: ESC [ alone, then A, is not Up.
//
// node page.mjs SITE-DIR SCREENS PALAVER FROZEN-CLOCK [PICTURE]
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {clocks, sentences, zones} from './clocks.mjs';
import {serve} from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const {chromium} = await import(path.join(here, '../../web/node_modules/playwright-core/index.mjs'));
const [site, screens, palaver, frozenlib, picture] = process.argv.slice(2);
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
  {type: 'What time is it?'}, {press: 'Enter'}, {look: 'the clock'}, {save: true},
  {type: 'hellp'}, {press: 'Backspace'}, {type: 'o'}, {press: 'Enter'}, {look: 'Backspace'},
  {keys: 'Café Ω'}, {press: 'Backspace'}, {press: 'Enter'}, {look: 'letters beyond ASCII'},
  {type: 'abc def'}, {press: 'Control+W'}, {type: 'xyz'},
  {press: 'ArrowLeft'}, {press: 'ArrowLeft'}, {type: '-'}, {press: 'Home'}, {type: '>'}, {press: 'End'},
  {press: 'ArrowLeft'}, {press: 'Delete'}, {press: 'F5'},
  {look: 'Ctrl-W, Left, Home, End and Delete, and a key that does nothing'},
  {press: 'ArrowUp'}, {look: 'Up: the line before'}, {press: 'ArrowDown'}, {look: 'Down: the line typed, kept'},
  {press: 'Enter', leadin: true}, {look: 'a general prompt after its wait'},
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

// A trans.txt or a saved conversation as lines to compare: no CR, no blanks at a line's
// end, and no empty lines (the saved text keeps the rows a person saw, trans.txt the texts).
const plain = (t) => t.replace(/\r/g, '').split('\n').map((l) => l.trimEnd()).filter((l) => l);

// The page at each second of clocks.mjs, in each of its zones as the browser's zone: the
// clock stands at the second the address's fragment names. Answers what went wrong.
async function pastclocks(browser, origin) {
  const wrong = [];
  for (const [z, timezoneId] of zones.entries()) {
    const context = await browser.newContext({viewport: {width: 1000, height: 700}, timezoneId});
    await context.addInitScript('Date.now = () => Number(location.hash.slice(1)) * 1000;');
    const page = await context.newPage();
    for (const c of clocks) {
      // A parameter of its own, so that each is a page loaded anew: a fragment alone would go
      // on with the conversation before, where an answer of the clock before is seen.
      await page.goto(`${origin}/?at=${c.at}#${c.at}`);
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
  // The page's terminal fits its window and the Linux build's is 24 rows: the rows below the
  // last one written are blank on both.
  const want = seen(linuxs[2]).rows;
  while (want.length && want[want.length - 1] === '') want.pop();
  while (b.length > want.length && b[b.length - 1] === '') b.pop();
  const wrong = [];
  if (!waited) wrong.push('after ESC [ the page never came to wait with no patience');
  if (JSON.stringify(b) !== JSON.stringify(want)) wrong.push(`after ESC [ and A the page shows\n${b.join('\n')}\nwhere the Linux build shows\n${want.join('\n')}`);
  return wrong;
}

const {origin, asked, close} = await serve(site);
const browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox']});
const failures = [];
const elsewhere = [];

// A visitor's tab at a window of that size, on the page at that address, with the wall clock
// standing still at the Linux build's second (its steady clock runs) and the browser at UTC.
async function visit(viewport, address) {
  const context = await browser.newContext({viewport, timezoneId: 'UTC', acceptDownloads: true});
  await context.addInitScript(`Date.now = () => ${frozen * 1000};`);
  const page = await context.newPage();
  page.on('request', (r) => { if (!r.url().startsWith(origin + '/')) elsewhere.push(r.url()); });
  page.on('pageerror', (e) => failures.push('the page threw: ' + e.message));
  page.loads = 0;
  page.on('request', (r) => { if (r.isNavigationRequest()) ++page.loads; });
  await page.goto(origin + address);
  return page;
}

const idle = (page) => page.waitForFunction(() => {
  const c = window.page.conversation;
  return c && (c.over || c.page.idle());
}, null, {timeout: 30000});
const over = (page) => page.waitForFunction(() => window.page.conversation.over, null, {timeout: 30000});
// The screen as the terminal component holds it: as the Linux build's screens tell it.
const look = (page) => page.evaluate(() => {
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
// What the link of that id saves, clicked: its file's name and its bytes as Latin-1.
async function saved(page, id) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#' + id)]);
  return {name: download.suggestedFilename(), text: fs.readFileSync(await download.path(), 'latin1')};
}
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.className);
// The window at that size, once the page has fitted the terminal to it.
async function resized(page, viewport) {
  await page.setViewportSize(viewport);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}
const size = (page) => page.evaluate(() => [window.page.term.cols, window.page.term.rows]);

// The window at which this browser fits the terminal to cols by rows, found on a page of its
// own: the cell's size is the font's, which is this machine's.
async function windowfor(probe, cols, rows) {
  let viewport = {width: 1000, height: 700};
  for (let tries = 0; tries < 6; ++tries) {
    await resized(probe, viewport);
    const got = await probe.evaluate(() => {
      const cell = window.page.term._core._renderService.dimensions.css.cell;
      return {cols: window.page.term.cols, rows: window.page.term.rows, width: cell.width, height: cell.height};
    });
    if (got.cols === cols && got.rows === rows) return viewport;
    const step = (want, has, cell) => (want === has ? 0 : Math.floor((want - has + 0.5) * cell));
    viewport = {width: viewport.width + step(cols, got.cols, got.width), height: viewport.height + step(rows, got.rows, got.height)};
  }
  throw new Error(`no window fits the terminal to ${cols} by ${rows}`);
}

// The conversation of the steps, beside the Linux build's, with trans.txt and the
// conversation saved on the way, after the parting and after talking again.
async function conversation() {
  const probe = await visit({width: 1000, height: 700}, '/?t');
  const classic = await windowfor(probe, 80, 24), smaller = await windowfor(probe, 60, 18);
  await probe.context().close();

  const page = await visit(classic, '/?t');
  const paste = (text) => page.evaluate((s) => {
    const data = new DataTransfer();
    data.setData('text/plain', s);
    document.querySelector('.xterm-helper-textarea').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
  }, text);
  // Letters as a keyboard or an input method hands them to the page: a key event with its
  // text (the test's keyboard.type would put a letter beyond its layout in by an input
  // event, which xterm.js takes only outside its screen-reader mode).
  const cdp = await page.context().newCDPSession(page);
  const letters = async (text) => {
    for (const ch of text) {
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', text: ch, unmodifiedText: ch, key: ch});
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: ch});
    }
  };

  const want = linux();
  const kept = Buffer.from(want[want.length - 1], 'utf8').toString('latin1');
  const looks = [];
  let early = null;
  await idle(page);
  for (const s of steps) {
    if (s.type) await page.keyboard.type(s.type);
    if (s.keys) await letters(s.keys);
    // While the answer waits for its second (the clock stands still: the steady clock's
    // second), the lead-in is on the screen already, and the answer not yet. Each write the
    // terminal takes is looked at once it is drawn, so that a page drawing slowly on a busy
    // machine sees the lead-in alone as surely as a quick one.
    if (s.leadin) {
      await page.evaluate(() => {
        const t = window.page.term, write = t.write;
        window.leadin = false;
        t.write = (data, drawn) => write.call(t, data, () => {
          const b = t.buffer.active;
          if (b.getLine(b.baseY + b.cursorY).translateToString(true).trimEnd() === 'COMPUTER:') window.leadin = true;
          if (drawn) drawn();
        });
      });
    }
    if (s.press) await page.keyboard.press(s.press);
    if (s.leadin) {
      await idle(page);
      const shown = await page.evaluate(() => {
        delete window.page.term.write;  // the terminal's own again
        return window.leadin;
      });
      if (!shown) failures.push('the lead-in did not show while the answer waited');
    }
    if (s.paste) await paste(s.paste);
    if (s.resize) await resized(page, smaller);
    // Both saved while the conversation goes on, and the keyboard back in the terminal by
    // Tab from the last link.
    if (s.save) {
      early = {said: await saved(page, 'said'), trans: await saved(page, 'save')};
      await page.keyboard.press('Tab');
      const at = await focused(page);
      if (!at.includes('xterm-helper-textarea')) failures.push('Tab from "Save trans.txt" reaches ' + JSON.stringify(at));
    }
    if (s.look || s.end) {
      if (s.end) await over(page);
      await idle(page);
      looks.push({what: s.look || 'the parting', screen: seen(await look(page))});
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
  const after = await focused(page);
  if (after !== 'again') failures.push('after the parting the focus is on ' + JSON.stringify(after) + ', not the button to talk again');

  // trans.txt, saved from the link while the conversation went on and after the parting: as
  // far as it had come, and then byte for byte the Linux build's.
  const trans = await saved(page, 'save');
  if (trans.name !== 'trans.txt') failures.push('the link saves ' + trans.name);
  if (trans.text !== kept) failures.push(`the saved trans.txt:\n${JSON.stringify(trans.text)}\nthe Linux build's:\n${JSON.stringify(kept)}`);
  const clock = kept.indexOf('It is now');
  const sofar = kept.slice(0, kept.indexOf('YOU:  ', clock) + 6);
  if (early.trans.text !== sofar) failures.push(`trans.txt saved after the clock's answer:\n${JSON.stringify(early.trans.text)}\nwhere it stood:\n${JSON.stringify(sofar)}`);
  // The conversation, readable after the parting and saved as plain text: every line of it
  // in order, the exit line too, which trans.txt leaves out; while it went on, as far as it
  // had come, with the prompt last.
  const whole = plain(kept);
  whole[whole.lastIndexOf('YOU:')] = 'YOU:  x';
  const said = await saved(page, 'said');
  if (said.name !== 'conversation.txt') failures.push('the conversation is saved as ' + said.name);
  if (!said.text.endsWith('\n') || said.text.includes('\r') || said.text.includes('\x1b')) failures.push('the saved conversation is not plain text: ' + JSON.stringify(said.text));
  try {
    assert.deepEqual(plain(said.text), whole);
  } catch (e) {
    failures.push('the conversation saved after the parting is not the whole of it: ' + e.message.slice(0, 2500));
  }
  try {
    assert.deepEqual(plain(early.said.text), plain(sofar));
  } catch (e) {
    failures.push('the conversation saved after the clock\'s answer: ' + e.message.slice(0, 1500));
  }
  // What the terminal holds, scrolled back: the conversation, not only the parting.
  const shown = await page.evaluate(() => {
    const b = window.page.term.buffer.active, rows = [];
    for (let y = 0; y < b.length; ++y) rows.push(b.getLine(y).translateToString(true));
    return rows.join('\n');
  });
  for (const line of ['YOU:  I want a new car', 'YOU:  because I can', 'YOU:  x', '{TERMINATING CONVERSATION}']) {
    if (!shown.includes(line)) failures.push(`after the parting the terminal no longer holds ${JSON.stringify(line)}`);
  }

  // Talking again at the classic size: it begins as the first one did, and what is saved is
  // the new conversation's.
  await resized(page, classic);
  await page.focus('#again');
  await page.keyboard.press('Enter');
  await idle(page);
  try {
    assert.deepEqual(seen(await look(page)), seen(want[0]));
  } catch (e) {
    failures.push('talking again does not begin as the first conversation did: ' + e.message.slice(0, 1500));
  }
  await page.keyboard.type('hello');
  await page.keyboard.press('Enter');
  await idle(page);
  const again = seen(await look(page)).rows;
  if (again[11] !== 'YOU:  hello' || again[13] !== 'COMPUTER:  Hello.') failures.push('the second conversation shows\n' + again.join('\n'));
  const second = kept.slice(0, kept.indexOf('YOU:  ') + 6) + 'hello\n\nCOMPUTER:  Hello.\r\n\r\nYOU:  ';
  const trans2 = await saved(page, 'save'), said2 = await saved(page, 'said');
  if (trans2.text !== second) failures.push(`trans.txt saved in the second conversation:\n${JSON.stringify(trans2.text)}\nnot\n${JSON.stringify(second)}`);
  try {
    assert.deepEqual(plain(said2.text), plain(second));
  } catch (e) {
    failures.push('the second conversation saved: ' + e.message.slice(0, 1500));
  }
  await page.focus('.xterm-helper-textarea');
  // What a screen reader reads: the rows in the terminal's accessibility tree.
  const tree = () => document.querySelector('.xterm-accessibility-tree')?.textContent || '';
  const read = await page.waitForFunction(() => {
    const t = document.querySelector('.xterm-accessibility-tree')?.textContent || '';
    return t.includes('COMPUTER:  Hello.') && t;
  }, null, {timeout: 5000}).then((h) => h.jsonValue(), () => page.evaluate(tree));
  if (!read.includes('COMPUTER:  Hello.')) failures.push('a screen reader is given ' + JSON.stringify(read.slice(0, 300)));
  // The keyboard alone leaves the terminal for the page's controls, and comes back to it.
  await page.keyboard.press('Shift+Tab');
  const left = await focused(page);
  await page.keyboard.press('Tab');
  const back = await focused(page);
  if (left !== 'save' || !back.includes('xterm-helper-textarea')) failures.push(`Shift-Tab from the terminal reaches ${left}, and Tab then ${back}`);
  // A page has no signals: Ctrl-C, which ends palaver on a terminal, stands in the line.
  await page.keyboard.press('Control+C');
  await idle(page);
  const typed = seen(await look(page));
  if (typed.rows[typed.cursor[0]] !== 'YOU:  ^C') failures.push('Ctrl-C shows as ' + JSON.stringify(typed.rows[typed.cursor[0]]));
  await page.keyboard.press('Backspace');
  // Ctrl-D on an empty line closes the input, which parts as x does.
  await page.keyboard.press('Control+D');
  await over(page);
  await idle(page);
  const closed = seen(await look(page)).rows;
  if (closed[0] !== 'Bye.' || closed.slice(1).some((r) => r !== '')) failures.push('Ctrl-D on an empty line leaves\n' + closed.join('\n'));
  // From the parting, Shift-Tab three times reaches the checkbox, and Space starts a
  // conversation without the transcript.
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Shift+Tab');
  const control = await focused(page);
  if (control !== 'transcript') failures.push('Shift-Tab three times from "Talk again" reaches ' + JSON.stringify(control));
  await page.keyboard.press('Space');
  await idle(page);
  const plainrun = await page.evaluate(() => [window.page.conversation.module.arguments.length, document.getElementById('save').hidden]);
  const fresh = seen(await look(page)).rows;
  if (plainrun[0] !== 0 || !plainrun[1] || fresh[9] !== 'COMPUTER:  Talk to me.') failures.push(`unchecking the transcript gives arguments ${plainrun[0]}, the link hidden ${plainrun[1]}, and\n${fresh.join('\n')}`);
  if (page.loads !== 1) failures.push(`the page was loaded ${page.loads} times`);
  await page.context().close();
}

// What fails the page at its window: a scroll, a terminal below the floor, cut off by its
// place or short of it by a row or a column or more, the prompt out of view.
async function fits(page, what) {
  const got = await page.evaluate(() => {
    const t = window.page.term, cell = t._core._renderService.dimensions.css.cell;
    const place = document.getElementById('terminal').getBoundingClientRect();
    const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
    const b = t.buffer.active, doc = document.documentElement;
    return {cols: t.cols, rows: t.rows, cell: [cell.width, cell.height], place: [place.width, place.height],
      screen: [screen.width, screen.height], prompt: screen.top + (b.cursorY + 1) * cell.height,
      row: b.getLine(b.baseY + b.cursorY).translateToString(true), window: [innerWidth, innerHeight],
      scroll: [doc.scrollWidth, doc.scrollHeight]};
  });
  const faults = [];
  if (got.scroll[0] > got.window[0]) faults.push(`it scrolls sideways (${got.scroll[0]} px in ${got.window[0]})`);
  if (got.scroll[1] > got.window[1]) faults.push(`it scrolls (${got.scroll[1]} px in ${got.window[1]})`);
  if (got.cols < 40 || got.rows < 12) faults.push(`the terminal is ${got.cols} by ${got.rows}, below 40 by 12`);
  const scrollbar = 14;
  if (got.screen[0] + scrollbar > got.place[0] || got.screen[1] > got.place[1]) {
    faults.push(`the terminal, ${got.screen[0]} by ${got.screen[1]} px, is cut off by its place of ${got.place[0]} by ${got.place[1]} px`);
  }
  if (got.place[0] - got.screen[0] >= got.cell[0] + scrollbar || got.place[1] - got.screen[1] >= got.cell[1]) {
    faults.push(`the terminal, ${got.screen[0]} by ${got.screen[1]} px, leaves its place of ${got.place[0]} by ${got.place[1]} px empty`);
  }
  if (got.prompt > got.window[1] || !got.row.startsWith('YOU:')) faults.push(`the prompt's row ends at ${got.prompt} px: ${JSON.stringify(got.row)}`);
  if (faults.length) failures.push(`at ${what}: ${faults.join('; ')}`);
  return got;
}

// What axe-core finds to fault on the page as it stands.
async function axe(page, what) {
  await page.addScriptTag({path: path.join(here, '../../web/node_modules/axe-core/axe.min.js')});
  const found = await page.evaluate(() => window.axe.run(document).then((r) => r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`)));
  if (found.length) failures.push(`axe-core at ${what}:\n${found.join('\n')}`);
}

// Tab from the terminal through the page and back to it: each stop is a control in view.
async function taborder(page, what) {
  await page.focus('.xterm-helper-textarea');
  const stops = [];
  for (let i = 0; i < 10; ++i) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const e = document.activeElement, box = e.getBoundingClientRect();
      const name = e.id || e.className || e.tagName;
      if (e === document.body) return {name, shown: true, body: true};
      const shown = e.checkVisibility({visibilityProperty: true}) && box.width > 0 && box.height > 0 &&
        box.bottom <= innerHeight && box.right <= innerWidth && box.top >= 0 && box.left >= 0;
      return {name, shown};
    });
    if (i === 0 && stop.body) failures.push(`at ${what} the first Tab from the terminal reaches nothing`);
    if (!stop.shown) failures.push(`at ${what} Tab reaches ${stop.name}, which is not in view`);
    stops.push(stop.name);
    if (stop.name.includes('xterm-helper-textarea')) return stops;
  }
  failures.push(`at ${what} Tab from the terminal never comes back to it: ${stops.join(', ')}`);
  return stops;
}

// The colours of the page's icon, as #rrggbb.
const iconcolours = (page) => page.evaluate(async () => {
  const img = new Image();
  img.src = document.querySelector('link[rel~=icon]').href;
  await img.decode().catch(() => null);
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 16;
  const draw = canvas.getContext('2d');
  if (img.naturalWidth) draw.drawImage(img, 0, 0, 16, 16);
  const px = draw.getImageData(0, 0, 16, 16).data, seen = new Set();
  for (let i = 0; i < px.length; i += 4) if (px[i + 3] === 255) seen.add('#' + [px[i], px[i + 1], px[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join(''));
  return [...seen];
});

// A desktop's window: the terminal fills it, the focus goes only to what is shown, the icon
// is in palaver's colours, and a resize to a phone's window gives palaver a resize:
// Backspace over a row's edge at the new width takes the character before it. A phone's
// window narrower than 40 columns of the usual font takes a smaller one, and the desktop's
// window the usual one again.
async function desktop() {
  const page = await visit({width: 1280, height: 800}, '/');
  await idle(page);
  for (const line of ['I want a new car', 'What time is it?']) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await idle(page);
  }
  await fits(page, '1280 by 800');
  const stops = await taborder(page, '1280 by 800');
  if (!stops.includes('transcript') || !stops.includes('said') || stops.includes('save') || stops.includes('again')) failures.push('at 1280 by 800 Tab goes through ' + stops.join(', '));
  await axe(page, '1280 by 800');
  const icon = await iconcolours(page);
  if (!['#000000', '#ffff55', '#55ff55'].every((c) => icon.includes(c))) failures.push(`the page's icon is drawn in ${icon.join(', ') || 'nothing'}, not palaver's black, yellow and green`);
  if (picture) await page.screenshot({path: picture});
  const wide = await size(page);
  const cell = () => page.evaluate(() => window.page.term._core._renderService.dimensions.css.cell.height);
  const usual = await cell();
  await resized(page, {width: 390, height: 844});
  const [cols] = await size(page);
  if (cols >= wide[0]) failures.push(`the terminal stays ${wide[0]} columns wide at a phone's window`);
  await page.keyboard.type('a'.repeat(cols - 6) + 'b');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await idle(page);
  const edge = seen(await look(page));
  const line = 'YOU:  ' + 'a'.repeat(cols - 7);
  if (edge.rows[edge.cursor[0]] !== line || edge.rows[edge.cursor[0] + 1] !== '' || edge.cursor[1] !== cols - 1) {
    failures.push(`Backspace over the row's edge after the window's resize to ${cols} columns leaves\n${edge.rows.join('\n')}\ncursor ${edge.cursor}`);
  }
  await fits(page, 'a desktop\'s window resized to 390 by 844');
  await resized(page, {width: 320, height: 640});
  await fits(page, 'a desktop\'s window resized to 320 by 640');
  await resized(page, {width: 1280, height: 800});
  await fits(page, 'a desktop\'s window resized to 320 by 640 and back to 1280 by 800');
  if (await cell() !== usual) failures.push(`back at 1280 by 800 the terminal's rows are ${await cell()} px high, not ${usual}`);
  await page.context().close();
}

// A phone's window, with the transcript asked for among other parameters: the page fits
// it, the keys' list opens from the keyboard and is read as a list, and the terminal
// makes room for it.
async function phone() {
  const page = await visit({width: 390, height: 844}, '/?x&t');
  await idle(page);
  const long = 'I want to talk about the weather on a long summer day';
  for (const line of [long, 'hello']) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await idle(page);
  }
  await fits(page, '390 by 844');
  if (picture) await page.screenshot({path: picture.replace(/(\.[^.]*)?$/, '-phone$1')});
  const ticked = await page.evaluate(() => document.getElementById('transcript').checked);
  const trans = await saved(page, 'save');
  if (!ticked || !trans.text.endsWith('YOU:  hello\n\nCOMPUTER:  Hello.\r\n\r\nYOU:  ')) failures.push(`at ?x&t the box is ticked ${ticked}, and trans.txt is ${JSON.stringify(trans.text)}`);
  // A line the window wrapped is one line of the saved conversation.
  const said = await saved(page, 'said');
  if (!plain(said.text).includes('YOU:  ' + long)) failures.push(`the conversation saved at 390 by 844 splits the line the window wrapped:\n${said.text}`);
  await axe(page, '390 by 844');
  // The keys: the first stop after the terminal, opened with Enter.
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  const keys = await page.locator('#keys').ariaSnapshot();
  for (const key of ['Enter', 'Ctrl-D', 'Backspace', 'Up', 'Tab']) if (!keys.includes(key)) failures.push(`the keys' list, as a screen reader is given it, has no ${key}:\n${keys}`);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.focus('.xterm-helper-textarea');
  await fits(page, '390 by 844 with the keys shown');
  await axe(page, '390 by 844 with the keys shown');
  await taborder(page, '390 by 844 with the keys shown');
  await page.context().close();
}

try {
  // Each a visitor's tab of its own.
  for (const one of [conversation, desktop, phone]) {
    await one().catch((e) => failures.push(`${one.name}: ${e.stack}`));
  }
  failures.push(...await pastclocks(browser, origin));
  if (asked.some((u) => u.includes('favicon'))) failures.push('the page asks for a favicon');
  if (elsewhere.length) failures.push('the page asks another host for ' + elsewhere.join(', '));
  // The folder holds the page and what it loads, nothing else.
  const loaded = new Set(asked.map((u) => u.split('?')[0].slice(1) || 'index.html'));
  const unloaded = fs.readdirSync(site).filter((f) => !loaded.has(f));
  if (unloaded.length) failures.push(`the folder to publish holds what the page never loads: ${unloaded.join(', ')}`);
  failures.push(...await pause(browser, origin));
} finally {
  await browser.close();
  close();
}
if (failures.length) {
  console.error(failures.join('\n\n'));
  process.exit(1);
}
console.log(`the page in chromium showed the Linux build's ${steps.filter((s) => s.look).length + 1} screens, saved trans.txt and the conversation, talked again, and fitted a desktop's and a phone's window;` +
  ` it told the time and the date at ${clocks.length} seconds past 2038 in ${zones.length} zones, and paused to end a lone ESC [`);
