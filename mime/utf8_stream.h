// Strict UTF-8 read in pieces: a validator, and a converter to cp932 with CR LF line breaks that writes
// what the Unicode layer's conversion writes (the same table, the same geta and dropped characters).
#pragma once
#include <cstddef>
#include <cstdint>

namespace mime {

// Whether a text given in pieces is strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, nothing cut short at the end).
class Utf8Validator {
 public:
  void Feed(const unsigned char* s, std::size_t n);
  bool Valid() const { return ok_ && pending_ == 0; }

 private:
  bool ok_ = true;
  int pending_ = 0;          // continuation bytes still due
  unsigned char low_ = 0x80;  // range of the next continuation byte
  unsigned char high_ = 0xBF;
};

// Converts strict UTF-8 (checked beforehand) to cp932 in pieces. ASCII is copied, with CR LF, lone CR
// and lone LF written as CR LF.
class Utf8ToCp932Converter {
 public:
  // False when the table cannot be had (no converter); nothing may be converted then.
  bool Ready() const { return forms_ != nullptr; }

  static constexpr std::size_t RoomFor(std::size_t n) { return 2 * n + 8; }

  // Converts the next `n` bytes into `out`; returns the end of what was written.
  char* Convert(const unsigned char* s, std::size_t n, char* out);

 private:
  char* PutCodePoint(std::uint32_t cp, char* out);
  char* WriteCodePoint(std::uint32_t cp, char* out) const;

  const std::uint16_t* forms_ = Forms();
  static const std::uint16_t* Forms();
  unsigned char partial_[4] = {};  // a character cut by the end of the last piece
  int partialSize_ = 0;
  int partialNeed_ = 0;
  bool afterCr_ = false;
};

}  // namespace mime
