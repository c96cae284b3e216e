// The page: palaver on a terminal component. The program is compiled once and started anew
// for each conversation; its device (page.js) writes to the terminal and reads the keys the
// terminal hands over, which wait here in order until palaver reads them.
'use strict';
(function () {
  // The classic text console's sixteen colours, in the terminal's order, and its own
  // colours grey on black.
  const palette = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa', '#aaaaaa',
    '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff'];
  const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = {background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000'};
  names.forEach((n, i) => {
    theme[n] = palette[i];
    theme['bright' + n[0].toUpperCase() + n.slice(1)] = palette[i + 8];
  });
  // The smallest terminal the page draws, and the font's size, which a window narrower than
  // the least columns takes down as far as least.
  const floor = {cols: 40, rows: 12};
  const font = {most: 15, least: 9};
  // A line feed also returns the carriage, as a terminal's own line discipline makes it do
  // (palaver keeps the column with a sequence of its own where it must).
  const term = new Terminal({
    theme, screenReaderMode: true, scrollback: 10000, convertEol: true,
    fontFamily: '"DejaVu Sans Mono", Menlo, Consolas, monospace', fontSize: font.most,
  });
  const fitter = new FitAddon.FitAddon();
  term.loadAddon(fitter);
  const box = document.getElementById('transcript');
  const save = document.getElementById('save');
  const said = document.getElementById('said');
  const again = document.getElementById('again');
  const place = document.getElementById('terminal');
  box.checked = new URLSearchParams(location.search).has('t');
  term.open(place);
  // A screen that is cleared goes into the scrollback first, as VTE's terminals and Windows
  // Terminal keep it, so that the conversation can still be read after the parting: its
  // rows as far as the last that holds anything scroll up, and the clear then goes on as a
  // terminal's does, in the colours of the moment. (xterm.js's own option for it leaves the
  // rows below in the colours they had.) The clear of palaver's redraw after a resize is
  // the one left out: the redraw shows the same conversation again, which the scrollback
  // would then hold twice.
  let redraw = false;
  term.parser.registerCsiHandler({final: 'J'}, (params) => {
    const b = term.buffer.active;
    if (params[0] !== 2 || b.type !== 'normal') return false;
    if (redraw) {
      redraw = false;
      return false;
    }
    let last = term.rows - 1;
    while (last >= 0 && !b.getLine(b.baseY + last).translateToString(true)) --last;
    // xterm.js has no public call that scrolls the screen up into the scrollback: its own.
    const core = term._core;
    for (; last >= 0; --last) core.scroll(core._inputHandler._eraseAttrData());
    return false;
  });
  // Tab and Shift-Tab move between the page's controls, as on any page, so that the keyboard
  // alone can leave the terminal: palaver has no use for them.
  term.attachCustomKeyEventHandler((e) => e.key !== 'Tab');

  // The terminal's size for its place on the page, as many cells as it holds, but never
  // fewer than the floor's: a narrow window takes a smaller font first.
  function fit() {
    let size = fitter.proposeDimensions();
    if (!size) return;
    let want = font.most;
    if (size.cols < floor.cols) want = Math.max(font.least, Math.floor(term.options.fontSize * size.cols / floor.cols));
    if (want !== term.options.fontSize) {
      term.options.fontSize = want;
      size = fitter.proposeDimensions() || size;
      while (size.cols < floor.cols && term.options.fontSize > font.least) {
        term.options.fontSize -= 1;
        size = fitter.proposeDimensions() || size;
      }
    }
    const cols = Math.max(floor.cols, size.cols), rows = Math.max(floor.rows, size.rows);
    if (cols !== term.cols || rows !== term.rows) term.resize(cols, rows);
  }
  new ResizeObserver(fit).observe(place);

  // One conversation's device: the keys typed and not yet read, whether they have ended,
  // a resize not yet told, and palaver's wait, woken with why it ends (1 keys, 2 a resize,
  // 3 the end of the keys).
  function device() {
    const keys = [];
    let ended = false, resized = false, wake = null, gone = false, drawing = 0;
    const settle = (why) => {
      const w = wake;
      wake = null;
      if (w) w(why);
    };
    // A resize told, and palaver waiting again after it, marked among the writes where they
    // fall, for the terminal takes in what is written later, in that order.
    const told = () => {
      term.write('', () => { redraw = true; });
      settle(2);
    };
    return {
      write(bytes) {
        if (gone) return;
        ++drawing;
        term.write(bytes, () => --drawing);
      },
      rows: () => term.rows,
      cols: () => term.cols,
      take(max) {
        if (!keys.length) return ended ? null : new Uint8Array(0);
        const first = keys[0];
        if (first.length <= max) return keys.shift();
        keys[0] = first.subarray(max);
        return first.subarray(0, max);
      },
      ready: () => keys.length > 0 || ended,
      wait(w) {
        wake = w;
        term.write('', () => { redraw = false; });
        if (resized) {
          resized = false;
          told();
        } else if (keys.length) {
          settle(1);
        } else if (ended) {
          settle(3);
        }
      },
      type(bytes) {
        keys.push(bytes);
        if (wake) settle(1);
      },
      resize() {
        if (wake) told();
        else resized = true;
      },
      drop() { gone = true; },
      // Waiting for a key with every key taken and everything written drawn: what a test
      // waits for before it looks.
      idle: () => wake !== null && keys.length === 0 && drawing === 0,
    };
  }

  const encoder = new TextEncoder();
  let now = null;  // the conversation under way, or the last one
  let compiled = null;
  term.onData((d) => { if (now) now.page.type(encoder.encode(d)); });
  term.onBinary((d) => { if (now) now.page.type(Uint8Array.from(d, (c) => c.charCodeAt(0))); });
  term.onResize(() => { if (now) now.page.resize(); });

  function start() {
    if (now) now.page.drop();
    // The controls first, as they take their room on the page, and then the size.
    save.hidden = !box.checked;
    again.hidden = true;
    term.reset();
    redraw = false;
    fit();
    const conv = {page: device(), module: null, over: false};
    now = conv;
    compiled = compiled || fetch('page.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
    const module = {
      page: conv.page,
      arguments: box.checked ? ['/t'] : [],
      instantiateWasm(imports, done) {
        compiled.then((m) => WebAssembly.instantiate(m, imports)).then((i) => done(i));
        return {};
      },
      onExit() {
        conv.over = true;
        if (now !== conv) return;
        again.hidden = false;
        again.focus();
      },
    };
    conv.module = module;
    palaver(module);
    term.focus();
  }

  // A link's file made anew from what is there as it is clicked, so each save has what was
  // there at that moment; bytes null saves nothing.
  function offer(link, bytes, type, e) {
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    if (!bytes) {
      link.href = '#';
      e.preventDefault();
      return;
    }
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
  }

  // trans.txt as it stands now, in the conversation's own memory.
  save.addEventListener('click', (e) => {
    const fs = now && now.module.FS;
    let bytes = null;
    try {
      bytes = fs && fs.readFile('/trans.txt');
    } catch (err) {
      bytes = null;  // no trans.txt: nothing to save
    }
    offer(save, bytes, 'text/plain', e);
  });

  // What the terminal shows and has scrolled away, as plain text: a row that runs on into the
  // next is one line with it, and the blanks that end a line are no part of it.
  function conversation() {
    const b = term.buffer.normal, lines = [];
    for (let y = 0; y < b.length; ++y) {
      const row = b.getLine(y), next = b.getLine(y + 1);
      const text = row.translateToString(!(next && next.isWrapped));
      if (row.isWrapped && lines.length) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    while (lines.length && lines[0] === '') lines.shift();
    return lines.join('\n') + '\n';
  }
  said.addEventListener('click', (e) => offer(said, encoder.encode(conversation()), 'text/plain;charset=utf-8', e));
  box.addEventListener('change', start);
  again.addEventListener('click', start);
  // What the tests look at.
  window.page = {term, get conversation() { return now; }};
  start();
})();
