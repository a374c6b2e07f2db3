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
// byte; a run closed (by any byte, or by the end) with bits of a code unit left over that are not all
// zero; a run closed by "~", "\", DEL or a control code other than TAB, CR and LF unless its digits
// come in whole groups of eight. (These are the rules of ICU's reading, which is the reference.) The
// text ends at the first U+0000 it reads: nothing is written from there on, but the rest must still
// read. Characters take their cp932 form (PutCp932Form); a lone surrogate is U+FFFD.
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
  // A base64 run: the bits of the code unit in the making, and how many digits of the run belong to
  // that unit (a unit's last digit may carry the first bits of the next).
  struct Run {
    bool opened = false;  // right after the "+": no digit yet
    int bitCount = 0;     // 0-14 bits
    std::uint32_t bits = 0;
    int unitDigits = 0;
    // Takes a digit's six bits; true when they complete a code unit, which is then in `unit`.
    bool Take(std::uint32_t value, std::uint16_t& unit) {
      opened = false;
      ++unitDigits;
      bits = bits << 6 | value;
      bitCount += 6;
      if (bitCount < 16) return false;
      bitCount -= 16;
      unit = static_cast<std::uint16_t>(bits >> bitCount);
      bits &= (1u << bitCount) - 1;
      unitDigits = bitCount > 0 ? 1 : 0;
      return true;
    }
  };
  bool inRun_ = false;
  Run run_;
  std::uint16_t lead_ = 0;  // a lead surrogate whose trail may come next
};

// UTF-7 as cp932, line breaks as they are: the converter fed the whole text once, up to the first
// U+0000 it reads. Nullopt for text it cannot read, or when the table cannot be had.
std::optional<std::string> ConvertUtf7(std::string_view utf7, Unmappable unmappable);

}  // namespace charset
