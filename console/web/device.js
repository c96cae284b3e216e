// The browser's device, as the C side sees it (device.cpp). In a page, Module.page is the
// terminal the glue (page.js) set up; under node there is none, and palaver is a program
// of standard input and output, its descriptors node's own.
mergeInto(LibraryManager.library, {
  webtty: function (fd) {
    var stream = FS.getStream(fd);
    return Module.page && stream && stream.page ? 1 : 0;
  },
  websize: function (rows, cols) {
    HEAP32[rows >> 2] = Module.page.rows();
    HEAP32[cols >> 2] = Module.page.cols();
  },
  // Once main has slept, emscripten's start-up has already taken its first return for the
  // end and calls exit no more: the exit comes here when main really returns, after its
  // last await, with its status.
  webwait__postset: 'Asyncify.asyncPromiseHandlers = {resolve: function (status) { exit(status); }, ' +
    'reject: function (e) { handleException(e); }};',
  webwait__deps: ['$Asyncify', 'exit'],
  webwait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.wait(wakeUp);
    });
  },
});
