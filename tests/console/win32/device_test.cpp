// The Windows console's own tests: the old console's player, the text stream, the typed
// UTF-16, and trans.txt in text mode with its refusals.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "console/player.h"
#include "console/win32/host.h"
#include "tests/common.h"
#include "tests/console/win32/fixture.h"
#include "tests/scratch.h"

namespace fs = std::filesystem;

// What the player asked of the old console, one call a word.
static std::string calls;
static const conops recorder = {
    [](const char *s, size_t n) { calls += "text(" + std::string(s, n) + ") "; },
    [](unsigned short a) {
      char b[16];
      std::snprintf(b, sizeof b, "attr(%02x) ", a);
      calls += b;
    },
    [] { calls += "clear "; },
    [] { calls += "down "; },
    [](bool block) { calls += block ? "block " : "own "; },
};

TEST(Player, EverySequenceOfTheTableBecomesItsCall) {
  const struct {
    const char *bytes;
    const char *want;
  } cases[] = {
      {"\033[97m\033[40m", "attr(1f) attr(0f) "},  // white, then on black, over grey on blue
      {"\033[93mYOU: \033[92m ", "attr(1e) text(YOU: ) attr(1a) text( ) "},
      {"\033[31m\033[104m", "attr(14) attr(94) "},  // red: bit 4; bright blue behind: bits 1 and 8, moved up
      {"\033[30m\033[47m", "attr(10) attr(70) "},
      {"\033[90m", "attr(18) "},
      {"\033[97m\033[40m\033[39m\033[49m", "attr(1f) attr(0f) attr(07) attr(17) "},
      {"\033[97m\033[40m\033[0m", "attr(1f) attr(0f) attr(17) "},
      {"\033[2J\033[H", "clear "},
      {"\033[2 q\033[0 q", "block own "},
      {"a\nb\r\n", "text(a) down text(b\r) down "},
      {"\n\n", "down down "},
      {"x\033[5;5Hy\033[?25lz\033Dw", "text(x) text(y) text(z) text(w) "},  // not ours: dropped
      {"cut\033[", "text(cut) "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    calls.clear();
    conattrs at = {0x17, 0x17};  // grey on blue, the console's own
    play(c.bytes, std::strlen(c.bytes), recorder, at);
    EXPECT_EQ(calls, c.want);
  }
}

TEST(Player, ColoursStayBetweenWrites) {
  calls.clear();
  conattrs at = {0x07, 0x07};
  play("\033[44m", 5, recorder, at);
  play("\033[93m", 5, recorder, at);
  EXPECT_EQ(calls, "attr(17) attr(1e) ");
  EXPECT_EQ(at.now, 0x1e);
}

// A file of the test's own, its handle to write to and its bytes to read back.
class Scratchfile : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path / "file";
    h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  std::string bytes() {
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    return slurp(path);
  }
  Scratch dir;
  fs::path path;
  HANDLE h = INVALID_HANDLE_VALUE;
};

using TextStream = Scratchfile;

TEST_F(TextStream, EveryLfIsWrittenAsCrLf) {
  const std::string lines = std::string(5000, 'a') + "\n" + std::string(4094, 'b') + "\n\n";
  const struct {
    std::string in, want;
  } cases[] = {
      {"a\nb", "a\r\nb"},
      {"\r\n", "\r\r\n"},  // a CR of the text's own stays, before the one the LF brings
      {"Bye.\n\n", "Bye.\r\n\r\n"},
      {"", ""},
      {lines, std::string(5000, 'a') + "\r\n" + std::string(4094, 'b') + "\r\n\r\n"},  // across the buffer's end
  };
  std::string want;
  for (const auto &c : cases) {
    EXPECT_EQ(textwrite(h, c.in.data(), c.in.size()), 0u);
    want += c.want;
  }
  EXPECT_EQ(bytes(), want);
}

