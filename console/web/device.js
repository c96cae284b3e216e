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
  webwait__deps: ['$Asyncify'],
  webwait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.wait(wakeUp);
    });
  },
});
