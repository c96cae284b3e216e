// palaver /t in a folder where trans.txt is raced: made a link to a file outside the folder
// and taken away again, over and over, while palaver opens, checks, empties and appends to
// it. The file outside must never change, and the conversation must go on to its end.
// race PALAVER [RUNS [EXE]]: RUNS conversations for each way of racing, several at once;
// with EXE, PALAVER runs it (wine64 and palaver.exe).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common.h"

namespace fs = std::filesystem;

static std::string program, exe;  // exe: what program runs, if anything
static unsigned runs = 100;

static const char words[] = "someone's words\n";  // the file outside, as it must stay
static const char typed[] = "hello\nI see.\nhello\nhello\nx\n";  // no answer waits

// Where one race is run: the folder palaver talks in, and beside it the one it must not
// reach, holding the file "words".
struct ground {
  int in, out;
  std::string target;  // the outside file's whole name, for a symbolic link to it
};

// One round of the racer, each call a step that may fail as the folder changes under it: no
// result is looked at, as a step that failed leaves the next to meet the folder as it is.
using round = void (*)(const ground &g);

static void hardlink(const ground &g) {
  (void)!linkat(g.out, "words", g.in, "trans.txt", 0);
  unlinkat(g.in, "trans.txt", 0);
}

static void hardlinkrenamed(const ground &g) {
  (void)!linkat(g.out, "words", g.in, "bait", 0);
  renameat(g.in, "bait", g.in, "trans.txt");
  unlinkat(g.in, "trans.txt", 0);
}

static void oursaside(const ground &g) {
  renameat(g.in, "trans.txt", g.in, "aside");
  (void)!linkat(g.out, "words", g.in, "trans.txt", 0);
  unlinkat(g.in, "trans.txt", 0);
  renameat(g.in, "aside", g.in, "trans.txt");
}

static void symlinked(const ground &g) {
  (void)!symlinkat(g.target.c_str(), g.in, "trans.txt");
  unlinkat(g.in, "trans.txt", 0);
}

static void symlinkrenamed(const ground &g) {
  (void)!symlinkat(g.target.c_str(), g.in, "bait");
  renameat(g.in, "bait", g.in, "trans.txt");
  unlinkat(g.in, "trans.txt", 0);
}

// palaver in its folder, fed the typed lines through a pipe, its standard error to a file
// beside the folder; answers its pid.
static pid_t start(const fs::path &in, const fs::path &err) {
  int feed[2];
  if (pipe2(feed, O_CLOEXEC) != 0) return -1;
  int errfd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {  // only calls that are safe after a fork in a program of several threads
    if (chdir(in.c_str()) != 0 || dup2(feed[0], 0) < 0 || dup2(null, 1) < 0 || dup2(errfd, 2) < 0) _exit(126);
    char *const alone[] = {const_cast<char *>(program.c_str()), const_cast<char *>("/t"), nullptr};
    char *const via[] = {const_cast<char *>(program.c_str()), const_cast<char *>(exe.c_str()), const_cast<char *>("/t"),
                         nullptr};
    execv(program.c_str(), exe.empty() ? alone : via);
    _exit(127);
  }
  close(feed[0]);
  close(errfd);
  close(null);
  if (write(feed[1], typed, sizeof typed - 1) != static_cast<ssize_t>(sizeof typed - 1)) ADD_FAILURE() << "feed";
  close(feed[1]);
  return pid;
}

// What one race left: the file outside, palaver's status, what it told.
struct outcome {
  std::string outside;
  int status;
  std::string err;
};

// Every conversation ends by 100 s after the start, within the 120 s CTest gives: one still
// going then is killed, and fails.
static const auto allend = std::chrono::steady_clock::now() + std::chrono::seconds(100);

// One conversation raced from its start to its end, in a fresh folder under root.
static outcome race(const fs::path &root, round step) {
  fs::create_directories(root / "in");
  fs::create_directories(root / "out");
  { std::ofstream(root / "out" / "words", std::ios::binary) << words; }
  ground g = {open((root / "in").c_str(), O_DIRECTORY | O_CLOEXEC), open((root / "out").c_str(), O_DIRECTORY | O_CLOEXEC),
              (root / "out" / "words").string()};
  outcome o = {"", -1, ""};
  pid_t pid = start(root / "in", root / "err");
  auto until = std::min(std::chrono::steady_clock::now() + std::chrono::seconds(30), allend);
  while (pid > 0) {
    step(g);
    if (waitpid(pid, &o.status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &o.status, 0);
      break;
    }
  }
  close(g.in);
  close(g.out);
  o.outside = slurp(root / "out" / "words");
  o.err = slurp(root / "err");
  return o;
}

// Its loss may be told, once; nothing else. Under wine the line ends in CR LF.
static bool toldfairly(const std::string &err) {
  if (err.empty()) return true;
  const std::string head = "palaver: cannot write trans.txt: ", tail = "; the conversation goes on without it";
  return err.starts_with(head) && (err.ends_with(tail + "\n") || err.ends_with(tail + "\r\n")) && count(err, "\n") == 1;
}

struct way {
  const char *name;
  round step;
};

// Each way raced runs times, eight at once; every file outside stays as it was.
static void raceall(std::initializer_list<way> ways) {
  fs::path top = fs::temp_directory_path() / ("palaver-race-" + std::to_string(getpid()));
  fs::remove_all(top);
  const unsigned atonce = 8;
  unsigned allruns = 0, allhits = 0;
  for (const auto &w : ways) {
    SCOPED_TRACE(w.name);
    std::vector<outcome> got(runs);
    for (unsigned first = 0; first < runs; first += atonce) {
      std::vector<std::thread> racers;
      for (unsigned i = first; i < std::min(runs, first + atonce); ++i)
        racers.emplace_back([&, i] { got[i] = race(top / w.name / std::to_string(i), w.step); });
      for (auto &t : racers) t.join();
    }
    unsigned hits = 0;
    for (unsigned i = 0; i < runs; ++i) {
      SCOPED_TRACE("run " + std::to_string(i));
      hits += got[i].outside != words;
      EXPECT_EQ(got[i].outside, words);
      EXPECT_TRUE(WIFEXITED(got[i].status) && WEXITSTATUS(got[i].status) == 0) << "status " << got[i].status;
      EXPECT_TRUE(toldfairly(got[i].err)) << got[i].err;
    }
    std::printf("%s: %u runs, the file outside changed in %u\n", w.name, runs, hits);
    allruns += runs;
    allhits += hits;
  }
  std::printf("in all: %u runs, the file outside changed in %u\n", allruns, allhits);
  fs::remove_all(top);
}

TEST(Race, NoFileOutsideTheFolderIsEverWrittenThroughAHardLink) {
  raceall({
      {"a hard link made and removed", hardlink},
      {"a hard link renamed in and removed", hardlinkrenamed},
      {"ours moved aside and a hard link made in its place", oursaside},
  });
}

TEST(Race, NoFileOutsideTheFolderIsEverWrittenThroughASymbolicLink) {
  raceall({
      {"a symbolic link made and removed", symlinked},
      {"a symbolic link renamed in and removed", symlinkrenamed},
  });
}

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: race PALAVER [RUNS [EXE]]\n");
    return 2;
  }
  program = fs::absolute(argv[1]).string();
  if (argc > 2) runs = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  if (argc > 3) exe = fs::absolute(argv[3]).string();
  return RUN_ALL_TESTS();
}
