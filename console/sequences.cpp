// Every control sequence we send.
#include <cstdio>

#include "console/sequences.h"

extern const char erase[] = "\033[2J\033[H";
extern const char plain[] = "\033[0m";
extern const char down[] = "\033D";
extern const char ownfore[] = "\033[39m";
extern const char ownback[] = "\033[49m";
extern const char rowback[] = "\033[A";
extern const char rowclear[] = "\r\033[K";
extern const char belowclear[] = "\033[J";
extern const char rubout[] = "\b \b";
// Asked for while we hold a terminal we read the keys of, so that none of a paste is taken
// for a key, and given up with it.
extern const char pasteon[] = "\033[?2004h";
extern const char pasteoff[] = "\033[?2004l";
// The Linux console has no DECSCUSR (its "q" sets the keyboard lights).
extern const char *const xtermshapes[2] = {"\033[0 q", "\033[2 q"};
extern const char *const linuxshapes[2] = {"\033[?0c", "\033[?6c"};
extern const char *const fgseq[16] = {
    "\033[30m", "\033[34m", "\033[32m", "\033[36m", "\033[31m", "\033[35m", "\033[33m", "\033[37m",
    "\033[90m", "\033[94m", "\033[92m", "\033[96m", "\033[91m", "\033[95m", "\033[93m", "\033[97m",
};
extern const char *const bgseq[16] = {
    "\033[40m",  "\033[44m",  "\033[42m",  "\033[46m",  "\033[41m",  "\033[45m",  "\033[43m",  "\033[47m",
    "\033[100m", "\033[104m", "\033[102m", "\033[106m", "\033[101m", "\033[105m", "\033[103m", "\033[107m",
};

size_t columnseq(char *out, size_t cap, int col) {
  int n = std::snprintf(out, cap, "\033[%dG", col + 1);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t rowsseq(char *out, size_t cap, size_t rows, bool up) {
  int n = std::snprintf(out, cap, "\033[%zu%c", rows, up ? 'A' : 'B');
  return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t sgrseq(char *out, size_t cap, int k) {
  int n = std::snprintf(out, cap, "\033[%dm", k);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t seqend(const char *s, size_t i, size_t n) {
  size_t end = i + 1;
  if (end < n && s[end] == '[') {
    while (++end < n && !(s[end] >= 0x40 && s[end] <= 0x7e)) {
    }
  }
  return end < n ? end + 1 : n;
}
