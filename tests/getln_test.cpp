/*
 * Runs the line reader over whole byte streams and compares the list of inputs it yields with a
 * table. A helper puts the bytes on a descriptor, opens the reader on it, collects inputs until
 * the reader stops returning 1, then checks that the end is reported again on further calls. The
 * tables pin where one input ends and the next begins: at a newline, at byte 26, at the end of the
 * stream, or once 254 bytes are held.
 */
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixture.h"

using Getln = Fresh;

// Every input the reader yields from a stream, up to the end it reports.
static std::vector<std::string> inputs(const std::string &bytes) {
  std::vector<std::string> got;
  int in = streamof(bytes);
  lnopen(in);
  // 254 bytes of text and the closing NUL; the expected pieces in both tables follow from this
  // size.
  char buf[255];
  const promptpart none[] = {{0, ""}};
  while (getln(buf, none) == 1) got.emplace_back(buf);
  // Once ended, it stays ended.
  EXPECT_EQ(getln(buf, none), 0);
  EXPECT_EQ(getln(buf, none), 0);
  close(in);
  return got;
}

TEST_F(Getln, SplitsStreamsIntoInputs) {
  const std::string a254(254, 'a'), a255(255, 'a'), a300(300, 'a');
  const struct {
    const char *name;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"plain lines", "hello\nx\n", {"hello", "x"}},
      {"empty lines stay", "\n\nhi\n", {"", "", "hi"}},
      {"CR dropped anywhere", "he\rllo\r\n\r\n", {"hello", ""}},
      {"CR alone is no line end", "a\rb\n", {"ab"}},
      {"last line without newline", "one\ntwo", {"one", "two"}},
      {"nothing at all", "", {}},
      {"byte 26 ends the input", "one\ntw\x1a" "o\nthree\n", {"one", "tw"}},
      {"byte 26 at a line start", "one\n\x1a\n", {"one"}},
      {"254 bytes, then the end of line as an empty input", a254 + "\nb\n", {a254, "", "b"}},
      {"255 bytes", a255 + "\n", {a254, "a"}},
      {"300 bytes", a300 + "\n", {a254, std::string(46, 'a')}},
      {"CR does not count towards 254", std::string(10, '\r') + a254 + "\n", {a254, ""}},
      {"high and control bytes pass", "\x01\x7f\xff\xc3(\n", {"\x01\x7f\xff\xc3("}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inputs(c.bytes), c.want);
  }
}

TEST_F(Getln, APieceEndsBetweenUTF8Characters) {
  auto rep = [](const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // A character that would pass byte 254 moves whole to the next piece. With one "a" and two-byte
  // characters, 1 + 126 * 2 is 253 and one more would make 255, so the first piece stops at 253
  // and the other 24 follow.
  const std::string e = "\xc3\xa9", cjk = "\xe6\x97\xa5", four = "\xf0\x9f\x98\x80";
  const struct {
    const char *name;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"two-byte character across the cut", "a" + rep(e, 150) + "\n", {"a" + rep(e, 126), rep(e, 24)}},
      {"three-byte character across the cut", rep(cjk, 100) + "\n", {rep(cjk, 84), rep(cjk, 16)}},
      {"four-byte character across the cut", "a" + rep(four, 70) + "\n", {"a" + rep(four, 63), rep(four, 7)}},
      {"a character that ends at the cut stays", rep(e, 127) + "b\n", {rep(e, 127), "b"}},
      {"Latin-1 is cut where it stands", std::string(300, '\xe9') + "\n", {std::string(254, '\xe9'), std::string(46, '\xe9')}},
      {"a lead byte and no character", std::string(253, 'a') + "\xc3(\n", {std::string(253, 'a') + "\xc3", "("}},
      {"an overlong lead is no character", std::string(253, 'a') + "\xc0\x80\n", {std::string(253, 'a') + "\xc0", "\x80"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inputs(c.bytes), c.want);
  }
}

TEST_F(Getln, ANulByteEndsTheTextButNotTheRead) {
  // The explicit length keeps the bytes after the NUL, where a plain literal would stop at "ab".
  const std::string bytes("ab\0cd\nef\n", 9);
  EXPECT_EQ(inputs(bytes), (std::vector<std::string>{"ab", "ef"}));
}
