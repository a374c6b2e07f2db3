// Shift_JIS (cp932) to clean Shift_JIS, fed in pieces: the one place that reads Shift_JIS.
#pragma once
#include <cstddef>

#include "charset/line_breaks.h"

namespace charset {

// ASCII passes; half-width katakana (A1-DF) become full-width, combined with a voicing mark (DE, DF)
// that follows; a double-byte character with a lead byte of 81-9F or E0-FC (F0-F9 user-defined codes,
// phone emoji among them, and FA-FC IBM's extensions included) and a trail byte stays. A lead byte not
// followed by a trail byte is dropped and the next byte read on its own; 80, A0 and FD-FF are dropped.
class ShiftJisConverter {
 public:
  explicit ShiftJisConverter(LineBreaks breaks) : breaks_(breaks) {}

  // Bytes `out` must have room for to take one piece of `n` bytes.
  static constexpr std::size_t RoomFor(std::size_t n) { return 2 * n + 8; }

  // Converts the next `n` bytes of the text into `out`; returns the end of what was written.
  char* Convert(const char* text, std::size_t n, char* out);

  // The end of the text: a kana waiting for its mark is written; a lead byte left open is dropped.
  char* Finish(char* out);

 private:
  char* Feed(int c, char* out);

  LineBreaks breaks_;
  LineBreakFolder folder_;
  int wait_ = 0;   // what the next byte completes (0: nothing, a new character starts)
  int first_ = 0;  // the first byte of a character in the making
};

}  // namespace charset
