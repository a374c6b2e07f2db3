// Lenient UTF-8 (and, as the plain reading, UTF-7) to Shift_JIS (Windows code page 932) through ICU,
// cp932 back to UTF-8, and the tables the Unicode converters read: the one file that speaks to ICU.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "charset/kept_character.h"

namespace unicode {

// The conversion component: mode 1 reads UTF-7 (RFC 2152, "~", "\" and a stray "+" stand for
// themselves), mode 3 reads UTF-8. Target 4 is Shift_JIS (cp932). Writes at most `capacity` bytes
// including a terminating zero; returns nonzero on success, 0 on malformed input, another mode or
// target, or output that would not fit. Only cp932 codes that read back as the same character are
// written; characters without one take the usual best fit (U+00A2, U+00A3, U+00A6, U+00AC, U+2014,
// U+2016, U+2212, U+301C) or the geta mark 81 AC, and default-ignorable code points are dropped.
int jconv(int mode, const char* source, std::size_t length, int target, char* out, std::size_t capacity);

// Same, without a size limit. UTF-7 text ends at the first U+0000 it decodes to, as a zero-terminated
// result does; UTF-8 keeps its NUL bytes (its callers cut the input at the first one).
// With Unmappable::Keep, characters without a cp932 form of their own (default-ignorable ones too,
// all but a leading byte-order mark) are kept characters instead.
std::optional<std::string> Utf8ToCp932(std::string_view utf8, charset::Unmappable unmappable);
std::optional<std::string> Utf7ToCp932(std::string_view utf7, charset::Unmappable unmappable);
// UTF-7 read by ICU's converter, with the same lenient rules: the plain reading that the converter in
// utf7_converter.h (which Utf7ToCp932 feeds the text once) must agree with.
std::optional<std::string> Utf7ToCp932ThroughIcu(std::string_view utf7, charset::Unmappable unmappable);

// A text with its kept characters as the Shift_JIS result has them: a best fit, the geta mark (JIS X
// 0212 too), or nothing for a default-ignorable one.
std::string SubstituteKeptCharacters(std::string_view cp932);

// Whether the bytes of kept characters are read back as the characters they keep.
enum class KeptCharacters { Raw, Read };

// For the window's and the terminal's edge: cp932 bytes as UTF-8 (bytes with no cp932 meaning become
// U+FFFD; control bytes are kept as they are; kept characters are themselves when asked for), and
// UTF-8 text as cp932 (ill-formed input becomes U+FFFD; characters without a form become the geta
// mark, or kept characters).
std::string Cp932ToUtf8(std::string_view cp932, KeptCharacters kept);
// The same with every character read through ICU, not through the table the first one reads them
// from: the plain reading, which the table and the buffer writer below must agree with.
std::string Cp932ToUtf8ThroughIcu(std::string_view cp932, KeptCharacters kept);

// Whether the cp932 -> UTF-8 writer leaves the line ends as they are or writes each CR LF as LF (a
// lone CR or LF stays as it is).
enum class LineEnds { AsTheyAre, Lf };

// The room WriteCp932AsUtf8 needs for `size` bytes of cp932.
constexpr std::size_t Cp932AsUtf8Room(std::size_t size) { return 3 * size + 4; }

// Whether the writer's reading of a text is the same when the text is cut just after this byte and
// the two parts are read one after the other: a byte below 0x40 that is no CR is a character of its
// own, and no CR LF is cut there.
constexpr bool Cp932MayBeCutAfter(char c) { return static_cast<unsigned char>(c) < 0x40 && c != '\r'; }

// The longest run of text without such a byte that a writer converting cp932 in pieces holds back; a
// longer one is cut after its last whole character.
constexpr std::size_t kLongestHeldCp932Run = std::size_t{1} << 20;

// Cp932ToUtf8 written at `out`, which has room for Cp932AsUtf8Room(cp932.size()) bytes; returns the
// end of what was written. With LineEnds::Lf, the same as Cp932ToUtf8 of the text with each CR LF
// made LF.
char* WriteCp932AsUtf8(std::string_view cp932, KeptCharacters kept, LineEnds ends, char* out);

// The UTF-8 that WriteCp932AsUtf8 writes for the double-byte code `lead` `trail` when it reads that
// code from its table, which it then does wherever a character starts there, whatever comes before
// or after; `length` is 0 when it reads the code some other way (a code cp932 leaves unassigned, the
// lead byte of kept characters, ...).
struct Utf8OfCode {
  char bytes[3];
  unsigned char length;
};
Utf8OfCode Cp932PairAsUtf8(unsigned char lead, unsigned char trail);
// The same for every trail byte of one lead byte: row[trail].
void Cp932RowAsUtf8(unsigned char lead, Utf8OfCode (&row)[256]);
std::string Utf8ToCp932Lenient(std::string_view utf8, charset::Unmappable unmappable);

}  // namespace unicode

#include <cstdint>

namespace unicode {

// For converters that read UTF-8 themselves: what the cp932 writer above makes of each BMP code point
// from U+0080 on (index: the code point; 0: dropped, below 0x100: one byte, otherwise lead << 8 |
// trail; surrogates 0), baked at build time (nullptr only in the generator's own build, when ICU
// cannot open cp932). With Unmappable::Keep, a character without a form of its own reads kKeepCharacterForm instead.
inline constexpr std::uint16_t kKeepCharacterForm = 0xFFFF;
const std::uint16_t* Cp932FormsOfBmp(charset::Unmappable unmappable);

// Whether the cp932 writer drops a code point above the BMP (a default-ignorable one) rather than
// writing the geta mark for it.
bool DropsCodePointAboveBmp(char32_t c);

// Whether cp932 has a code that reads back as this character (ASCII included).
bool HasCp932FormOfItsOwn(char32_t c);

// As Cp932PairAsUtf8 for a single-byte code (no lead byte, no ASCII), which the writer then reads
// from its table wherever a character starts there.
Utf8OfCode Cp932ByteAsUtf8(unsigned char byte);

}  // namespace unicode
