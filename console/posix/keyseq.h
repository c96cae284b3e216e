// The keys in what a terminal sends: characters, Alt keys, control sequences and pastes,
// told apart by the bytes, whatever the reads cut them into. Only where the bytes cannot
// tell, as ESC O is Alt-Shift-O or the start of an SS3 key, does a pause: a terminal sends
// a key's bytes at once, and a person's next key comes later. Both line editors read their
// keys through it.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

// What the bytes at the front of the typed input are.
enum class keykind : unsigned char {
  more,  // the start of a key whose other bytes are still to come
  text,  // a character: a valid UTF-8 one, a control byte among them
  byte,  // a byte that begins no character, kept as it is
  alt,   // ESC and then a character, a byte or a control key (Enter aside): an Alt key
  seq,   // a whole control sequence (CSI, SS3, an X10 mouse report), or an Alt key before one
  junk,  // thrown away: a string the terminal sent, a sequence cut short or grown too long,
         // a paste's marker, an ESC before ESC or Enter, a pasted LF after its CR
  pause,  // a key of its own if nothing follows at once, the start of a longer one if
          // something does: asked again once more came, or quiet after keypause
};

// One key: its kind, its bytes, and whether it came in a paste (only text and bytes do).
struct key {
  keykind kind;
  size_t len;
  bool pasted;
};

// What the keys so far say about the next: whether a paste is under way and how long it
// has run, whether a pasted CR came last (its LF ends the same line), whether a stop cut
// the paste short and how many of the bytes read before it are left, and what an
// over-long sequence or string still being thrown away is.
struct keyscan {
  bool paste = false;
  size_t pasted = 0;
  bool aftercr = false;
  bool cut = false;
  size_t left = 0;
  enum : unsigned char { none, csi, string } tail = none;
};

// How long a sequence, and a string, grow before they are thrown away as they stand, and
// how long a paste runs when its end marker never comes.
inline constexpr size_t seqbound = 64, strbound = 512, pastebound = size_t{1} << 20;

// How long a pause decides a key that the bytes cannot, in milliseconds: longer than a
// terminal takes over one key's bytes, shorter than a person takes to the next key.
inline constexpr int keypause = 50;

// The key at the front of the n bytes at p, the state moved on past it; quiet: nothing came
// after them for keypause. Never more or pause once n reaches strbound.
key nextkey(keyscan &s, const unsigned char *p, size_t n, bool quiet = false);
// After a stop: the terminal threw away what it had not yet handed over, a paste's end
// marker with it, so a paste under way ends once the n bytes read before the stop are taken.
void cutpaste(keyscan &s, size_t n);
