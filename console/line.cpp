// The line being edited, as bytes and a cursor.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/line.h"
#include "console/utf8.h"

bool add(text &t, const char *s, size_t n) {
  if (n > t.cap - t.len) {
    // The capacity leaves out the NUL, hence the extra byte asked for below. With len 250 and n
    // 300, 256 doubles to 1024, as 512 leaves only 262.
    size_t cap = t.cap ? t.cap : 256;
    while (cap - t.len < n) cap *= 2;
    char *p = static_cast<char *>(std::realloc(t.at, cap + 1));
    if (!p) {
      errno = ENOMEM;
      return false;
    }
    // Stored only once realloc has succeeded, so a failure leaves the old text whole.
    t.at = p;
    t.cap = cap;
  }
  std::memcpy(t.at + t.len, s, n);
  t.len += n;
  t.at[t.len] = '\0';
  return true;
}

size_t charafter(const text &t, size_t at) {
  int k = utf8len(reinterpret_cast<const unsigned char *>(t.at + at), t.len - at);
  return at + (k > 0 ? static_cast<size_t>(k) : 1);
}

size_t charbefore(const text &t, size_t at) {
  // A length counts only if the character decoded fills it exactly: for a two-byte one, k = 1 sees
  // a lone continuation byte and k = 2 matches.
  for (size_t k = 1; k <= 4 && k <= at; ++k) {
    if (utf8len(reinterpret_cast<const unsigned char *>(t.at + at - k), k) == static_cast<int>(k)) return at - k;
  }
  return at > 0 ? at - 1 : 0;
}

size_t wordbefore(const text &t, size_t at) {
  while (at > 0 && t.at[at - 1] == ' ') --at;
  while (at > 0 && t.at[at - 1] != ' ') --at;
  return at;
}

// The line's inputs, counted anew from its bytes after a change.
static void recount(editline &l) {
  l.cuts = {};
  for (size_t at = 0; at < l.bytes.len;) {
    size_t next = charafter(l.bytes, at);
    counted(l.cuts, next - at);
    at = next;
  }
}

void clearline(editline &l) {
  l.bytes.len = 0;
  l.cursor = 0;
  l.cuts = {};
}

bool full(const editline &l, size_t len) {
  // In the sixteenth input, 250 bytes and 4 more still fit 254; 251 and 4 do not.
  return l.cuts.inputs >= lineinputs && l.cuts.bytes + len > static_cast<size_t>(maxln);
}

bool insert(editline &l, const char *s, size_t n) {
  text &t = l.bytes;
  size_t at = l.cursor;
  if (!add(t, s, n)) return false;
  l.cursor = at + n;
  if (at == t.len - n) {  // at the end, as most typing is: counted as it comes
    counted(l.cuts, n);
    return true;
  }
  // The length already includes n: 2 bytes put in at 3 of 10 make it 12, and 7 move up.
  std::memmove(t.at + at + n, t.at + at, t.len - n - at);
  std::memcpy(t.at + at, s, n);
  recount(l);
  return true;
}

void takeout(editline &l, size_t at, size_t to) {
  text &t = l.bytes;
  if (to <= at) return;
  std::memmove(t.at + at, t.at + to, t.len - to + 1);  // its NUL with it
  t.len -= to - at;
  l.cursor = at;
  // Taking bytes out can shift every later cut, so the counts cannot just be lowered.
  recount(l);
}

bool assign(editline &l, const text &with) {
  l.bytes.len = 0;
  // An empty text may have no buffer, and memcpy must not be given null.
  if (with.len > 0 && !add(l.bytes, with.at, with.len)) return false;
  l.cursor = l.bytes.len;
  recount(l);
  return true;
}
