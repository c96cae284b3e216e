// Where each key a terminal sends ends. A control sequence runs to its final byte and a
// string to its terminator, so that no key leaves its tail in the line; an Alt key is a
// command, never text.
#include "console/keyseq.h"

#include <cstring>

#include "console/utf8.h"

enum : unsigned char { bel = 7, esc = 27, del = 127 };

static const unsigned char pastein[] = "\033[200~", pasteout[] = "\033[201~";
static const size_t markerlen = sizeof pastein - 1;

static key make(keykind kind, size_t len, bool pasted = false) { return {kind, len, pasted}; }
static bool control(unsigned char c) { return c < 0x20 || c == del; }
static bool finalbyte(unsigned char c) { return c >= 0x40 && c <= 0x7e; }
static bool parameter(unsigned char c) { return c >= 0x20 && c <= 0x3f; }

// A character, or a byte that begins none.
static key character(const unsigned char *p, size_t n, bool pasted) {
  int len = utf8len(p, n);
  if (len == 0) return make(keykind::more, 0);
  if (len < 0) return make(keykind::byte, 1, pasted);
  return make(keykind::text, static_cast<size_t>(len), pasted);
}

// The X10 mouse report: ESC [ M and three values, each one byte, or in its UTF-8 form (mode
// 1005) a character of two bytes where a value is past 95.
static key mouse(const unsigned char *p, size_t n) {
  size_t at = 3;
  for (int value = 0; value < 3; ++value) {
    if (at >= n) return make(keykind::more, 0);
    bool lead = p[at] >= 0xc2 && p[at] <= 0xdf;
    if (lead && at + 1 >= n) return make(keykind::more, 0);
    at += lead && (p[at + 1] & 0xc0) == 0x80 ? 2 : 1;
  }
  return make(keykind::seq, at);
}

