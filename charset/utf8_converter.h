// Strict UTF-8 read in pieces: a validator, and the converter to cp932.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/kept_character.h"
#include "charset/unicode_conversion.h"

namespace charset {

// Whether a text given in pieces is strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, nothing cut short at the end).
class Utf8Validator {
 public:
  // How the bytes are checked: the fastest way the processor has (64 at a time with AVX-512, else 32
  // at a time with AVX2), 32 at a time with AVX2 where the processor has it, or one character at a
  // time. All give the same answer; the choice is only offered to test that.
  enum class Method { Fastest, Avx2, ByteByByte };
  explicit Utf8Validator(Method method = Method::Fastest);

  void Feed(const unsigned char* s, std::size_t n);
  // Once every byte is fed: the end of the text (a character cut short there is an error).
  void Finish();
  bool Valid() const;

 private:
  void FeedBytes(const unsigned char* s, std::size_t n);
  void FeedBlocks(const unsigned char* s, std::size_t blocks);

  bool vector_;
  bool wide_ = false;  // pairs of blocks at once (AVX-512)
  bool ok_ = true;
  int pending_ = 0;          // continuation bytes still due
  unsigned char low_ = 0x80;  // range of the next continuation byte
  unsigned char high_ = 0xBF;
  // The vector check: the last block seen, whether it ended inside a character, errors so far, and
  // bytes waiting to fill a block.
  alignas(32) unsigned char previous_[32] = {};
  alignas(32) unsigned char errors_[32] = {};
  bool previousIncomplete_ = false;
  unsigned char carry_[32] = {};
  std::size_t carried_ = 0;
  bool finished_ = false;
};

// Converts strict UTF-8 (checked beforehand) to cp932 in pieces: the one place that reads UTF-8.
// Characters take their cp932 form (the table the Unicode layer makes from ICU: best fits, the geta
// mark, default-ignorable ones dropped); ASCII is copied, line breaks as the converter is told.
class Utf8ToCp932Converter {
 public:
  enum class Breaks {
    CrLf,       // CR LF, lone CR and lone LF each written as CR LF
    AsTheyAre,  // CR and LF copied like any other ASCII byte
  };

  // With Unmappable::Keep, characters without a cp932 form of their own are kept characters (all but
  // a byte-order mark that starts the text).
  Utf8ToCp932Converter(Unmappable unmappable, Breaks breaks)
      : forms_(Forms(unmappable)), keep_(unmappable == Unmappable::Keep), foldBreaks_(breaks == Breaks::CrLf) {}

  // False when the table cannot be had (no converter); nothing may be converted then.
  bool Ready() const { return forms_ != nullptr; }

  // Kept characters take six bytes for at least two.
  static constexpr std::size_t RoomFor(std::size_t n) { return 3 * n + 8; }

  // Converts the next `n` bytes into `out`; returns the end of what was written.
  char* Convert(const unsigned char* s, std::size_t n, char* out);

  // For a sink that takes UTF-8 text besides Shift_JIS text and converts the latter with the cp932
  // edge (WriteCp932AsUtf8, kept characters read, CR LF as LF): the converter (made with Breaks::CrLf)
  // writes what the edge would write for its cp932 form, as UTF-8 with LF line breaks, wherever the
  // edge reads that form the same way whatever precedes and follows it: after a byte at which the
  // edge may cut the text (Cp932MayBeCutAfter), for ASCII and for the characters whose form the edge
  // reads from its table. The rest (the text up to the first such byte, and from a kept character or
  // a form the edge reads some other way up to the next such byte) stays in the cp932 form.
  // The form the next bytes are written in.
  bool WritingUtf8() const { return utf8Form_; }
  // Converts the next `n` bytes, or fewer when the form changes, into `out` (room as above), written
  // in the form WritingUtf8 gave; returns the bytes read and moves `out` on.
  std::size_t ConvertInTwoForms(const unsigned char* s, std::size_t n, char*& out);
  // The end of the text, in the form WritingUtf8 gives (room for RoomFor(0)); false when the rest is
  // to be written in the other form: then it is called again.
  bool FinishInTwoForms(char*& out);

 private:
  char* PutCodePoint(std::uint32_t cp, char* out);
  // The cp932 form of a character; `leading` when nothing has been written before it.
  char* WriteCodePoint(std::uint32_t cp, char* out, bool leading) const;
  // What the cp932 edge writes for each BMP code point's cp932 form (from U+0080 on), made at first
  // use from the converter's forms and the edge's table.
  static const unicode::Utf8OfCode* EdgeReadings(Unmappable unmappable);
  static std::vector<unicode::Utf8OfCode> MakeEdgeReadings(Unmappable unmappable);
  // One character other than ASCII in the form of the moment: false when it leaves the UTF-8 form
  // (its cp932 form is then carried to the next call).
  bool PutInTwoForms(std::uint32_t cp, char*& out, bool leading);
  // Writes cp932 text of one character (or a CR LF) and follows whether the edge's reading of what
  // was written ends at its end.
  void WriteCp932(const char* cp932, std::size_t n, char*& out);

  const std::uint16_t* forms_;
  static const std::uint16_t* Forms(charset::Unmappable unmappable);
  bool keep_;
  bool foldBreaks_;
  bool atStart_ = true;     // nothing written yet
  char* firstOut_ = nullptr;  // where the first piece's output starts
  unsigned char partial_[4] = {};  // a character cut by the end of the last piece
  int partialSize_ = 0;
  int partialNeed_ = 0;
  bool afterCr_ = false;
  // Written in two forms:
  bool utf8Form_ = false;  // the form of the moment
  bool clean_ = false;     // the edge's reading of the cp932 form so far ends at its end
  char carry_[8] = {};     // cp932 text still to be written, in the cp932 form
  unsigned char carryLength_ = 0;
};

// Strict UTF-8 as cp932, line breaks as they are: the converter fed the whole text once. Nullopt for
// text that is not strict UTF-8, or when the table cannot be had.
std::optional<std::string> ConvertStrictUtf8(std::string_view utf8, Unmappable unmappable);

}  // namespace charset
