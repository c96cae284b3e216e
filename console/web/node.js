// palaver.js under node: node's own descriptors and file system (emscripten's NODERAWFS).
// node gives no way to wait for a descriptor that would block while the program runs on,
// so the device's wait is a short sleep, after which the read or the write is tried again.
mergeInto(LibraryManager.library, {
  // Past a file-size limit a write is to fail with EFBIG, which palaver tells, instead of the
  // signal killing node.
  // A FIFO named trans.txt must not hold the conversation up, so it is opened without
  // blocking, as on Linux; emscripten leaves that flag out of what it asks of node.
  // In place of the page's (device.js), which has no descriptor that would block.
  webpause__postset: "process.on('SIGXFSZ', function () {});" +
    'var nodeflags = NODEFS.flagsForNode;' +
    "NODEFS.flagsForNode = function (flags) { return nodeflags(flags) | (flags & 2048 ? require('fs').constants.O_NONBLOCK : 0); };",
  webpause: function () {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 2);  // milliseconds
  },
});
