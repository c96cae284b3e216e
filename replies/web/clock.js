// The clock and the zone in a page, as a Date tells them: the C library's own seconds have
// 32 bits there (replies/clock.cpp).
mergeInto(LibraryManager.library, {
  webnow: function () {
    return Date.now();
  },
  // getTimezoneOffset counts the minutes UTC is ahead; not a number beyond a Date's years.
  weboffset: function (t) {
    return -new Date(t * 1000).getTimezoneOffset() * 60;
  },
});
