/* The floor for the whole-program figures: the least a program can do that writes a
   banner of palaver's size and echoes the lines it reads. */
#include <stdio.h>
#include <string.h>

int main(void) {
  char banner[69];
  memset(banner, '=', sizeof banner - 1);
  banner[sizeof banner - 1] = '\0';
  fputs(banner, stdout);
  char line[256];
  while (fgets(line, sizeof line, stdin)) fputs(line, stdout);
  return 0;
}