TEST(Typed, Utf16BecomesUtf8) {
  const struct {
    std::wstring in;
    std::string want;
  } cases[] = {
      {L"hello", "hello"},
      {L"caf\u00e9", "caf\xc3\xa9"},
      {L"\u20ac5", "\xe2\x82\xac" "5"},
      {L"\xd83d\xde00!", "\xf0\x9f\x98\x80!"},  // a pair: one character
      {L"a\xd83d" L"b", "a\xef\xbf\xbd" "b"},    // a high half alone
      {L"\xde00", "\xef\xbf\xbd"},              // a low half alone
      {L"\x1a\r\n", "\x1a\r\n"},                // Ctrl-Z and Enter, for the reader to end on
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.want);
    char out[64];
    size_t n = utf8of(c.in.data(), c.in.size(), out, sizeof out);
    EXPECT_EQ(std::string(out, n), c.want);
  }
}

TEST(Failures, AreToldInLinuxsWords) {
  const struct {
    DWORD err;
    const char *want;
  } cases[] = {
      {ERROR_DISK_FULL, "No space left on device"}, {ERROR_HANDLE_DISK_FULL, "No space left on device"},
      {ERROR_INVALID_HANDLE, "Bad file descriptor"}, {ERROR_BROKEN_PIPE, "Broken pipe"},
      {ERROR_NO_DATA, "Broken pipe"},               {ERROR_ACCESS_DENIED, "Permission denied"},
      {ERROR_FILE_NOT_FOUND, "No such file or directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.want);
    char words[160];
    EXPECT_STREQ(why(c.err, words), c.want);
    EXPECT_STREQ(std::strerror(errnoof(c.err)), c.want) << "the reader tells a failed read by its errno";
  }
}

// wine follows a Unix symbolic link as if it were the file, and shows no reparse point.
static bool underwine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

static HANDLE openasanother(const wchar_t *name) {
  return CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// The mark another palaver makes to hold the file named so, as long as the answer is open:
// a name of the system's own, after the file's volume and index (null where it is taken).
static HANDLE markasanother(const wchar_t *name) {
  HANDLE h = openasanother(name);
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!known) return nullptr;
  wchar_t mark[80];
  std::swprintf(mark, 80, L"Global\\palaver trans.txt %016llx %016llx",
                static_cast<unsigned long long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow);
  HANDLE m = CreateMutexW(nullptr, FALSE, mark);
  if (m && GetLastError() != ERROR_ALREADY_EXISTS) return m;
  if (m) CloseHandle(m);
  return nullptr;
}

// Each test in a fresh folder of its own, where trans.txt may be made.
class Transcript : public Fresh {
 protected:
  void SetUp() override {
    Fresh::SetUp();
    here.emplace();
  }
  void TearDown() override {
    anew();  // lets go of the transcript, so that its folder can go
    here.reset();
    Fresh::TearDown();
  }
  // A file of these bytes, as they stand.
  static void plant(const char *name, const char *bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  static std::string lost(const std::string &reason) {
    return "palaver: cannot write trans.txt: " + reason + "; the conversation goes on without it\r\n";
  }
  std::optional<Within> here;
};

TEST_F(Transcript, IsKeptInTextMode) {
  plant("trans.txt", "an old conversation\n");
  std::string err = witherr([&] {
    trxstart(*con);
    of(*con, "\nCOMPUTER:  Hello.\r\n\r\n");
    of(*con, "YOU: ");
    of(*con, "caf\xc3\xa9");
    of(*con, "\n");
  });
  EXPECT_EQ(err, "");
  EXPECT_EQ(slurp("trans.txt"), "\r\n\r\nCOMPUTER:  Hello.\r\r\n\r\r\nYOU: caf\xc3\xa9\r\n");
}

TEST_F(Transcript, OnlyAPlainFileWillDoAndItsLossIsToldOnce) {
  plant("theirs", "someone's words");
  const struct {
    const char *name;
    bool (*make)();
    const char *why;
  } cases[] = {
      {"a directory", [] { return CreateDirectoryW(L"trans.txt", nullptr) != 0; }, "Is a directory"},
      {"a hard link to another file", [] { return CreateHardLinkW(L"trans.txt", L"theirs", nullptr) != 0; },
       "has another name"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    anew();
    fs::remove_all("trans.txt");
    ASSERT_TRUE(row.make());
    std::string err = witherr([&] {
      trxstart(*con);
      of(*con, "hello");
      of(*con, "\n");
    });
    EXPECT_EQ(err, lost(row.why));
  }
  EXPECT_EQ(slurp("theirs"), "someone's words");
}

TEST_F(Transcript, ASymbolicLinkIsRefusedNotFollowed) {
  if (underwine()) GTEST_SKIP() << "wine follows a symbolic link and shows no reparse point: on Windows only";
  plant("theirs", "someone's words");
  const struct {
    const char *name;
    const wchar_t *target;
  } cases[] = {{"a link to another file", L"theirs"}, {"a link to nowhere", L"nowhere"}};
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    anew();
    fs::remove_all("trans.txt");
    if (!CreateSymbolicLinkW(L"trans.txt", row.target, SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
      GTEST_SKIP() << "no right to make a symbolic link here (Developer Mode, or an administrator)";
    EXPECT_EQ(witherr([&] { trxstart(*con); }), lost("a symbolic link"));
  }
  EXPECT_EQ(slurp("theirs"), "someone's words");
  EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_F(Transcript, AnotherPalaversTranscriptIsLeftWhole) {
  plant("trans.txt", "\nYOU:  i am A\n");
  HANDLE other = markasanother(L"trans.txt");
  ASSERT_TRUE(other);
  std::string err = witherr([&] {
    trxstart(*con);
    of(*con, "YOU: ");
  });
  EXPECT_EQ(err, lost("in use by another palaver"));
  EXPECT_EQ(slurp("trans.txt"), "\nYOU:  i am A\n");
  CloseHandle(other);
  anew();
  EXPECT_EQ(witherr([&] { trxstart(*con); }), "") << "once it is let go, the file is ours";
  EXPECT_EQ(slurp("trans.txt"), "\r\n");
  EXPECT_FALSE(markasanother(L"trans.txt")) << "and ours is held against the next";
}

TEST_F(Transcript, MovedOrRemovedTheRestGoesToANewOneThatIsMarkedToo) {
  const struct {
    const char *name;
    void (*change)();
    const char *now, *kept;
  } cases[] = {
      {"renamed", [] { fs::rename("trans.txt", "kept"); }, "after", "\r\nbefore"},
      {"removed", [] { fs::remove("trans.txt"); }, "after", nullptr},  // on Windows only: see below
      {"saved over by an editor", [] { fs::rename("trans.txt", "kept"); plant("trans.txt", "edited "); },
       "edited after", "\r\nbefore"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // wine keeps a removed file's name until its last handle is closed, yet does not tell
    // that its removal is pending: the rest goes into the removed file.
    if (underwine() && !c.kept) continue;
    anew();
    fs::remove_all("trans.txt");
    fs::remove_all("kept");
    std::string err = witherr([&] {
      trxstart(*con);
      of(*con, "before");
      c.change();  // while we hold it open: it shares its deletion
      of(*con, "after");
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(slurp("trans.txt"), c.now);
    if (c.kept) {
      EXPECT_EQ(slurp("kept"), c.kept);
    }
    EXPECT_FALSE(markasanother(L"trans.txt"));
  }
}

TEST_F(Transcript, OnceLostNothingMoreIsWrittenThere) {
  const struct {
    const char *name;
    void (*spoil)();
    void (*mend)();
    const char *why;
  } cases[] = {
      {"made a directory", [] { fs::rename("trans.txt", "kept"); fs::create_directory("trans.txt"); },
       [] { fs::remove("trans.txt"); fs::rename("kept", "trans.txt"); }, "Is a directory"},
      {"given a second name", [] { CreateHardLinkW(L"kept", L"trans.txt", nullptr); }, [] { fs::remove("kept"); },
       "has another name"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    anew();
    fs::remove_all("trans.txt");
    fs::remove_all("kept");
    std::string err = witherr([&] {
      trxstart(*con);
      of(*con, "before");
      c.spoil();
      of(*con, "lost");
      c.mend();
      of(*con, "after");  // the file is back and would take it, but the transcript would have a hole
    });
    EXPECT_EQ(err, lost(c.why));
    EXPECT_EQ(slurp("trans.txt"), "\r\nbefore");
  }
}
