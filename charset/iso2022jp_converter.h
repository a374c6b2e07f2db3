// ISO-2022-JP to Shift_JIS, fed in pieces: the one place that reads ISO-2022-JP.
#pragma once
#include <cstddef>
#include <cstring>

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

  // For a sink that takes UTF-8 text besides Shift_JIS text and converts the latter with the cp932
  // edge (WriteCp932AsUtf8, kept characters read, CR LF as LF): the converter (made with
  // LineBreaks::CrLf) writes what the edge would write, as UTF-8 with LF line breaks, wherever the
  // edge reads the Shift_JIS form the same way whatever precedes and follows it: after a byte at
  // which the edge may cut the text (Cp932MayBeCutAfter), for ASCII and for the pairs it reads from its
  // table. The rest (the text up to the first such byte, and from a byte of the upper half in the
  // ASCII mode, a pair the table lacks or a kept character up to the next such byte) stays in the
  // Shift_JIS form.
  // The text before this one ends where the edge may cut it: the UTF-8 form starts at once.
  void StartAfterCutPoint() { utf8Form_ = clean_ = true; }
  // The form the next bytes are written in.
  bool WritingUtf8() const { return utf8Form_; }
  // Converts the next `n` bytes, or fewer when the form changes, into `out` (room as above), written
  // in the form WritingUtf8 gave; returns the bytes read and moves `out` on.
  std::size_t ConvertInTwoForms(const char* text, std::size_t n, char*& out);
  // The end of the text, in the form WritingUtf8 gives (room for RoomFor(0)); false when the rest is
  // to be written in the other form: then it is called again.
  bool FinishInTwoForms(char*& out);

 private:
  static constexpr int kAsciiMode = 7;
  char* Feed(int c, char* out);
  int ConvertRuns(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode) const;
  int ConvertRunsAsUtf8(const unsigned char* t, std::size_t& at, std::size_t n, char*& to, int mode) const;
  // Writes the Shift_JIS form that Feed wrote (`n` bytes) in the form of the moment.
  void Settle(const char* sjis, std::size_t n, char*& out);
  // Writes Shift_JIS text and follows whether the edge's reading of it ends at its end.
  void WriteShiftJis(const char* sjis, std::size_t n, char*& out);

  Unmappable unmappable_;
  LineBreaks breaks_;
  LineBreakFolder folder_;
  int mode_ = kAsciiMode;  // as set by escape sequences and SO / SI
  int wait_ = 0;        // what the next byte completes (0: nothing, a new character starts)
  int first_ = 0;       // the first byte of a character in the making
  // Written in two forms:
  bool utf8Form_ = false;  // the form of the moment
  bool clean_ = false;     // the edge's reading of the Shift_JIS form so far ends at its end
  char carry_[8] = {};     // Shift_JIS text still to be written, in the Shift_JIS form
  unsigned char carryLength_ = 0;
};

}  // namespace charset
