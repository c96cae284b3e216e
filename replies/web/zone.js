// The clock and the zone under node, read as the Linux build's C library reads them (node
// itself knows only the zone names of its own ICU, and tells every other TZ as UTC without
// a word): TZ names a zone file of /usr/share/zoneinfo (or of TZDIR, or a file by its
// path), else it is a POSIX zone string with its offset and its summer-time rule, and with
// no TZ the zone is /etc/localtime's. A zone file is read in its 64-bit part, with the rule
// at its end for the seconds after its last change. Where TZ can be read neither way, the
// program says once on standard error which zone it tells the time in instead.
mergeInto(LibraryManager.library, {
  webnow: function () {
    return Date.now();
  },
  // Answers the zone TZ names, as a function from a second to the seconds it is ahead of
  // UTC there (not a number beyond the years a Date holds), after saying what it could not read.
  $nodezone: function () {
    var fs = require('fs');
    var day = 86400;
    // Days before each month, in a common year and in a leap year.
    var before = [[0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365],
      [0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366]];
    function leap(y) { return y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0) ? 1 : 0; }

    // A POSIX zone string: answers {std, dst, rules} (seconds ahead of UTC, and the two
    // changes of the year), or {std, why} for a string read only as far as its standard
    // time, or null for one that is none. As glibc reads it: an offset's hours stop at 24
    // and its minutes and seconds at 59, summer time is an hour ahead unless it says, and
    // a summer time with no rule follows the rule of the United States since 2007. (glibc
    // moves the changes of its zone file posixrules there instead, which tells another time
    // around each change and from 2038.)
    function posix(s) {
      var at = 0;
      function take(re) {
        var m = re.exec(s.slice(at));
        if (m) at += m[0].length;
        return m;
      }
      function name() { return take(/^[A-Za-z]{3,}/) || take(/^<[A-Za-z0-9+-]{3,}>/); }
      function offset() {  // a POSIX offset counts west of Greenwich: the seconds east, or null
        var m = take(/^([+-]?)(\d+)(?::(\d+))?(?::(\d+))?/);
        if (!m) return null;
        var west = Math.min(+m[2], 24) * 3600 + Math.min(+(m[3] || 0), 59) * 60 + Math.min(+(m[4] || 0), 59);
        return m[1] === '-' ? west : -west;
      }
      function rule(us) {  // one change: Jn, n or Mm.w.d, and /time
        take(/^,/);
        var r, m;
        if ((m = take(/^J(\d+)/))) {
          if (+m[1] < 1 || +m[1] > 365) return null;
          r = {julian: +m[1]};
        } else if ((m = take(/^(\d+)/))) {
          if (+m[1] > 365) return null;
          r = {day: +m[1]};
        } else if ((m = take(/^M(\d+)\.(\d+)\.(\d+)/))) {
          if (+m[1] < 1 || +m[1] > 12 || +m[2] < 1 || +m[2] > 5 || +m[3] > 6) return null;
          r = {month: +m[1], week: +m[2], weekday: +m[3]};
        } else if (at === s.length) {
          r = us;
        } else {
          return null;
        }
        if (at !== s.length && s[at] !== '/' && s[at] !== ',') return null;
        r.at = 7200;
        if ((m = take(/^\/(-?)(\d+)(?::(\d+))?(?::(\d+))?/))) r.at = (m[1] ? -1 : 1) * (+m[2] * 3600 + +(m[3] || 0) * 60 + +(m[4] || 0));
        return r;
      }
      if (!name()) return null;
      var std = offset();
      if (std === null) return null;
      if (at === s.length) return {std: std, dst: std, rules: null};
      if (!name()) return {std: std, why: 'what follows its standard time is no zone\'s name'};
      var dst = offset();
      if (dst === null) dst = std + 3600;
      if (s.slice(at) === ',') at = s.length;
      // After the end's time of day, glibc reads no further.
      var start = rule({month: 3, week: 2, weekday: 0}), end = start && (at === s.length || s[at] === ',') &&
        rule({month: 11, week: 1, weekday: 0});
      if (!end) return {std: std, why: 'its summer time\'s rule cannot be read'};
      return {std: std, dst: dst, rules: [start, end]};
    }

    // The second a change of year y happens, at the local time before it (off): as glibc
    // counts it, in the year of UTC, and for every year up to 1970 as in 1970.
    function change(r, y, off) {
      var t = y > 1970 ? ((y - 1970) * 365 + Math.floor((y - 1) / 4) - 492 - Math.floor((y - 1) / 100) + 19 +
        Math.floor((y - 1) / 400) - 4) * day : 0;
      var ly = leap(y);
      if (r.julian !== undefined) {
        t += (r.julian - 1 + (r.julian >= 60 && ly ? 1 : 0)) * day;
      } else if (r.day !== undefined) {
        t += r.day * day;
      } else {
        var days = before[ly];
        t += days[r.month - 1] * day;
        // The weekday of the month's first day, by Zeller's congruence.
        var m1 = (r.month + 9) % 12 + 1, yy0 = r.month <= 2 ? y - 1 : y, yy1 = Math.trunc(yy0 / 100), yy2 = yy0 % 100;
        var dow = (Math.trunc((26 * m1 - 2) / 10) + 1 + yy2 + Math.trunc(yy2 / 4) + Math.trunc(yy1 / 4) - 2 * yy1) % 7;
        if (dow < 0) dow += 7;
        var d = r.weekday - dow;
        if (d < 0) d += 7;
        for (var i = 1; i < r.week && d + 7 < days[r.month] - days[r.month - 1]; ++i) d += 7;
        t += d * day;
      }
      return t - off + r.at;
    }
    function ruled(z) {
      if (!z.rules || z.std === z.dst) return function () { return z.std; };
      return function (t) {
        var y = new Date(t * 1000).getUTCFullYear();
        if (isNaN(y)) return NaN;
        var on = change(z.rules[0], y, z.std), off = change(z.rules[1], y, z.dst);
        var summer = on > off ? t < off || t >= on : t >= on && t < off;
        return summer ? z.dst : z.std;
      };
    }

    // A zone file (TZif), from its 64-bit part where it has one: the changes, the offset of
    // each, and the rule after the last change; null where it is none.
    function tzif(b) {
      if (b.length < 44 || b.toString('latin1', 0, 4) !== 'TZif') return null;
      function counts(at) {
        var c = [];
        for (var i = 0; i < 6; ++i) c.push(b.readUInt32BE(at + 20 + 4 * i));
        return {isut: c[0], isstd: c[1], leap: c[2], time: c[3], type: c[4], chars: c[5]};
      }
      var n = counts(0), at = 44, wide = b[4] >= 0x32;
      if (wide) {
        at += n.time * 5 + n.type * 6 + n.chars + n.leap * 8 + n.isstd + n.isut;
        n = counts(at);
        at += 44;
      }
      var size = wide ? 8 : 4, times = [], kinds = [], types = [];
      for (var i = 0; i < n.time; ++i) times.push(wide ? Number(b.readBigInt64BE(at + 8 * i)) : b.readInt32BE(at + 4 * i));
      at += n.time * size;
      for (i = 0; i < n.time; ++i) kinds.push(b[at + i]);
      at += n.time;
      for (i = 0; i < n.type; ++i) types.push({off: b.readInt32BE(at + 6 * i), dst: b[at + 6 * i + 4]});
      at += n.type * 6 + n.chars + n.leap * (size + 4) + n.isstd + n.isut;
      if (!types.length || at > b.length) return null;
      var footer = wide ? b.toString('latin1', at).split('\n')[1] : '';
      var after = footer ? posix(footer) : null;
      return changes(times, kinds, types, after && after.rules !== undefined ? ruled(after) : null);
    }
    // The zone of these changes to these kinds of time, and after the last, of this rule.
    function changes(times, kinds, types, last) {
      var first = types.find(function (k) { return !k.dst; }) || types[0];
      return function (t) {
        if (!times.length || t < times[0]) return first.off;
        if (t >= times[times.length - 1] && last) return last(t);
        var lo = 0, hi = times.length;  // the last change at or before t
        while (hi - lo > 1) {
          var mid = (lo + hi) >> 1;
          if (times[mid] <= t) lo = mid; else hi = mid;
        }
        return types[kinds[lo]].off;
      };
    }
    function file(path) {
      try {
        return tzif(fs.readFileSync(path));
      } catch (e) {
        return null;
      }
    }
    function warn(line) { fs.writeSync(2, 'palaver: cannot read the time zone ' + line + '\n'); }
    function ahead(off) {  // as UTC+05:45
      var a = Math.abs(off), two = function (n) { return (n < 10 ? '0' : '') + n; };
      return 'UTC' + (off < 0 ? '-' : '+') + two(Math.floor(a / 3600)) + ':' + two(Math.floor(a / 60) % 60) +
        (a % 60 ? ':' + two(a % 60) : '');
    }
    var date = function (t) { return -new Date(t * 1000).getTimezoneOffset() * 60; };
    var tz = process.env.TZ;
    if (tz === undefined) return file('/etc/localtime') || date;
    var name = tz.replace(/^:/, '') || 'Universal';
    var dir = process.env.TZDIR || '/usr/share/zoneinfo';
    var found = file(name[0] === '/' ? name : dir + '/' + name);
    if (found) return found;
    var z = posix(name);
    if (z && z.rules !== undefined) return ruled(z);
    if (z) {
      warn(JSON.stringify(tz) + ': ' + z.why + '; the time is told in its standard time alone, ' + ahead(z.std));
      return ruled({std: z.std, rules: null});
    }
    // Not a file here, nor a POSIX string: a name of node's own, if it knows it.
    try {
      var parts = new Intl.DateTimeFormat('en-US', {timeZone: name, hourCycle: 'h23', year: 'numeric', month: 'numeric',
        day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric'});
      warn(JSON.stringify(tz) + ': no such zone file; the time is told in ' + name + ' as node knows it');
      return function (t) {
        var p = {};
        parts.formatToParts(new Date(t * 1000)).forEach(function (x) { p[x.type] = +x.value; });
        return (Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second) - Math.floor(t) * 1000) / 1000;
      };
    } catch (e) {
      warn(JSON.stringify(tz) + ': neither a zone file nor a POSIX zone string; the time is told in UTC');
      return function () { return 0; };
    }
  },
  // The zone is read as the program starts, so that what cannot be read is said first.
  weboffset__deps: ['$nodezone'],
  weboffset__postset: 'var nodeoffset; addOnPreRun(function () { nodeoffset = nodezone(); });',
  weboffset: function (t) {
    return nodeoffset(t);
  },
});