// Whether the n bytes at p are all digits, as the number before a key's final byte is.
static bool digits(const unsigned char *p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

// ESC [, its parameter and intermediate bytes, its final byte. Some forms end otherwise:
// the X10 mouse report; the Linux console's F1 to F5 (ESC [ [ and a letter); rxvt's
// shifted keys, whose number ends in $ where the plain key's ends in ~ (ESC [ 2 $ is
// Shift-Insert), as no report a terminal sends unasked does; and ESC [ with nothing after
// it for a moment, which is Alt-[.
static key csi(keyscan &s, const unsigned char *p, size_t n, bool quiet) {
  if (n < 3) return quiet ? make(keykind::alt, 2) : make(keykind::pause, 0);
  if (p[2] == 'M') return mouse(p, n);
  if (p[2] == '[') {
    if (n < 4) return make(keykind::more, 0);
    return finalbyte(p[3]) ? make(keykind::seq, 4) : make(keykind::junk, 3);
  }
  for (size_t i = 2; i < n && i < seqbound; ++i) {
    if (finalbyte(p[i]) || (p[i] == '$' && digits(p + 2, i - 2))) return make(keykind::seq, i + 1);
    if (!parameter(p[i])) return make(keykind::junk, i);  // cut short: that byte is a key of its own
  }
  if (n < seqbound) return make(keykind::more, 0);
  s.tail = keyscan::csi;
  return make(keykind::junk, seqbound);
}

// ESC O, parameter digits as some terminals send with it, and one final byte; or ESC O with
// nothing after it for a moment, which is Alt-Shift-O.
static key ss3(const unsigned char *p, size_t n, bool quiet) {
  if (n < 3) return quiet ? make(keykind::alt, 2) : make(keykind::pause, 0);
  for (size_t i = 2; i < n && i < seqbound; ++i) {
    if (finalbyte(p[i])) return make(keykind::seq, i + 1);
    if (p[i] < 0x30 || p[i] > 0x3f) return make(keykind::junk, i);
  }
  return n < seqbound ? make(keykind::more, 0) : make(keykind::junk, seqbound);
}

// Where a string's bytes from at end: after BEL or ESC \, or before any other control
// byte, which cuts it short and is a key of its own. 0 while it runs on past n.
static size_t stringend(const unsigned char *p, size_t n, size_t at, bool *more) {
  *more = false;
  for (size_t i = at; i < n; ++i) {
    if (p[i] == bel) return i + 1;
    if (p[i] == esc) {
      if (i + 1 == n) {
        *more = true;
        return 0;
      }
      return p[i + 1] == '\\' ? i + 2 : i;
    }
    if (control(p[i])) return i;
  }
  *more = true;
  return 0;
}

// OSC and DCS as a terminal sends them, at once, and begun as a person's Alt key and the
// key after it seldom are: OSC with a number, DCS with a parameter byte (a digit, ; < = > ?)
// or the ! of a report; otherwise ESC ] and ESC P are Alt keys, as they are with nothing
// after them for a moment, whatever is typed next.
static key termstring(keyscan &s, const unsigned char *p, size_t n, bool quiet) {
  if (n < 3) return quiet ? make(keykind::alt, 2) : make(keykind::pause, 0);
  bool osc = p[1] == ']';
  bool begun = osc ? p[2] >= '0' && p[2] <= '9' : (p[2] >= 0x30 && p[2] <= 0x3f) || p[2] == '!';
  if (!begun) return make(keykind::alt, 2);
  size_t lim = n < strbound ? n : strbound;
  bool more;
  size_t end = stringend(p, lim, 2, &more);
  if (!more) return make(keykind::junk, end);
  if (n < strbound) return make(keykind::more, 0);
  s.tail = keyscan::string;
  return make(keykind::junk, p[lim - 1] == esc ? lim - 1 : lim);  // an ESC there may begin ESC '\'

}

// SOS, PM and APC (ESC X, ESC ^, ESC _) as a terminal sends them: at once and whole, to
// their ESC \. The same start with a control key in what follows, or a pause before the
// end, is Alt-Shift-X, Alt-^ or Alt-_ and the keys typed after it.
static key privstring(keyscan &s, const unsigned char *p, size_t n, bool quiet) {
  size_t lim = n < strbound ? n : strbound;
  for (size_t i = 2; i < lim; ++i) {
    if (!control(p[i])) continue;
    if (p[i] != esc) return make(keykind::alt, 2);
    if (i + 1 == n) break;  // an ESC that may begin ESC '\'
    return p[i + 1] == '\\' ? make(keykind::junk, i + 2) : make(keykind::alt, 2);
  }
  if (n < strbound) return quiet ? make(keykind::alt, 2) : make(keykind::pause, 0);
  s.tail = keyscan::string;
  return make(keykind::junk, lim);
}

// The rest of a sequence or string that grew past its bound, thrown away as it comes.
static key tail(keyscan &s, const unsigned char *p, size_t n) {
  if (s.tail == keyscan::csi) {
    size_t i = 0;
    while (i < n && parameter(p[i])) ++i;
    if (i == n) return make(keykind::junk, n);
    s.tail = keyscan::none;
    return make(keykind::junk, finalbyte(p[i]) ? i + 1 : i);
  }
  bool more;
  size_t end = stringend(p, n, 0, &more);
  if (more) {
    size_t kept = n > 0 && p[n - 1] == esc ? n - 1 : n;  // an ESC that may begin ESC '\'
    return make(kept ? keykind::junk : keykind::more, kept);
  }
  s.tail = keyscan::none;
  return make(keykind::junk, end);
}

// ESC and what follows it.
static key escape(keyscan &s, const unsigned char *p, size_t n, bool quiet) {
  if (n < 2) return make(keykind::more, 0);
  unsigned char b = p[1];
  if (b == '[') return csi(s, p, n, quiet);
  if (b == 'O') return ss3(p, n, quiet);
  if (b == ']' || b == 'P') return termstring(s, p, n, quiet);
  if (b == 'X' || b == '^' || b == '_') return privstring(s, p, n, quiet);
  if (b == esc) {
    // rxvt's Alt before a cursor key: ESC ESC [ D. Any other ESC before ESC leads nothing.
    if (n < 3) return make(keykind::more, 0);
    if (p[2] != '[' && p[2] != 'O') return make(keykind::junk, 1);
    keyscan inner;
    key k = p[2] == '[' ? csi(inner, p + 1, n - 1, quiet) : ss3(p + 1, n - 1, quiet);
    if (k.kind == keykind::more || k.kind == keykind::pause) return k;
    return k.kind == keykind::seq ? make(keykind::seq, k.len + 1) : make(keykind::junk, 1);
  }
  if (b == '\r' || b == '\n') return make(keykind::junk, 1);  // Enter after ESC is still Enter
  key c = character(p + 1, n - 1, false);
  return c.kind == keykind::more ? c : make(keykind::alt, c.len + 1);
}

// The paste is over: what follows is typed.
static void endpaste(keyscan &s) {
  s.paste = false;
  s.cut = false;
}

// A pasted key of len bytes is taken: of a paste a stop cut short, fewer are left.
static key pastekey(keyscan &s, key k) {
  if (s.cut) s.left -= k.len < s.left ? k.len : s.left;
  return k;
}

// Within a paste every byte is text, up to its end marker. A pasted LF right after a
// pasted CR is that line's end already. The paste ends without its marker at an ESC,
// which is no part of what was copied, once it has run past its bound, or where a stop
// cut it short.
static key inpaste(keyscan &s, const unsigned char *p, size_t n, bool quiet) {
  if (p[0] == esc && s.pasted < pastebound && !(s.cut && s.left == 0)) {
    size_t k = n < markerlen ? n : markerlen;
    if (std::memcmp(p, pasteout, k) == 0) {
      if (k < markerlen) return make(keykind::more, 0);
      endpaste(s);
      return make(keykind::junk, markerlen);
    }
  }
  if (p[0] == esc || s.pasted >= pastebound || (s.cut && s.left == 0)) {
    endpaste(s);
    return nextkey(s, p, n, quiet);
  }
  bool lf = p[0] == '\n' && s.aftercr;
  s.aftercr = p[0] == '\r';
  if (lf) return pastekey(s, make(keykind::junk, 1));
  key c = character(p, n, true);
  if (c.kind == keykind::more) return c;
  s.pasted += c.len;
  return pastekey(s, c);
}

void cutpaste(keyscan &s, size_t n) {
  if (!s.paste) return;
  s.left = s.cut && s.left < n ? s.left : n;
  s.cut = true;
}

key nextkey(keyscan &s, const unsigned char *p, size_t n, bool quiet) {
  if (n == 0) return make(keykind::more, 0);
  if (s.paste) return inpaste(s, p, n, quiet);
  if (s.tail != keyscan::none) return tail(s, p, n);
  if (p[0] != esc) return character(p, n, false);
  key k = escape(s, p, n, quiet);
  if (k.kind == keykind::seq && k.len == markerlen) {
    if (std::memcmp(p, pastein, markerlen) == 0) {
      s.paste = true;
      s.pasted = 0;
      s.aftercr = false;
      s.cut = false;
      return make(keykind::junk, markerlen);
    }
    if (std::memcmp(p, pasteout, markerlen) == 0) return make(keykind::junk, markerlen);
  }
  return k;
}

extern const editkey editkeys[44] = {
    {"\033[A", edit::prevhistory},    {"\033OA", edit::prevhistory},    {"\033[B", edit::nexthistory},
    {"\033OB", edit::nexthistory},    {"\033[C", edit::nextchar},       {"\033OC", edit::nextchar},
    {"\033[D", edit::prevchar},       {"\033OD", edit::prevchar},       {"\033[1~", edit::home},
    {"\033[7~", edit::home},          {"\033[H", edit::home},           {"\033OH", edit::home},
    {"\033[4~", edit::end},           {"\033[8~", edit::end},           {"\033[F", edit::end},
    {"\033OF", edit::end},            {"\033[3~", edit::deletenext},    {"\033[3;5~", edit::deletenextword},
    {"\033[1;5D", edit::prevword},    {"\033[1;5C", edit::nextword},    {"\033[5D", edit::prevword},
    {"\033[5C", edit::nextword},      {"\033Od", edit::prevword},       {"\033Oc", edit::nextword},
    {"\033[1;3D", edit::prevword},    {"\033[1;3C", edit::nextword},    {"\033\033[D", edit::prevword},
    {"\033\033[C", edit::nextword},   {"\033b", edit::prevword},        {"\033B", edit::prevword},
    {"\033f", edit::nextword},        {"\033F", edit::nextword},        {"\033d", edit::deletenextword},
    {"\033D", edit::deletenextword},  {"\033\177", edit::deleteprevword}, {"\033\010", edit::deleteprevword},
    {"\033u", edit::upper},           {"\033U", edit::upper},           {"\033l", edit::lower},
    {"\033L", edit::lower},           {"\033c", edit::capital},         {"\033C", edit::capital},
    {"\020", edit::prevhistory},      {"\016", edit::nexthistory},
};

extern const char *const strayaltkeys[12] = {"\033x", "\033X", "\0330", "\0331", "\0332", "\0333",
                                             "\0334", "\0335", "\0336", "\0337", "\0338", "\0339"};

extern const char nokey[] = "\033\001";
