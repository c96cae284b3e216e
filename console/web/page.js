// The page goes on when palaver has ended: there is nothing to stop, and no process to end.
// Its terminal is Module.page, which the device (device.js) writes to and reads the keys of.
Module.quit = function () {};
