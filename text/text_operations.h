// Byte-string helpers over Shift_JIS text shared by the decoder and the MIME layer: replace
// operations, case mapping, trimming and line-break normalisation. Every walk goes by
// whole characters (charset::sjis_char_length), so nothing matches on the second byte of a kanji.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Position of the first occurrence of `needle` at a character boundary at or after `from`, or npos.
// An empty needle is never found. `from` must itself be a character start (0, or a position found by a
// walk from the start).
std::size_t Find(std::string_view haystack, std::string_view needle, std::size_t from = 0);
bool Contains(std::string_view haystack, std::string_view needle);
// The same searches with ASCII letters matched in either case (as in a lower-cased copy), without
// making the copy.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);
bool ContainsNoCase(std::string_view haystack, std::string_view needle);
bool StartsWithNoCase(std::string_view haystack, std::string_view prefix);
// Whether the bytes hold `lowerNeedle` (lower case) with ASCII letters in either case, character
// boundaries aside: a quick test before a character-aware or pattern search, which can only find the
// needle where this does.
bool MayContainNoCase(std::string_view haystack, std::string_view lowerNeedle);
// Position of the first byte at or after `from` equal to `a` or `b`, or npos (32 bytes at a time with
// AVX2 where the processor has it).
std::size_t FindEitherByte(std::string_view bytes, std::size_t from, char a, char b);
bool StartsWith(std::string_view haystack, std::string_view prefix);

// ASCII letters only, double-byte characters untouched; the byte length never changes.
std::string ToUpper(std::string_view s);

// Remove every byte 0..32 at that end.
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
std::string_view Trim(std::string_view s);

// Every CR LF, lone CR and lone LF becomes CR LF (lines themselves are walked by text/line_reader.h).
std::string NormaliseLineBreaks(std::string_view s);
// Normalises in place, without a copy when nothing changes.
void NormaliseLineBreaksInPlace(std::string& s);

// Replace operations; each returns whether a replacement was made, and leaves the text unchanged
// otherwise. The "All" forms do nothing (false) when the replacement contains the search text; they
// rescan from the start so that text produced by a replacement can match again.
[[nodiscard]] bool ReplaceFirst(std::string& s, std::string_view search, std::string_view replacement);
[[nodiscard]] bool ReplaceAll(std::string& s, std::string_view search, std::string_view replacement);
[[nodiscard]] bool ReplaceFirstNoCase(std::string& s, std::string_view search, std::string_view replacement);
[[nodiscard]] bool ReplaceAllNoCase(std::string& s, std::string_view search, std::string_view replacement);

}  // namespace text
