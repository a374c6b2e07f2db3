// ISO-2022-JP to Shift_JIS, fed in pieces: the one place that reads ISO-2022-JP.
#pragma once
#include <cstddef>

#include "charset/kept_character.h"
#include "charset/line_breaks.h"

namespace charset {

// Escape sequences and SO / SI set the mode; JIS X 0208 characters become their Shift_JIS pairs,
// half-width katakana (ESC ( I, or SO) become full-width, combined with a voicing mark that follows, and
// JIS X 0212 characters (ESC $ ( D) the geta mark or kept characters. In the two-byte and katakana
// modes a byte that cannot start a character is dropped (a line break stays one); a character cut short
// by a byte that cannot belong to it is dropped and that byte read on its own. Bytes that fit no known
// escape sequence are skipped up to one that does.
class Iso2022JpConverter {
 public:
  Iso2022JpConverter(Unmappable unmappable, LineBreaks breaks) : unmappable_(unmappable), breaks_(breaks) {}

  // Bytes `out` must have room for to take one piece of `n` bytes (a kept JIS X 0212 character takes
  // six bytes for two).
  static constexpr std::size_t RoomFor(std::size_t n) { return 3 * n + 8; }

  // Converts the next `n` bytes of the text into `out`; returns the end of what was written.
  char* Convert(const char* text, std::size_t n, char* out);

  // The end of the text: a kana waiting for its mark is written; any other open character is dropped.
  char* Finish(char* out);

 private:
  static constexpr int kAsciiMode = 7;
  char* Feed(int c, char* out);
  int ConvertRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode) const;

  Unmappable unmappable_;
  LineBreaks breaks_;
  LineBreakFolder folder_;
  int mode_ = kAsciiMode;  // as set by escape sequences and SO / SI
  int wait_ = 0;        // what the next byte completes (0: nothing, a new character starts)
  int first_ = 0;       // the first byte of a character in the making
};

}  // namespace charset
