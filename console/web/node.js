// palaver.js under node: node's own descriptors and file system (emscripten's NODERAWFS),
// where emscripten's poll fails on the standard streams. The POSIX terminal's writer and
// reader poll only when a descriptor would block; node gives no way to wait for one while
// the program runs on, so the wait is a short sleep, after which the read or the write is
// tried again.
mergeInto(LibraryManager.library, {
  // Past a file-size limit a write is to fail with EFBIG, which palaver tells, instead of the
  // signal killing node: the signal palaver ignores is emscripten's, not node's.
  // A FIFO named trans.txt must not hold the conversation up, so it is opened without
  // blocking, as on Linux; emscripten leaves that flag out of what it asks of node.
  __syscall_poll__postset: "process.on('SIGXFSZ', function () {});" +
    'var nodeflags = NODEFS.flagsForNode;' +
    "NODEFS.flagsForNode = function (flags) { return nodeflags(flags) | (flags & 2048 ? require('fs').constants.O_NONBLOCK : 0); };",
  __syscall_poll: function (fds, nfds, timeout) {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 2);  // milliseconds
    for (var i = 0; i < nfds; i++) {
      var at = fds + 8 * i;  // struct pollfd: fd, events, revents
      HEAP16[(at + 6) >> 1] = HEAP16[(at + 4) >> 1] & (1 | 4);  // POLLIN, POLLOUT: try again
    }
    return nfds;
  },
});
