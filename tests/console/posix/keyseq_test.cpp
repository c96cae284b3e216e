/*
 * Checks how nextkey cuts a stream of bytes into keys, using only the bytes themselves and no word
 * of pauses. keys turns the answers into a line of words: it passes what is pending, adds a byte
 * when nextkey asks for more, and otherwise writes the key down and drops its bytes. The keyscan
 * lives through all calls of one run, so a test can start in the middle of a paste by setting its
 * fields first. check wants the same words whether the bytes come whole or singly.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/posix/keyseq.h"

// The keys in these bytes, one a word: the kind's letter (t text, b byte, a alt, s seq,
// j junk; m for bytes left waiting at the end), a P when pasted, and the bytes, ESC as ^[.
// Runs of junk read as one. Fed whole, or a byte at a time as the slowest reads bring them.
static std::string keys(const std::string &typed, bool bytewise, keyscan s = {}) {
  // Indexed by the kind's number, so the order must be that of keykind. The m is never picked
  // here, since more is dealt with before word is called.
  static const char letters[] = "mtbasj";
  std::string got, pending;
  size_t at = 0;
  char last = 0;
  auto word = [&](char kind, bool pasted, const std::string &bytes) {
    std::string shown;
    for (char c : bytes) shown += c == '\033' ? std::string("^[") : std::string(1, c);
    // Junk after junk goes on in the same word, so the wanted text need not say in how many pieces
    // nextkey throws a string away.
    if (kind == 'j' && last == 'j') {
      got += shown;
      return;
    }
    if (!got.empty()) got += ' ';
    got += std::string(1, kind) + (pasted ? "P" : "") + ":" + shown;
    last = kind;
  };
  for (;;) {
    // Fed whole, everything is added on the first turn and never again. Fed singly, a byte is
    // added here only once the last key has used up all that was pending; while a key is
    // unfinished, its bytes come from the branch for more below.
    if (bytewise ? pending.empty() : at < typed.size()) {
      if (at == typed.size()) break;
      size_t n = bytewise ? 1 : typed.size() - at;
      pending += typed.substr(at, n);
      at += n;
    }
    key k = nextkey(s, reinterpret_cast<const unsigned char *>(pending.data()), pending.size());
    if (k.kind == keykind::more) {
      // No byte is left to give, so what is pending stays there and is shown as m: a and ESC end
      // as t:a m:^[.
      if (at == typed.size()) break;
      pending += typed[at++];
      continue;
    }
    word(letters[static_cast<int>(k.kind)], k.pasted, pending.substr(0, k.len));
    // Bytes behind the key stay for the next turn. ESC ESC x is told as one ESC of junk, and the
    // ESC x left over is then an Alt key.
    pending.erase(0, k.len);
    if (pending.empty() && at == typed.size()) break;
  }
  if (!pending.empty()) word('m', false, pending);
  return got;
}

struct keycase {
  const char *name;
  std::string typed, want;
};

static void check(const keycase *cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(keys(cases[i].typed, false), cases[i].want) << "fed whole";
    EXPECT_EQ(keys(cases[i].typed, true), cases[i].want) << "fed a byte at a time";
  }
}

TEST(Keyseq, EachSequenceIsReadToItsEnd) {
  // Two ESCs make one key only when a sequence follows: ESC ESC [ D is a single s, where ESC ESC x
  // is junk and an Alt key. ESC [ [ takes one letter more, while ESC [ a ends at its a. Enter, ESC
  // or a character beyond ASCII inside a sequence makes what came before it junk and is itself
  // read anew.
  const keycase cases[] = {
      {"text and a control byte", "ab\001\r", "t:a t:b t:\001 t:\r"},
      {"characters of every length", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", "t:\xc3\xa9 t:\xe6\x97\xa5 t:\xf0\x9f\x98\x80"},
      {"a byte that begins no character", "\xe9z\xc3(", "b:\xe9 t:z b:\xc3 t:("},
      {"a cursor key", "\033[A", "s:^[[A"},
      {"Insert", "a\033[2~b", "t:a s:^[[2~ t:b"},
      {"F12", "\033[24~", "s:^[[24~"},
      {"Shift-Left", "\033[1;2D", "s:^[[1;2D"},
      {"Ctrl-Delete", "\033[3;5~", "s:^[[3;5~"},
      {"an SGR mouse report", "A\033[<0;10;5MZ", "t:A s:^[[<0;10;5M t:Z"},
      {"an X10 mouse report, bytes of any value", "\033[M \xff!z", "s:^[[M \xff! t:z"},
      {"focus in and out", "\033[I\033[O", "s:^[[I s:^[[O"},
      {"the Linux console's F1", "\033[[Az", "s:^[[[A t:z"},
      {"SS3 keys", "\033OP\033OH\033O5Dz", "s:^[OP s:^[OH s:^[O5D t:z"},
      {"Alt-[ and a letter is a sequence", "\033[ax", "s:^[[a t:x"},
      {"Alt-O and a letter is one too", "\033Oax", "s:^[Oa t:x"},
      {"an Alt key", "\033xcd", "a:^[x t:c t:d"},
      {"Alt and a character of two bytes", "\033\xc3\xa9z", "a:^[\xc3\xa9 t:z"},
      {"Alt and a byte that is no character", "\033\xe9z", "a:^[\xe9 t:z"},
      {"Alt-Backspace both ways", "\033\177\033\010", "a:^[\177 a:^[\010"},
      {"rxvt's Alt-Left", "\033\033[Dz", "s:^[^[[D t:z"},
      {"rxvt's Alt and an SS3 key", "\033\033OA", "s:^[^[OA"},
      {"ESC before ESC and a letter", "\033\033xz", "j:^[ a:^[x t:z"},
      {"ESC before Enter leaves Enter", "ab\033\r\033\n", "t:a t:b j:^[ t:\r j:^[ t:\n"},
      {"Alt and a control key", "\033\014\033\tz", "a:^[\014 a:^[\t t:z"},
      {"a sequence cut short by Enter", "\033[12\rz", "j:^[[12 t:\r t:z"},
      {"a sequence cut short by ESC", "\033[1\033[A", "j:^[[1 s:^[[A"},
      {"a sequence cut short by a character", "\033[\xc3\xa9", "j:^[[ t:\xc3\xa9"},
      {"SS3 cut short", "\033O\r", "j:^[O t:\r"},
      {"an ESC waiting at the end", "a\033", "t:a m:^["},
  };
  check(cases, std::size(cases));
}

TEST(Keyseq, StringsAreThrownAwayToTheirEnd) {
  const std::string long_(600, 'x');
  const keycase cases[] = {
      {"OSC ended by BEL", "a\033]11;rgb:0/0/0\007b", "t:a j:^[]11;rgb:0/0/0\007 t:b"},
      {"OSC ended by ST", "\033]10;rgb:f/f/f\033\\b", "j:^[]10;rgb:f/f/f^[\\ t:b"},
      {"DCS ended by ST", "\033P1$r0m\033\\b", "j:^[P1$r0m^[\\ t:b"},
      {"a string with UTF-8 in it", "\033]2;caf\xc3\xa9\007z", "j:^[]2;caf\xc3\xa9\007 t:z"},
      {"a string cut short by Enter", "\033]2;ab\rz", "j:^[]2;ab t:\r t:z"},
      {"a string cut short by ESC", "\033]2;ab\033[Az", "j:^[]2;ab s:^[[A t:z"},
      {"Alt-] and a letter is an Alt key", "\033]ab", "a:^[] t:a t:b"},
      {"Alt-P and a letter is an Alt key", "\033Pab", "a:^[P t:a t:b"},
      {"Alt-P and a blank is an Alt key", "\033P ab", "a:^[P t:  t:a t:b"},
      {"a DCS report begun with !", "\033P!|00000000\033\\z", "j:^[P!|00000000^[\\ t:z"},
      {"a string longer than its bound, thrown away whole", "\033]0;" + long_ + "\007z", "j:^[]0;" + long_ + "\007 t:z"},
      {"a string longer than its bound, cut short by Enter", "\033]0;" + long_ + "\rz",
       "j:^[]0;" + long_ + " t:\r t:z"},
      {"a string longer than its bound, ended by ST", "\033]0;" + long_ + "\033\\z", "j:^[]0;" + long_ + "^[\\ t:z"},
      {"a sequence longer than its bound", "\033[" + std::string(100, '1') + "~z",
       "j:^[[" + std::string(100, '1') + "~ t:z"},
  };
  check(cases, std::size(cases));
}

TEST(Keyseq, APasteIsTextToItsEndMarker) {
  // Both markers are junk, and the keys between them carry the P. A cursor key in the paste ends
  // it, so the c after ESC [ A is typed text.
  const keycase cases[] = {
      {"the markers stripped", "AA\033[200~pasted one\033[201~ZZ", "t:A t:A j:^[[200~ tP:p tP:a tP:s tP:t tP:e tP:d tP:  tP:o tP:n tP:e j:^[[201~ t:Z t:Z"},
      {"control bytes in it are text", "\033[200~\001\025\177\033[201~", "j:^[[200~ tP:\001 tP:\025 tP:\177 j:^[[201~"},
      {"CR, LF and CR LF end a line each", "\033[200~a\rb\nc\r\nd\033[201~",
       "j:^[[200~ tP:a tP:\r tP:b tP:\n tP:c tP:\r j:\n tP:d j:^[[201~"},
      {"two CRs are two line ends", "\033[200~\r\r\n\033[201~", "j:^[[200~ tP:\r tP:\r j:\n^[[201~"},
      {"characters and bytes in it", "\033[200~\xc3\xa9\xe9\033[201~", "j:^[[200~ tP:\xc3\xa9 bP:\xe9 j:^[[201~"},
      {"a sequence in it ends it", "\033[200~ab\033[Ac", "j:^[[200~ tP:a tP:b s:^[[A t:c"},
      {"an end marker alone", "a\033[201~b", "t:a j:^[[201~ t:b"},
  };
  check(cases, std::size(cases));
}

TEST(Keyseq, APasteWithoutItsEndEndsAtItsBound) {
  keyscan s;
  s.paste = true;
  // Leaves room for two bytes: a and b are pasted, and the 001 is typed though no end marker came.
  s.pasted = pastebound - 2;
  EXPECT_EQ(keys("ab\001", false, s), "tP:a tP:b t:\001");
}

TEST(Keyseq, NothingWaitsPastTheBound) {
  // Whatever the bytes, a key is told once there are strbound of them.
  const std::string starts[] = {"\033[", "\033O", "\033]1", "\033P1", "\033\033[", "\033[1;"};
  for (const auto &start : starts) {
    SCOPED_TRACE(start.substr(1));
    for (char fill : {'1', ';', ' ', 'x'}) {
      // The start comes on top of strbound fill bytes, so there are always enough to pass strbound
      // of them whatever the start's length.
      std::string bytes = start + std::string(strbound, fill);
      keyscan s;
      key k = nextkey(s, reinterpret_cast<const unsigned char *>(bytes.data()), strbound);
      EXPECT_NE(k.kind, keykind::more) << fill;
      // Were the length 0, keys would erase nothing and ask about the same bytes for ever.
      EXPECT_GT(k.len, 0u);
    }
  }
}
