// UTF-7 (RFC 2152) to cp932, fed in pieces: the one place that reads UTF-7.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charset/kept_character.h"

namespace charset {

// Reads UTF-7 as mail has it: ASCII stands for itself, and "+" opens a run of base64 that spells
// UTF-16 code units, closed by "-" (which goes) or by any other byte (which stands for itself); "+-" is
// a plus sign. Mail breaks the rules, so "~", "\", DEL and the control codes stand for themselves too,
// and so does a "+" that opens no run ("+" and a byte that is no base64 digit, or a "+" at the end).
// What it cannot read fails the whole text, and the converter then writes nothing more: an 8-bit
// byte; a run closed with bits of a code unit left over; a run closed by a byte that cannot stand in
// direct mode ("~", "\", DEL, a control code) right after the bits of a unit begun (even all zero);
// a text ending inside a unit. The text ends at the first U+0000 it reads (nothing is written from
// there on, but the rest must still read). Characters take their cp932 form (PutCp932Form); a lone
// surrogate is U+FFFD.
class Utf7ToCp932Converter {
 public:
  enum class Breaks {
    CrLf,       // CR LF, lone CR and lone LF of the reading each written as CR LF
    AsTheyAre,  // CR and LF written like any other ASCII character
  };

  Utf7ToCp932Converter(Unmappable unmappable, Breaks breaks);

  // False when the table of cp932 forms cannot be had; nothing may be converted then.
  bool Ready() const { return forms_ != nullptr; }

  // Bytes `out` must have room for to take one piece of `n` bytes (a kept character takes six bytes
  // for at least two; a line break two for one), or Finish.
  static constexpr std::size_t RoomFor(std::size_t n) { return 3 * n + 16; }

  // Converts the next `n` bytes of the text into `out`; returns the end of what was written.
  char* Convert(const char* text, std::size_t n, char* out);

  // The end of the text: a "+" left open stands for itself, a lone lead surrogate is written.
  char* Finish(char* out);

  // Whether the text read so far (and, after Finish, the whole text) cannot be read.
  bool Failed() const { return failed_; }

 private:
  char* Byte(unsigned char b, char* out);
  char* Direct(unsigned char b, char* out);
  char* Unit(std::uint16_t u, char* out);
  char* Character(std::uint32_t cp, char* out);
  char* Fail(char* out) {
    failed_ = true;
    return out;
  }

  const std::uint16_t* forms_;
  bool keep_;
  bool foldBreaks_;
  bool failed_ = false;
  bool ended_ = false;    // a U+0000 was read: nothing more is written
  bool atStart_ = true;   // nothing written yet
  bool afterCr_ = false;  // the last byte written was a CR, whose LF goes
  // In a base64 run: how many digits since its last whole code unit (-1: right after the "+"), the
  // bits of the unit in the making, and the digits of the run that belong to that unit.
  bool inRun_ = false;
  int digits_ = -1;
  std::uint32_t bits_ = 0;
  int unitDigits_ = 0;
  std::uint16_t lead_ = 0;  // a lead surrogate whose trail may come next
};

// UTF-7 as cp932, line breaks as they are: the converter fed the whole text once, up to the first
// U+0000 it reads. Nullopt for text it cannot read, or when the table cannot be had.
std::optional<std::string> ConvertUtf7(std::string_view utf7, Unmappable unmappable);

}  // namespace charset
