#include <unistd.h>

#include "console/console.h"
#include "shell/talk.h"

int main(int argc, char **argv) {
  ttyopen();
  wallclock clk;
  conversation c;
  return talk(argc, argv, STDIN_FILENO, clk, c);
}
