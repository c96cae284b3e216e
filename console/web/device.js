// The browser's device, as the C side sees it (device.cpp). In a page, Module.page is the
// terminal the page set up: write(bytes), rows(), cols(), take(max), which answers the next
// keys typed (none yet: empty; null once they have ended), and wait(wake), which calls
// wake(why) once there are keys (1), the terminal was resized (2) or the keys have ended
// (3). Under node there is none, and palaver is a program of standard input and output.
mergeInto(LibraryManager.library, {
  webpage: function () {
    return Module.page ? 1 : 0;
  },
  websize: function (rows, cols) {
    HEAP32[rows >> 2] = Module.page.rows();
    HEAP32[cols >> 2] = Module.page.cols();
  },
  webtake: function (buf, cap) {
    var got = Module.page.take(cap);
    if (got === null) return 0;
    if (got.length === 0) return -1;
    HEAPU8.set(got, buf);
    return got.length;
  },
  // A page has no descriptor that would block: node.js gives palaver.js its own.
  webpause: function () {},
  webwrite: function (s, n) {
    Module.page.write(HEAPU8.slice(s, s + n));
  },
  // Once main has slept, emscripten's start-up has already taken its first return for the
  // end and calls exit no more: the exit comes here when main really returns, after its
  // last await, with its status. A wait that its patience ended (4) is woken by the page no
  // more: a resize told to it then is kept for the next wait. Each wait is counted, with its
  // patience, in Module.waits, for the tests to see that a wait has come and gone.
  webwait__postset: 'Asyncify.asyncPromiseHandlers = {resolve: function (status) { exit(status); }, ' +
    'reject: function (e) { handleException(e); }}; var lateresize = false;',
  webwait__deps: ['$Asyncify', 'exit'],
  webwait: function (ms) {
    Module.waits = {n: (Module.waits ? Module.waits.n : 0) + 1, patience: ms};
    if (lateresize) {
      lateresize = false;
      return 2;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      var over = false, timer = null;
      var once = function (why) {
        if (over) {
          if (why === 2) lateresize = true;
          return;
        }
        over = true;
        if (timer !== null) clearTimeout(timer);
        wakeUp(why);
      };
      if (ms >= 0) timer = setTimeout(function () { once(4); }, ms);
      Module.page.wait(once);
    });
  },
});
