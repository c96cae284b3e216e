#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common.h"
#include "tests/fixture.h"

using Getln = Fresh;

// Every input the reader yields from these bytes, up to the end it reports, when each read
// takes size of them (0: all at once).
static std::vector<std::string> inreads(console &c, device &d, const std::string &bytes, size_t size = 0) {
  size_t each = size ? size : bytes.size();
  d.script.clear();
  d.next = d.at = 0;
  for (size_t at = 0; at < bytes.size(); at += each) d.script.push_back(typed(bytes.substr(at, each)));
  std::vector<std::string> got;
  lnopen(c, 0);
  char buf[255];
  const promptpart none[] = {{0, ""}};
  while (getln(c, buf, none) == 1) got.emplace_back(buf);
  // Once ended, it stays ended.
  EXPECT_EQ(getln(c, buf, none), 0);
  EXPECT_EQ(getln(c, buf, none), 0);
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
    EXPECT_EQ(inreads(*con, *dev, c.bytes), c.want);
  }
}

TEST_F(Getln, APieceEndsBetweenUTF8Characters) {
  // n copies of s after head (built by appending: mingw's g++ sees an overlap that is not
  // there in a string put before another).
  auto rep = [](const std::string &s, int n, std::string head = "") {
    for (int i = 0; i < n; ++i) head += s;
    return head;
  };
  const std::string e = "\xc3\xa9", cjk = "\xe6\x97\xa5", four = "\xf0\x9f\x98\x80";
  const struct {
    const char *name;
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"two-byte character across the cut", rep(e, 150, "a") + "\n", {rep(e, 126, "a"), rep(e, 24)}},
      {"three-byte character across the cut", rep(cjk, 100) + "\n", {rep(cjk, 84), rep(cjk, 16)}},
      {"four-byte character across the cut", rep(four, 70, "a") + "\n", {rep(four, 63, "a"), rep(four, 7)}},
      {"a character that ends at the cut stays", rep(e, 127) + "b\n", {rep(e, 127), "b"}},
      {"Latin-1 is cut where it stands", std::string(300, '\xe9') + "\n", {std::string(254, '\xe9'), std::string(46, '\xe9')}},
      {"a lead byte and no character", std::string(253, 'a') + "\xc3(\n", {std::string(253, 'a') + "\xc3", "("}},
      {"an overlong lead is no character", std::string(253, 'a') + "\xc0\x80\n", {std::string(253, 'a') + "\xc0", "\x80"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inreads(*con, *dev, c.bytes), c.want);
  }
}

TEST_F(Getln, ANulByteEndsTheTextButNotTheRead) {
  const std::string bytes("ab\0cd\nef\n", 9);
  EXPECT_EQ(inreads(*con, *dev, bytes), (std::vector<std::string>{"ab", "ef"}));
}

TEST_F(Getln, TheCutIsTheSameWhateverTheReadsSizes) {
  auto rep = [](const std::string &s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string cjk = "\xe6\x97\xa5", four = "\xf0\x9f\x98\x80";
  // 3,843 bytes of earlier lines put the long line's character across a 4,096-byte read.
  const std::string earlier = rep("hello\n", 640) + "ab\n";
  const struct {
    std::string bytes;
    std::vector<std::string> want;
  } parts[] = {
      {earlier, std::vector<std::string>(640, "hello")},
      {"", {"ab"}},
      {std::string(252, 'a') + cjk + "z\n", {std::string(252, 'a'), cjk + "z"}},
      {std::string(251, 'b') + four + "y\n", {std::string(251, 'b'), four + "y"}},
      {std::string(253, 'c') + "\xc3(\n", {std::string(253, 'c') + "\xc3", "("}},
      {std::string(252, 'd') + "\xe6\r\x97\xa5\n", {std::string(252, 'd'), cjk}},
      {rep("\xc3\xa9", 130) + "\n", {rep("\xc3\xa9", 127), rep("\xc3\xa9", 3)}},
      {std::string(300, '\xe9') + "\n", {std::string(254, '\xe9'), std::string(46, '\xe9')}},
      {"cut short \xf0\x9f\x98\n", {"cut short \xf0\x9f\x98"}},
      {"\xed\xa0\x80 a surrogate\n", {"\xed\xa0\x80 a surrogate"}},
      {"last\x1a after the end\n", {"last"}},
  };
  std::string bytes;
  std::vector<std::string> want;
  for (const auto &p : parts) {
    bytes += p.bytes;
    want.insert(want.end(), p.want.begin(), p.want.end());
  }
  for (size_t size = 1; size <= 4096; ++size) {
    SCOPED_TRACE("reads of " + std::to_string(size) + " bytes");
    ASSERT_EQ(inreads(*con, *dev, bytes, size), want);
  }
}

// Where no editor of ours reads the keys, the terminal shows the typing; after a stop
// during the read the prompt's row goes out again from its start, for what is typed next.
TEST_F(Getln, AResumptionDuringAPlainReadShowsThePromptsRowAgain) {
  onterminal("xterm", "1");
  dev->script = {resumed(), typed("hi\n")};
  lnopen(*con, 0);
  char buf[255];
  const promptpart you[] = {{14, "YOU: "}, {10, " "}};
  EXPECT_EQ(getln(*con, buf, you), 1);
  EXPECT_STREQ(buf, "hi");
  EXPECT_EQ(shown(), "YOU:  \033[0 q\033[0m\033[2 q\rYOU:  ");
}

// A read that fails is told once and ends the input, whichever reads the keys; what was
// read before it is still an input where a whole line came.
TEST_F(Getln, AReadErrorIsToldOnceAndEndsTheInput) {
  const std::string told = std::string("palaver: cannot read standard input: ") + std::strerror(EIO) + "\n";
  const struct {
    const char *name;
    bool editor;
    std::vector<std::string> inputs;
  } cases[] = {
      {"read as it comes", false, {"ab"}},
      {"our own editor, the line not yet ended", true, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    onterminal(c.editor ? "xterm" : nullptr, "1", c.editor);
    dev->script = {typed(c.editor ? "ab" : "ab\n"), failed(), typed("never read\n")};
    lnopen(*con, 0);
    std::vector<std::string> got;
    std::vector<int> answers;
    std::string err = witherr([&] {
      char buf[255];
      const promptpart none[] = {{0, ""}};
      int k;
      while ((k = getln(*con, buf, none)) == 1) got.emplace_back(buf);
      answers.push_back(k);
      answers.push_back(getln(*con, buf, none));
      ttyclose(*con);  // the warnings held for a first clear go out at the end
    });
    EXPECT_EQ(got, c.inputs);
    EXPECT_EQ(answers, (std::vector<int>{-1, 0})) << "the failure once, then the end";
    EXPECT_EQ(err, told);
    EXPECT_EQ(dev->next, 2u) << "nothing is read after it";
  }
}
