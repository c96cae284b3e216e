// The generator: every choice the program makes comes from this one sequence.
#include "replies/replies.h"

void seed(talkstate &st, int64_t second) { st.gen = static_cast<uint32_t>(second) & 0xFFFFu; }

int draw(talkstate &st) {
  st.gen = st.gen * 22695477u + 1u;
  return static_cast<int>((st.gen >> 16) & 32767u);
}

bool gate(talkstate &st, int t) { return draw(st) % 10 > t; }

const char *pick(talkstate &st, const char *const *group, int n) { return group[draw(st) % n]; }
