/*
 * Checks the UTF-8 functions against each other over all code points, then utf8len alone on
 * malformed, unfinished and boundary input. utf8len answers a character's length, 0 where more
 * bytes could still complete one, and -1 where the bytes cannot begin one.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/utf8.h"

// The size goes along with the bytes, so a NUL counts as a character of one byte and does not end
// the text.
static int lenof(const std::string &s) { return utf8len(reinterpret_cast<const unsigned char *>(s.data()), s.size()); }

TEST(Utf8, EveryCodePointGoesThereAndBack) {
  for (char32_t c = 0; c <= 0x10ffff; ++c) {
    // Surrogates are no characters: utf8len refuses their three-byte forms, so they could not make
    // the round trip.
    if (c >= 0xd800 && c <= 0xdfff) continue;
    char out[4];
    int len = utf8put(c, out);
    ASSERT_EQ(len, c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4) << std::hex << static_cast<unsigned>(c);
    auto p = reinterpret_cast<const unsigned char *>(out);
    ASSERT_EQ(utf8len(p, 4), len) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(static_cast<unsigned>(utf8point(p, len)), static_cast<unsigned>(c)) << std::hex << static_cast<unsigned>(c);
    // Every shorter piece must answer 0, not -1, or a character split between two reads would be
    // taken for stray bytes. A three-byte one is tried at 1 and 2.
    for (int cut = 1; cut < len; ++cut) ASSERT_EQ(utf8len(p, static_cast<size_t>(cut)), 0) << std::hex << static_cast<unsigned>(c);
  }
}

// The rows stand on both sides of each limit: ED 9F BF is the last character before the surrogates
// and ED A0 80 is refused. E0 9F BF would give U+07FF, which fits in two bytes, so it is overlong.
TEST(Utf8, WhatIsNoCharacterCountsOneByte) {
  const struct {
    const char *name;
    std::string bytes;
    int want;
  } cases[] = {
      {"a continuation byte alone", "\x80", -1},
      {"the last continuation byte alone", "\xbf", -1},
      {"an overlong two-byte form", "\xc0\x80", -1},
      {"another overlong two-byte form", "\xc1\xbf", -1},
      {"an overlong three-byte form", "\xe0\x9f\xbf", -1},
      {"an overlong four-byte form", "\xf0\x8f\xbf\xbf", -1},
      {"the first surrogate", "\xed\xa0\x80", -1},
      {"the last surrogate", "\xed\xbf\xbf", -1},
      {"past U+10FFFF", "\xf4\x90\x80\x80", -1},
      {"a lead byte past F4", "\xf5\x80\x80\x80", -1},
      {"FF", "\xff", -1},
      {"a lead byte and ASCII", "\xc3(", -1},
      {"a three-byte character cut short by ASCII", "\xe6\x97z", -1},
      {"a lead byte alone, waiting", "\xe6", 0},
      {"two bytes of four, waiting", "\xf0\x9f", 0},
      {"nothing at all", "", 0},
      {"the last code point below the surrogates", "\xed\x9f\xbf", 3},
      {"the first code point after them", "\xee\x80\x80", 3},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", 4},
      {"a NUL", std::string(1, '\0'), 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lenof(c.bytes), c.want);
  }
}
