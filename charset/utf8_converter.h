// Strict UTF-8 read in pieces: a validator, and the converter to cp932.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charset/kept_character.h"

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

 private:
  char* PutCodePoint(std::uint32_t cp, char* out);
  char* WriteCodePoint(std::uint32_t cp, char* out) const;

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
};

// Strict UTF-8 as cp932, line breaks as they are: the converter fed the whole text once. Nullopt for
// text that is not strict UTF-8, or when the table cannot be had.
std::optional<std::string> ConvertStrictUtf8(std::string_view utf8, Unmappable unmappable);

}  // namespace charset
