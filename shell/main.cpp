/*
 * Decides between printing one fixed text and holding a conversation. The first argument settles
 * it: a request for help or the version goes to standard output and ends the program, while
 * anything else, or nothing, leads on to the terminal and the talk.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "console/console.h"
#include "shell/talk.h"

// The keys are the platform's: on Windows the console edits the line itself.
static const char usage[] =
    "Usage: palaver [/t]\n"
    "A conversation at the terminal: type a line at the YOU: prompt and press Enter,\n"
#ifdef _WIN32
    "and the computer answers. Enter x, or Ctrl-Z and then Enter, to end it.\n"
#else
    "and the computer answers. Enter x, or Ctrl-D on an empty line, to end it.\n"
#endif
    "\n"
    "  /t             also write the whole dialogue to trans.txt in this directory\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n"
    "\n"
#ifdef _WIN32
    "Keys in the console: its own line editing (Left, Right, Home, End, Backspace,\n"
    "Delete, Esc to clear the line, Up, Down and F7 for the lines typed before);\n"
    "Ctrl-C ends at once.\n"
    "\n"
    "The manual: palaver.txt, beside palaver.exe\n";
#else
    "Keys at a terminal: Left, Right, Home, End, Backspace and Delete edit the line;\n"
    "Ctrl-K, Ctrl-U and Ctrl-W cut, Ctrl-Y puts back, Ctrl-L redraws, Up and Down\n"
    "bring back this conversation's lines; Ctrl-Z suspends, Ctrl-C ends at once.\n"
    "\n"
    "The manual: man palaver once installed; in the source, man ./man/palaver.1\n"
    "or mandoc man/palaver.1 (a bare system has no man: apt-get install man-db).\n";
#endif

// The macro must be a quoted string, as adjacent literals are joined at compile time.
static const char version[] = "palaver " PALAVER_VERSION "\n";

// Answers what the first argument asks to be shown in place of a conversation, or null.
static const char *asked(int argc, char **argv) {
  // With no arguments argv[1] is null, which strcmp must not be given.
  if (argc < 2) return nullptr;
  // Later arguments are not looked at: "/t --help" starts a conversation, which tells '--help' as
  // ignored.
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return usage;
  if (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-V")) return version;
  return nullptr;
}

// Shown before anything touches the terminal; a failed write is told, as everywhere.
static int show(const char *text) {
  // Buffered text may fail only at the flush, so both results count; a failed fputs skips the
  // flush, keeping its errno for the message.
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "palaver: cannot write to standard output: %s\n", std::strerror(errno));
  return 1;
}

int main(int argc, char **argv) {
  if (const char *text = asked(argc, argv)) return show(text);
  ttyopen();
  wallclock clk;
  conversation c;
  // 0 after x or the end of the input, 1 after a failed read.
  return talk(argc, argv, STDIN_FILENO, clk, c);
}
