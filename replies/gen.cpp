// The generator: every choice the program makes comes from this one sequence.
#include "replies/replies.h"

uint32_t genstate = 0;

void seed() { genstate = static_cast<uint32_t>(now()) & 0xFFFFu; }

int draw() {
  genstate = genstate * 22695477u + 1u;
  return static_cast<int>((genstate >> 16) & 32767u);
}

bool gate(int t) { return draw() % 10 > t; }

const char *pick(const char *const *group, int n) { return group[draw() % n]; }
