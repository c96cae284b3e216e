// trans.txt raced from inside Windows: made a hard link to a file outside the folder and
// taken away again, over and over, by a thread of its own, while conversation after
// conversation starts its transcript and writes to it. The file outside must never change.
// It takes Windows to lose this race the old way: wine keeps a removed name until the last
// handle on the file closes, so that the planted link is still counted while we look.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "tests/common.h"
#include "tests/console/win32/fixture.h"

namespace fs = std::filesystem;

static const char words[] = "someone's words\n";  // the file outside, as it must stay
static const unsigned rounds = 300;                // conversations for each way of racing

// One round of the racer, in the folder the conversation talks in; each step may fail as
// the folder changes under it.
using racing = void (*)(const wchar_t *outside);

static void hardlink(const wchar_t *outside) {
  CreateHardLinkW(L"trans.txt", outside, nullptr);
  DeleteFileW(L"trans.txt");
}

static void oursaside(const wchar_t *outside) {
  MoveFileExW(L"trans.txt", L"aside", 0);
  CreateHardLinkW(L"trans.txt", outside, nullptr);
  DeleteFileW(L"trans.txt");
  MoveFileExW(L"aside", L"trans.txt", 0);
}

struct racer {
  racing step;
  std::wstring outside;
  volatile LONG stop;
};

static DWORD WINAPI race(void *arg) {
  auto *r = static_cast<racer *>(arg);
  while (!InterlockedCompareExchange(&r->stop, 0, 0)) r->step(r->outside.c_str());
  return 0;
}

class Race : public Fresh {
 protected:
  void SetUp() override {
    Fresh::SetUp();
    home = fs::current_path();
    top = fs::temp_directory_path() / ("palaver-race-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(top);
    fs::create_directories(top / "in");
    fs::create_directories(top / "out");
    fs::current_path(top / "in");
  }
  void TearDown() override {
    anew();  // lets go of the transcript, so that its folder can go
    fs::current_path(home);
    fs::remove_all(top);
    Fresh::TearDown();
  }
  fs::path home, top;
};

TEST_F(Race, NoFileOutsideTheFolderIsEverWritten) {
  const struct {
    const char *name;
    racing step;
  } ways[] = {
      {"a hard link made and removed", hardlink},
      {"ours moved aside and a hard link made in its place", oursaside},
  };
  const fs::path outside = top / "out" / "words";
  for (const auto &way : ways) {
    SCOPED_TRACE(way.name);
    unsigned hits = 0;
    for (unsigned i = 0; i < rounds; ++i) {
      { std::ofstream(outside, std::ios::binary) << words; }
      racer r = {way.step, outside.wstring(), 0};
      HANDLE t = CreateThread(nullptr, 0, race, &r, 0, nullptr);
      ASSERT_NE(t, nullptr);
      std::string err = witherr([&] {
        anew();
        trxstart(*con);
        for (const char *s : {"YOU: ", " ", "hello", "\n", "\nCOMPUTER:  Hello.\r\n\r\n"}) of(*con, s);
      });
      InterlockedExchange(&r.stop, 1);
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
      std::string now = slurp(outside);
      hits += now != words;
      EXPECT_EQ(now, words) << "round " << i;
      EXPECT_TRUE(err.empty() || count(err, "\n") == 1) << err;
      anew();
      DeleteFileW(L"trans.txt");
      DeleteFileW(L"aside");
    }
    std::printf("%s: %u rounds, the file outside changed in %u\n", way.name, rounds, hits);
  }
}
