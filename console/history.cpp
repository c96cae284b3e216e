// The lines said before, in a ring of the last pastroom.
#include <cstdlib>

#include "console/line.h"

void pastkeep(pastlines &p, const text &line) {
  if (line.len == 0) return;
  if (!p.ring && !(p.ring = static_cast<text *>(std::calloc(pastroom, sizeof(text))))) return;
  // Once the ring is full, the new line takes the oldest one's slot, and first moves on to the
  // next oldest.
  text &slot = p.count < pastroom ? p.ring[(p.first + p.count) % pastroom] : p.ring[p.first];
  if (p.count == pastroom) p.first = (p.first + 1) % pastroom;
  slot.len = 0;
  if (!add(slot, line.at, line.len)) return;
  if (p.count < pastroom) ++p.count;
}

// steps must run from 1, the newest, to count, the oldest: in a full ring with first at 3, 1 gives
// slot 2.
const text &pastat(const pastlines &p, size_t steps) { return p.ring[(p.first + p.count - steps) % pastroom]; }

void pastfree(pastlines &p) {
  if (p.ring) {
    // Slots never used are still null from calloc, which free ignores.
    for (size_t i = 0; i < pastroom; ++i) std::free(p.ring[i].at);
  }
  std::free(p.ring);
  std::free(p.draft.at);
  p = {};
}
