/*
 * Feeds bytes to nextkey and compares the keys it tells with lists written out by hand. keys
 * stands in for the reader: it gathers bytes in pending, asks nextkey for the key at their front,
 * writes it as a word and cuts its bytes off, until nextkey wants more bytes or a pause. The
 * keyscan handed along carries the state between calls, such as whether a paste is under way. The
 * tables of cases run both fed whole and a byte at a time with the same words wanted, so where a
 * read ends may not change a key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyseq.h"

// The keys in these bursts of bytes, one a word: the kind's letter (t text, b byte, a alt,
// s seq, j junk; m for bytes left waiting at the end), a P when pasted, and the bytes, ESC
// as ^[. Runs of junk read as one. Each burst is fed whole, or a byte at a time as the
// slowest reads bring it, and nothing comes after it for a moment.
static std::string keys(const std::vector<std::string> &bursts, bool bytewise, keyscan s = {}) {
  // The kind's number picks the letter, so these must stand in the order of keykind. The m and p
  // only hold the places of more and pause, for which take returns before it writes a word.
  static const char letters[] = "mtbasjp";
  std::string got, pending;
  char last = 0;
  auto word = [&](char kind, bool pasted, const std::string &bytes) {
    std::string shown;
    for (char c : bytes) shown += c == '\033' ? std::string("^[") : std::string(1, c);
    // Junk right after junk joins its word, so a string thrown away in several pieces compares
    // equal to one thrown away at once.
    if (kind == 'j' && last == 'j') {
      got += shown;
      return;
    }
    if (!got.empty()) got += ' ';
    got += std::string(1, kind) + (pasted ? "P" : "") + ":" + shown;
    last = kind;
  };
  // Takes every key the bytes pending tell; quiet: after them nothing came for a moment.
  auto take = [&](bool quiet) {
    for (;;) {
      key k = nextkey(s, reinterpret_cast<const unsigned char *>(pending.data()), pending.size(), quiet);
      // Either way the bytes stay in pending, and the next call reads them again from the first.
      // With nothing pending this is also the only way out of the loop.
      if (k.kind == keykind::more || k.kind == keykind::pause) return;
      // Only k.len bytes go, so what cut a key short is read afresh: of ESC [ 1 2 CR the junk
      // takes four, and the CR comes next as text.
      word(letters[static_cast<int>(k.kind)], k.pasted, pending.substr(0, k.len));
      pending.erase(0, k.len);
    }
  };
  for (const auto &burst : bursts) {
    for (size_t at = 0; at < burst.size();) {
      size_t n = bytewise ? 1 : burst.size() - at;
      pending += burst.substr(at, n);
      at += n;
      take(false);
    }
    // A pause is told only here, after the burst's last byte. Bytes fed singly have quiet false
    // between them, so slow reads are no pause.
    take(true);
  }
  if (!pending.empty()) word('m', false, pending);
  return got;
}

static std::string keys(const std::string &typed, bool bytewise, keyscan s = {}) {
  return keys(std::vector<std::string>{typed}, bytewise, s);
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
  // A lead byte without the rest of its character is told alone: E9 z gives b, then t. After ESC [
  // M three values belong to the report whatever they are; in mode 1005 a value may take two
  // bytes, so C2 80, C3 A8 and DF BF are the three, and z is text.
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
      {"an X10 mouse report in UTF-8, mode 1005", "\033[M#\xc3\xa8!z", "s:^[[M#\xc3\xa8! t:z"},
      {"mode 1005, every value past 95", "\033[M\xc2\x80\xc3\xa8\xdf\xbfz", "s:^[[M\xc2\x80\xc3\xa8\xdf\xbf t:z"},
      {"rxvt's Shift-Insert, -Delete, -PgUp, -PgDn, -Home, -End and Shift-F keys",
       "\033[2$\033[3$\033[5$\033[6$\033[7$\033[8$\033[13$\033[23$\033[24$z",
       "s:^[[2$ s:^[[3$ s:^[[5$ s:^[[6$ s:^[[7$ s:^[[8$ s:^[[13$ s:^[[23$ s:^[[24$ t:z"},
      {"rxvt's Ctrl and Ctrl-Shift keys", "\033[2^\033[11^\033[3@\033[23@z", "s:^[[2^ s:^[[11^ s:^[[3@ s:^[[23@ t:z"},
      {"Alt-[ and $", "\033[$z", "s:^[[$ t:z"},
      {"a $ after more than a number is no rxvt key's end", "\033[?1;2$yz", "s:^[[?1;2$y t:z"},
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
      {"APC ended by ST", "\033_Gi=31;OK\033\\z", "j:^[_Gi=31;OK^[\\ t:z"},
      {"PM ended by ST", "\033^note\033\\z", "j:^[^note^[\\ t:z"},
      {"SOS ended by ST", "\033Xsome text\033\\z", "j:^[Xsome text^[\\ t:z"},
      {"Alt-Shift-X and a line", "\033Xcd\r", "a:^[X t:c t:d t:\r"},
      {"Alt-_ and a cursor key", "\033_a\033[A", "a:^[_ t:a s:^[[A"},
      {"Alt-^ and BEL", "\033^\007z", "a:^[^ t:\007 t:z"},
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
  // The LF of a CR LF is told as junk, so one line end gives one text key. Right before the end
  // marker, that junk and the marker's show as one word.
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

TEST(Keyseq, APauseEndsAKeyTheBytesCannot) {
  // These are no keycases, since the place of the pause is part of the case. ESC O c d in one
  // burst is the key ESC O c and a d; with a pause after the O it is Alt and O, then c and d.
  const struct {
    const char *name;
    std::vector<std::string> bursts;
    std::string want;
  } cases[] = {
      {"Alt-Shift-O, then a letter", {"\033O", "cd"}, "a:^[O t:c t:d"},
      {"ESC O and a letter at once is a key", {"\033Ocd"}, "s:^[Oc t:d"},
      {"Alt-[, then a letter", {"\033[", "A"}, "a:^[[ t:A"},
      {"rxvt's Alt and Alt-Shift-O", {"\033\033O", "A"}, "j:^[ a:^[O t:A"},
      {"Alt-Shift-X, then letters", {"\033Xcd", "ef"}, "a:^[X t:c t:d t:e t:f"},
      {"Alt-_ and nothing after it", {"\033_"}, "a:^[_"},
      {"an ESC alone still waits for its key", {"a\033", "x"}, "t:a a:^[x"},
      {"a sequence begun waits for its end", {"\033[1;", "5D"}, "s:^[[1;5D"},
      {"in a paste a pause changes nothing", {"\033[200~ab\033[20", "1~c"}, "j:^[[200~ tP:a tP:b j:^[[201~ t:c"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys(c.bursts, false), c.want) << "fed whole";
    EXPECT_EQ(keys(c.bursts, true), c.want) << "fed a byte at a time";
  }
}

TEST(Keyseq, APauseAfterAStringsStartMakesItAnAltKeyAndKeepsWhatFollows) {
  // Each byte that would begin the string's body, typed after a pause, then more text.
  for (const char *start : {"\033]", "\033P", "\033X", "\033^", "\033_"}) {
    for (char body : std::string("0123456789;<=>?!a ")) {
      std::string after = std::string(1, body) + "5 y";
      SCOPED_TRACE(std::string("ESC ") + start[1] + ", a pause, then " + after);
      // For ] and 1 the words are the Alt key, then 1, 5, a blank and y, each a text key of its
      // own.
      std::string want = std::string("a:^[") + start[1];
      for (char c : after) want += std::string(" t:") + c;
      EXPECT_EQ(keys({start, after + "\r"}, false), want + " t:\r");
      EXPECT_EQ(keys({start, after + "\r"}, true), want + " t:\r");
    }
  }
}

TEST(Keyseq, APasteCutByAStopEndsWhereItWasCut) {
  // What was read before the stop is pasted; what comes after it is typed.
  keyscan in;
  in.paste = true;
  keyscan cut = in;
  // The 3 is how many bytes are still pasted: a, CR and b. The two control bytes after them are
  // typed.
  cutpaste(cut, 3);
  EXPECT_EQ(keys("a\rb\177\025", false, cut), "tP:a tP:\r tP:b t:\177 t:\025");
  EXPECT_EQ(keys("a\rb\177\025", true, cut), "tP:a tP:\r tP:b t:\177 t:\025");
  // keys works on a copy of the keyscan, so cut still stands at 3 here and the second stop brings
  // it down to 1.
  cutpaste(cut, 1);  // a second stop before the first cut's bytes are all taken
  EXPECT_EQ(keys("ab", false, cut), "tP:a t:b");
  // Its end read before the stop ends it there, and a new paste is whole.
  cutpaste(in, 12);
  // The end marker closes the paste at byte 7, before the 12 are used up. Were the rest of the
  // count kept, it would run out inside the next opening marker and cut the new paste short.
  EXPECT_EQ(keys("a\033[201~b\001\033[200~c\001\033[201~", false, in),
            "tP:a j:^[[201~ t:b t:\001 j:^[[200~ tP:c tP:\001 j:^[[201~");
  // Without a paste under way a stop changes nothing.
  keyscan typed;
  // No paste is under way, so the 0 must not be remembered, or the paste that opens next would end
  // before its first byte.
  cutpaste(typed, 0);
  EXPECT_EQ(keys("\033[200~ab\033[201~", false, typed), "j:^[[200~ tP:a tP:b j:^[[201~");
}

TEST(Keyseq, APasteWithoutItsEndEndsAtItsBound) {
  keyscan s;
  s.paste = true;
  // Two short of the bound, a and b are still pasted; the control byte after them is past it and
  // is typed.
  s.pasted = (size_t{1} << 20) - 2;  // a mebibyte, as the manual says
  EXPECT_EQ(keys("ab\001", false, s), "tP:a tP:b t:\001");
}

TEST(Keyseq, NothingWaitsPastTheBound) {
  // Whatever the bytes, a key is told once there are strbound of them.
  const std::string starts[] = {"\033[", "\033O", "\033]1", "\033P1", "\033\033[", "\033[1;", "\033X", "\033_a"};
  for (const auto &start : starts) {
    SCOPED_TRACE(start.substr(1));
    for (char fill : {'1', ';', ' ', 'x'}) {
      // Longer than needed: only the first strbound bytes are passed below, so the start is
      // counted in them.
      std::string bytes = start + std::string(strbound, fill);
      keyscan s;
      key k = nextkey(s, reinterpret_cast<const unsigned char *>(bytes.data()), strbound);
      EXPECT_NE(k.kind, keykind::more) << fill;
      EXPECT_NE(k.kind, keykind::pause) << fill;
      // A key of no length would take nothing off pending, and a loop such as take's would get it
      // again without end.
      EXPECT_GT(k.len, 0u);
    }
  }
}
