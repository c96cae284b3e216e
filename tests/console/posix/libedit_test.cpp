#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "console/inner.h"

// In a child on a terminal of its own: three consoles in turn, the first two open at once,
// each reading one line; what each read, and by which editor, goes to report.
[[noreturn]] static void threeconsoles(int report) {
  setenv("TERM", "xterm-256color", 1);
  unsetenv("NO_COLOR");
  const promptpart prompt[] = {{10, "> "}};
  std::string got;
  auto one = [&](console *c) {
    char buf[256];
    lnopen(*c, 0);
    int k = getln(*c, buf, prompt);
    got += std::to_string(k) + (c->input.kind == how::libedit ? " libedit " : " other ") + buf + "\n";
  };
  console *a = ttyopen();
  one(a);
  console *b = ttyopen();
  one(b);
  conclose(b);
  conclose(a);
  console *c = ttyopen();
  one(c);
  conclose(c);
  (void)!write(report, got.data(), got.size());
  _exit(0);
}

TEST(Libedit, EachConsoleHasAnEditorOfItsOwn) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  winsize size = {24, 80, 0, 0};
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipefd[0]);
    threeconsoles(pipefd[1]);
  }
  close(pipefd[1]);
  // Each line is typed once its prompt stands, so that the console asking reads it.
  const char *lines[] = {"one\r", "two\r", "three\r"};
  std::string seen;
  size_t typed = 0, at = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (typed < std::size(lines) && std::chrono::steady_clock::now() < deadline) {
    size_t p = seen.find("> ", at);
    if (p != std::string::npos) {
      at = p + 2;
      ASSERT_EQ(write(master, lines[typed], std::strlen(lines[typed])), static_cast<ssize_t>(std::strlen(lines[typed])));
      ++typed;
      continue;
    }
    char buf[4096];
    ssize_t k = read(master, buf, sizeof buf);
    if (k <= 0) break;
    seen.append(buf, static_cast<size_t>(k));
  }
  EXPECT_EQ(typed, std::size(lines)) << "the screen: " << seen;
  std::string report;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p = {pipefd[0], POLLIN, 0};
    char buf[256];
    ssize_t k = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 1 ? read(pipefd[0], buf, sizeof buf) : -1;
    if (k <= 0) break;
    report.append(buf, static_cast<size_t>(k));
  }
  close(pipefd[0]);
  kill(child, SIGKILL);  // one that hangs fails here, not at the suite's timeout
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(report, "1 libedit one\n1 libedit two\n1 libedit three\n");
}
