// EUC-JP to Shift_JIS, fed in pieces: the one place that reads EUC-JP.
#pragma once
#include <cstddef>

#include "charset/kept_character.h"
#include "charset/line_breaks.h"

namespace charset {

// A pair of A1-FE bytes is a JIS X 0208 character; 8E (single shift 2) and a kana is a half-width
// katakana, written full-width and combined with a voicing mark given as 8E DE or 8E DF; 8F (single
// shift 3) and a pair is a JIS X 0212 character, the geta mark or kept. ASCII, 80-8D, 90-A0 and FF pass
// unchanged. A character cut short by a byte that cannot belong to it is dropped and that byte read on
// its own; a lone 8E is dropped.
class EucJpConverter {
 public:
  EucJpConverter(Unmappable unmappable, LineBreaks breaks) : unmappable_(unmappable), breaks_(breaks) {}

  // Bytes `out` must have room for to take one piece of `n` bytes.
  static constexpr std::size_t RoomFor(std::size_t n) { return 3 * n + 8; }

  // Converts the next `n` bytes of the text into `out`; returns the end of what was written.
  char* Convert(const char* text, std::size_t n, char* out);

  // The end of the text: a kana waiting for its mark is written; any other open character is dropped.
  char* Finish(char* out);

 private:
  char* Feed(int c, char* out);
  // Takes the runs that need no state from t[at], moving `at` and `to` past what they read and wrote.
  void ConvertRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to) const;

  Unmappable unmappable_;
  LineBreaks breaks_;
  LineBreakFolder folder_;
  int wait_ = 0;   // what the next byte completes (0: nothing, a new character starts)
  int first_ = 0;  // the first byte of a character in the making
};

}  // namespace charset
