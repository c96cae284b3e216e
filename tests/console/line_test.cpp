// Our own editor's line and the lines before it, alone: no console, no device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/line.h"

namespace {
// A line of these bytes with the cursor at at, freed at the end.
struct held {
  editline l;
  held(const std::string &s, size_t at) {
    // insert moves the cursor behind what it put in, so the constructor sets the cursor
    // afterwards. An empty line may have no buffer at all, which bytes() allows for.
    if (!s.empty()) insert(l, s.data(), s.size());
    l.cursor = at;
  }
  ~held() { std::free(l.bytes.at); }
  std::string bytes() const { return {l.bytes.at ? l.bytes.at : "", l.bytes.len}; }
};
}  // namespace

TEST(Line, StepsACharacterAtATimeAndAByteThatBeginsNoneAlone) {
  const struct {
    const char *name;
    std::string bytes;
    size_t at, after, before;
  } cases[] = {
      {"ASCII", "abc", 1, 2, 0},
      {"over a character of two bytes", "a\xc3\xa9z", 1, 3, 0},
      {"back over a character of two bytes", "a\xc3\xa9z", 3, 4, 1},
      {"back over one of three", "\xe6\x97\xa5z", 3, 4, 0},
      {"back over one of four", "\xf0\x9f\x98\x80z", 4, 5, 0},
      {"a byte that begins none", "a\xffz", 1, 2, 0},
      {"a lead whose character is cut short", "a\xc3z", 1, 2, 0},
      {"back over a continuation byte alone", "a\x80\x80", 3, 3, 2},
      {"a lead cut short at the end", "a\xe6\x97", 1, 2, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    held h(c.bytes, c.at);
    // With the cursor at the end there is no character to step over, so the after value of such a
    // row is not checked.
    if (c.at < c.bytes.size()) {
      EXPECT_EQ(charafter(h.l.bytes, c.at), c.after);
    }
    EXPECT_EQ(charbefore(h.l.bytes, c.at), c.before);
  }
}

TEST(Line, TheWordBeforeTakesTheBlanksAfterIt) {
  // The words begin at 0, 4 and 9. From 9 the step passes the two blanks, then the word two, and
  // lands on 4; from 5, inside a word, it goes to that word's start.
  held h("one two  three ", 0);
  const struct {
    size_t at, want;
  } cases[] = {{15, 9}, {14, 9}, {9, 4}, {7, 4}, {5, 4}, {3, 0}, {0, 0}};
  for (const auto &c : cases) EXPECT_EQ(wordbefore(h.l.bytes, c.at), c.want) << c.at;
}

TEST(Line, EachChangeLeavesTheCursorWhereTheKeysWould) {
  held h("", 0);
  insert(h.l, "ac", 2);
  EXPECT_EQ(h.bytes(), "ac");
  EXPECT_EQ(h.l.cursor, 2u);
  h.l.cursor = 1;
  insert(h.l, "\xc3\xa9", 2);
  // The literal is split because a hex escape takes in every hex digit after it, and c is one.
  EXPECT_EQ(h.bytes(), "a\xc3\xa9" "c");
  EXPECT_EQ(h.l.cursor, 3u) << "after what was put in";
  takeout(h.l, 1, 3);
  EXPECT_EQ(h.bytes(), "ac");
  EXPECT_EQ(h.l.cursor, 1u) << "where the bytes were";
  EXPECT_EQ(h.l.bytes.at[h.l.bytes.len], '\0');
  takeout(h.l, 1, 1);
  EXPECT_EQ(h.bytes(), "ac") << "nothing to take";
  held other("older line", 3);
  assign(h.l, other.l.bytes);
  EXPECT_EQ(h.bytes(), "older line");
  // The cursor goes to the end of the ten bytes; that it stood at 3 in the other line does not
  // matter.
  EXPECT_EQ(h.l.cursor, 10u);
  clearline(h.l);
  EXPECT_EQ(h.bytes(), "");
  EXPECT_EQ(h.l.cursor, 0u);
}

TEST(Line, TheInputsAreCountedAsTheReaderCutsThem) {
  // 253 bytes and a character of two: it does not fit the first input, and begins the next.
  std::string first(253, 'a');
  held typed("", 0);
  insert(typed.l, first.data(), first.size());
  insert(typed.l, "\xc3\xa9", 2);
  // cuts.bytes counts the last input alone: 253 and 2 would make 255, one too many, so the
  // character moves whole into the second input.
  EXPECT_EQ(typed.l.cuts.inputs, 2u);
  EXPECT_EQ(typed.l.cuts.bytes, 2u);
  // The same line made in another order is counted the same.
  held edited("", 0);
  insert(edited.l, "\xc3\xa9", 2);
  edited.l.cursor = 0;
  // Put in front, these bytes push the character over the edge, so the count must take in what
  // stands behind the insertion too.
  insert(edited.l, first.data(), first.size());
  EXPECT_EQ(edited.l.cuts.inputs, 2u);
  EXPECT_EQ(edited.l.cuts.bytes, 2u);
  takeout(edited.l, 0, 1);
  EXPECT_EQ(edited.l.cuts.inputs, 1u) << "taken out: it fits again";
  EXPECT_EQ(edited.l.cuts.bytes, 254u);
  // Full once it holds lineinputs inputs and the next character would begin another.
  held big("", 0);
  std::string input(maxln, 'b');
  for (size_t i = 0; i < lineinputs; ++i) insert(big.l, input.data(), input.size());
  EXPECT_TRUE(full(big.l, 1));
  // One byte of room is left in the last input: one more byte fits, a character of two does not.
  takeout(big.l, 0, 1);
  EXPECT_FALSE(full(big.l, 1));
  EXPECT_TRUE(full(big.l, 2));
}

TEST(Past, KeepsTheLastThousandLinesNewestFirst) {
  pastlines p{};
  held empty("", 0);
  pastkeep(p, empty.l.bytes);
  EXPECT_EQ(p.count, 0u) << "an empty line is not kept";
  for (int i = 0; i <= 1000; ++i) {
    held line("line " + std::to_string(i), 0);
    // line frees its bytes at the end of each turn, so what is kept must be a copy.
    pastkeep(p, line.l.bytes);
  }
  ASSERT_EQ(p.count, pastroom);
  EXPECT_STREQ(pastat(p, 1).at, "line 1000");
  EXPECT_STREQ(pastat(p, 2).at, "line 999");
  // The loop keeps 1001 lines, one more than there is room for. Lines are numbered from 1, the
  // newest, so the oldest left is at pastroom.
  EXPECT_STREQ(pastat(p, pastroom).at, "line 1") << "line 0 gave way";
  pastfree(p);
  EXPECT_EQ(p.count, 0u);
  EXPECT_EQ(p.ring, nullptr);
}
