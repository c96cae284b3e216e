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
  // As large as a classic console, and smaller when the window cannot hold that.
  const most = {cols: 80, rows: 24};
  // A line feed also returns the carriage, as a terminal's own line discipline makes it do
  // (palaver keeps the column with a sequence of its own where it must).
  const term = new Terminal({
    cols: most.cols, rows: most.rows, theme, screenReaderMode: true, scrollback: 1000, convertEol: true,
    fontFamily: '"DejaVu Sans Mono", Menlo, Consolas, monospace', fontSize: 15,
  });
  const box = document.getElementById('transcript');
  const save = document.getElementById('save');
  const again = document.getElementById('again');
  const place = document.getElementById('terminal');
  box.checked = new URLSearchParams(location.search).has('t');
  term.open(place);
  // Tab and Shift-Tab move between the page's controls, as on any page, so that the keyboard
  // alone can leave the terminal: palaver has no use for them.
  term.attachCustomKeyEventHandler((e) => e.key !== 'Tab');

  // The terminal's size for its place on the page, from the size of one of its cells.
  function fit() {
    const cell = term._core._renderService.dimensions.css.cell;
    if (!cell.width || !cell.height) return;
    const cols = Math.max(20, Math.min(most.cols, Math.floor(place.clientWidth / cell.width)));
    const rows = Math.max(5, Math.min(most.rows, Math.floor(place.clientHeight / cell.height)));
    if (cols !== term.cols || rows !== term.rows) term.resize(cols, rows);
  }
  window.addEventListener('resize', fit);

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
        if (resized) {
          resized = false;
          settle(2);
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
        if (wake) settle(2);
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
    term.reset();
    fit();
    const conv = {page: device(), module: null, over: false};
    now = conv;
    save.hidden = !box.checked;
    again.hidden = true;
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

  // trans.txt as it stands now, in the conversation's own memory.
  save.addEventListener('click', (e) => {
    const fs = now && now.module.FS;
    let bytes = null;
    try {
      bytes = fs && fs.readFile('/trans.txt');
    } catch (err) {
      bytes = null;  // no trans.txt: nothing to save
    }
    if (!bytes) {
      e.preventDefault();
      return;
    }
    if (save.href.startsWith('blob:')) URL.revokeObjectURL(save.href);
    save.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
  });
  box.addEventListener('change', start);
  again.addEventListener('click', start);
  // What the tests look at.
  window.page = {term, get conversation() { return now; }};
  start();
})();
