// The page's terminal as descriptors 0, 1 and 2: what palaver writes goes to the terminal
// component, and what it reads is the key data the component hands over, in order.
// Module.page, given by the page, holds: write(bytes), rows(), cols(), and the keys the
// person typed (take(max) answers the next bytes, or null once the keys have ended; ready()
// whether a read would answer at once), and wait(wake), which calls wake(why) once one is.
// The page goes on when palaver has ended: there is nothing to stop, and no process to end.
Module.quit = function () {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var page = Module.page;
  ENV.TERM = 'xterm-256color';
  // The terminal's device number, which /dev/tty and the standard descriptors are opened on.
  FS.registerDevice(FS.makedev(5, 0), {
    open: function (stream) {
      stream.page = true;
      stream.tty = true;  // a terminal, to isatty
      stream.seekable = false;
    },
    close: function () {},
    read: function (stream, buffer, offset, length) {
      var got = page.take(length);
      if (got === null) return 0;
      if (got.length === 0) throw new FS.ErrnoError(6);  // EAGAIN: nothing typed yet
      buffer.set(got, offset);
      return got.length;
    },
    write: function (stream, buffer, offset, length) {
      // The bytes as bytes: emscripten's buffer holds them signed.
      page.write(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice());
      return length;
    },
    poll: function () {
      return (page.ready() ? 1 : 0) | 4;  // POLLIN, and POLLOUT always
    },
  });
});
