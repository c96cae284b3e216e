// The browser's device. Emscripten's C library already gives the POSIX terminal the page's
// terminal as descriptors 0, 1 and 2 (see page.js), its signals and its file system; this
// file gives what that library leaves out: the wait for a key, which must let the page run
// and so becomes an await, the window's size, and the foreground, which the page's terminal
// always is, beneath the POSIX terminal's device (console/posix/device.cpp), which runs on
// it as it stands. There is no libedit in a page: our own line editor reads the keys.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// What the page answers (device.js): whether a descriptor is its terminal, the terminal's
// size, and the wait until a key comes (keys), the terminal is resized (resized) or the
// keys have ended (ended).
extern "C" int webtty(int fd);
extern "C" void websize(int *rows, int *cols);
extern "C" int webwait();
enum { keys = 1, resized = 2, ended = 3 };

// The page's terminal takes the keys one by one and shows nothing itself: its modes are
// always those the editor asks for, and setting them costs nothing.
extern "C" int ioctl(int fd, int request, ...) {
  va_list ap;
  va_start(ap, request);
  void *arg = va_arg(ap, void *);
  va_end(ap);
  if (!webtty(fd)) {
    errno = ENOTTY;
    return -1;
  }
  if (request == TIOCGWINSZ) {
    int rows = 0, cols = 0;
    websize(&rows, &cols);
    *static_cast<winsize *>(arg) = {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
  } else if (request == TIOCGPGRP) {
    *static_cast<pid_t *>(arg) = getpgrp();
  } else if (request == TCGETS) {
    std::memset(arg, 0, sizeof(termios));
  }
  return 0;
}

// Waits with the signals of mask let through, as the kernel's ppoll does: a resize of the
// page's terminal comes as SIGWINCH, and interrupts the wait.
extern "C" int ppoll(pollfd *fds, nfds_t n, const timespec *, const sigset_t *mask) {
  sigset_t was, pending;
  sigprocmask(SIG_SETMASK, nullptr, &was);
  sigpending(&pending);
  bool woken = false;
  for (int k = 1; k < NSIG && mask; ++k) woken = woken || (sigismember(&pending, k) && !sigismember(mask, k));
  if (mask) sigprocmask(SIG_SETMASK, mask, nullptr);  // what was held and is let through comes now
  int ready = 0;
  while (!woken && (ready = poll(fds, n, 0)) == 0) {
    int why = webwait();
    if (why == resized) {
      raise(SIGWINCH);
      woken = true;
    }
    if (why == ended) break;
  }
  sigprocmask(SIG_SETMASK, &was, nullptr);
  if (!woken) return ready;
  errno = EINTR;
  return -1;
}
