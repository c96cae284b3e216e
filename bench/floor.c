/* The floor for the whole-program figures: the least an interactive program can do that
   writes a banner of palaver's size and answers each line it reads, flushing once a turn
   (the answer and the next prompt) before it reads again. */
#include <stdio.h>
#include <string.h>

int main(void) {
  char banner[69];
  memset(banner, '=', sizeof banner - 1);
  banner[sizeof banner - 1] = '\0';
  fputs(banner, stdout);
  fputs("YOU:  ", stdout);
  fflush(stdout);
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    fputs("\nCOMPUTER:  Hello.\r\n\r\nYOU:  ", stdout);
    fflush(stdout);
  }
  return 0;
}
