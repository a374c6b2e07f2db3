// Byte-string helpers over Shift_JIS text: searching, case mapping, trimming, line-break
// normalisation and the replace operations. Every walk goes by whole characters, so a trail byte never starts a match.
#include "text/text_operations.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "charset/sjis_char.h"
#include "text/line_reader.h"

namespace text {
namespace {

using charset::sjis_char_length;

constexpr std::size_t npos = std::string_view::npos;

constexpr bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr char UpperByte(char c) {
  return IsLower(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Applies `map` to every single-byte character; both bytes of a double-byte character stay as they are.
template <typename Map>
std::string MapSingleBytes(std::string_view s, Map map) {
  std::string out(s);
  for (std::size_t pos = 0; pos < out.size();) {
    const std::size_t len = sjis_char_length(out, pos);
    if (len == 1) out[pos] = map(out[pos]);
    pos += len;
  }
  return out;
}

// Whether `key` occurs in `text` at `pos`, a character start. With `fold`, `key` is already upper-cased
// and the text is compared as its upper-cased copy would read: single-byte letters folded, the bytes
// of double-byte characters compared as they are.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view key, bool fold) {
  if (key.size() > text.size() - pos) return false;
  if (!fold) return std::memcmp(text.data() + pos, key.data(), key.size()) == 0;
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t len = sjis_char_length(text, pos + i);
    if (len == 1) {
      if (UpperByte(text[pos + i]) != key[i]) return false;
    } else {
      if (text[pos + i] != key[i]) return false;
      if (i + 1 < key.size() && text[pos + i + 1] != key[i + 1]) return false;
    }
    i += len;
  }
  return true;
}

// First character start at or after `from` (itself taken as a character start) where `key` occurs.
std::size_t FindAt(std::string_view text, std::string_view key, std::size_t from, bool fold) {
  if (key.empty()) return npos;
  const char first = key[0];
  // A byte that can never be the second byte of a character (ESC, CR, "=", "?" ...) only occurs at
  // character starts, so plain byte search finds exactly the character-aligned matches.
  if (!charset::is_sjis_trail(static_cast<unsigned char>(first)) && !IsLower(static_cast<unsigned char>(first)) &&
      !IsUpper(static_cast<unsigned char>(first))) {
    if (!fold) return text.find(key, from);
    for (std::size_t pos = text.find(first, from); pos != npos; pos = text.find(first, pos + 1))
      if (MatchesAt(text, pos, key, fold)) return pos;
    return npos;
  }
  for (std::size_t pos = from; pos < text.size() && key.size() <= text.size() - pos;) {
    const char c = fold ? UpperByte(text[pos]) : text[pos];
    if ((c == first || text[pos] == first) && MatchesAt(text, pos, key, fold)) return pos;
    pos += sjis_char_length(text, pos);
  }
  return npos;
}

bool ReplaceFirstImpl(std::string& s, std::string_view key, std::string_view replacement, bool fold) {
  const std::size_t pos = FindAt(s, key, 0, fold);
  if (pos == npos) return false;
  s.replace(pos, key.size(), replacement);
  return true;
}

// The text of a repeated replacement, held around a movable gap so that a replacement near the
// scanning point costs no more than its own length. The text reads buf[0, left) + buf[right, end).
class GapText {
 public:
  // The string's spare capacity is the first gap: a caller that reserved room for what the
  // replacements add needs no second buffer.
  explicit GapText(std::string text) : buf_(std::move(text)) {
    const std::size_t size = buf_.size();
    buf_.resize(buf_.capacity());
    right_ = buf_.size() - size;
    std::memmove(buf_.data() + right_, buf_.data(), size);
  }

  std::size_t left() const { return left_; }
  // Everything after the gap, contiguous.
  std::string_view after() const { return std::string_view(buf_).substr(right_); }

  // Moves the first `n` bytes after the gap to before it.
  void Advance(std::size_t n) {
    std::memmove(buf_.data() + left_, buf_.data() + right_, n);
    left_ += n;
    right_ += n;
  }
  // Drops the first `n` bytes after the gap.
  void Erase(std::size_t n) { right_ += n; }
  // Writes `s` before the gap.
  void Insert(std::string_view s) {
    if (right_ - left_ < s.size()) Grow(s.size());
    std::memcpy(buf_.data() + left_, s.data(), s.size());
    left_ += s.size();
  }
  // Moves the gap back to `pos` (at most left()), so that the text from there on is contiguous again.
  void Rewind(std::size_t pos) {
    const std::size_t n = left_ - pos;
    std::memmove(buf_.data() + right_ - n, buf_.data() + pos, n);
    left_ = pos;
    right_ -= n;
  }
  // The text, the gap closed in its own buffer.
  std::string Take() {
    const std::size_t tail = buf_.size() - right_;
    std::memmove(buf_.data() + left_, buf_.data() + right_, tail);
    buf_.resize(left_ + tail);
    left_ = right_ = 0;
    return std::move(buf_);
  }

 private:
  void Grow(std::size_t need) {
    const std::size_t tail = buf_.size() - right_;
    const std::size_t extra = std::max(need, buf_.size() / 2 + 64);
    std::string bigger(buf_.size() + extra, '\0');
    std::memcpy(bigger.data(), buf_.data(), left_);
    std::memcpy(bigger.data() + bigger.size() - tail, buf_.data() + right_, tail);
    right_ = bigger.size() - tail;
    buf_.swap(bigger);
  }

  std::string buf_;
  std::size_t left_ = 0;
  std::size_t right_ = 0;
};

// Replaces the first occurrence of `key` again and again until none is left, with the result of
// rescanning from the start after every replacement, but without doing so.
//
// After a replacement at p, the text before p is unchanged, and so is which of its positions start a
// character (that depends only on the bytes up to the position). No occurrence started before p in
// the old text, so an occurrence in the new text that starts before p must reach past p - 1: it
// starts at p - (key length - 1) or later. The scan therefore resumes at the last character start at
// or before that point (or before p itself when the key is one byte long, since whether p still
// starts a character depends on the new byte there), and goes forward over the replacement and the
// rest of the text. Character starts already walked are kept in `starts`, so the resume point is
// found without walking backwards.
//
// A key whose first byte can never be the second byte of a character (and is no letter) is simpler:
// every such byte starts a character and only such a byte can start an occurrence, so the scan jumps
// from one to the next and resumes at any byte.
std::size_t ReplaceRepeatedlyFromPlainByte(std::string& s, std::string_view key, std::string_view replacement,
                                          bool fold) {
  GapText text(std::move(s));
  std::size_t count = 0;
  for (;;) {
    const std::string_view after = text.after();
    std::size_t found = after.find(key[0]);
    while (found != npos && !MatchesAt(after, found, key, fold)) found = after.find(key[0], found + 1);
    if (found == npos) break;
    ++count;
    text.Advance(found);
    const std::size_t p = text.left();
    text.Erase(key.size());
    text.Insert(replacement);
    std::size_t resume = p >= key.size() ? p - (key.size() - 1) : 0;
    if (resume == p && p > 0) resume = p - 1;
    text.Rewind(resume);
  }
  s = text.Take();
  return count;
}

std::size_t ReplaceRepeatedly(std::string& s, std::string_view key, std::string_view replacement,
                              bool fold) {
  const auto first = static_cast<unsigned char>(key[0]);
  if (!charset::is_sjis_trail(first) && !IsLower(first) && !IsUpper(first))
    return ReplaceRepeatedlyFromPlainByte(s, key, replacement, fold);
  GapText text(std::move(s));
  std::vector<bool> starts;  // starts[x]: whether position x < text.left() begins a character
  std::size_t count = 0;
  for (;;) {
    const std::string_view after = text.after();
    std::size_t x = 0;
    std::size_t found = npos;
    while (x < after.size() && key.size() <= after.size() - x) {
      if (MatchesAt(after, x, key, fold)) {
        found = x;
        break;
      }
      const std::size_t len = sjis_char_length(after, x);
      starts.push_back(true);
      if (len == 2) starts.push_back(false);
      x += len;
    }
    if (found == npos) break;

    ++count;
    text.Advance(found);
    const std::size_t p = text.left();  // == starts.size()
    text.Erase(key.size());
    text.Insert(replacement);

    std::size_t resume = p >= key.size() ? p - (key.size() - 1) : 0;
    if (resume == p && p > 0) resume = p - 1;
    while (resume > 0 && !starts[resume]) --resume;
    starts.resize(resume);
    text.Rewind(resume);
  }
  s = text.Take();
  return count;
}

bool ReplaceAllImpl(std::string& s, std::string_view search, std::string_view replacement, bool fold) {
  const std::string key = fold ? ToUpper(search) : std::string(search);
  if (key.empty()) return false;
  // A replacement that holds the search text would be found again and again.
  const std::string repl_key = fold ? ToUpper(replacement) : std::string(replacement);
  if (FindAt(repl_key, key, 0, false) != npos) return false;
  if (FindAt(s, key, 0, fold) == npos) return false;
  ReplaceRepeatedly(s, key, replacement, fold);
  return true;
}

}  // namespace

std::size_t Find(std::string_view haystack, std::string_view needle, std::size_t from) {
  return FindAt(haystack, needle, from, false);
}

bool Contains(std::string_view haystack, std::string_view needle) { return Find(haystack, needle) != npos; }

std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from) {
  return FindAt(haystack, ToUpper(needle), from, true);
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  return FindNoCase(haystack, needle) != npos;
}

bool StartsWithNoCase(std::string_view haystack, std::string_view prefix) {
  if (haystack.size() < prefix.size()) return false;
  // Single-byte characters compare folded, the bytes of a double-byte character as they are.
  for (std::size_t i = 0; i < prefix.size();) {
    const std::size_t len = sjis_char_length(haystack, i);
    if (len == 1 ? UpperByte(haystack[i]) != UpperByte(prefix[i])
                 : haystack.compare(i, len, prefix.substr(i, len)) != 0)
      return false;
    i += len;
  }
  return true;
}

bool MayContainNoCase(std::string_view haystack, std::string_view lowerNeedle) {
  if (lowerNeedle.empty()) return true;
  if (haystack.size() < lowerNeedle.size()) return false;
  // Only a byte up to here can start the needle.
  const std::string_view starts = haystack.substr(0, haystack.size() - lowerNeedle.size() + 1);
  const auto folded = [](char c) { return static_cast<char>(c | 0x20); };  // letters to lower case
  const char first = lowerNeedle[0];
  const char firstUpper = IsLower(static_cast<unsigned char>(first)) ? UpperByte(first) : first;
  // Candidates by the first byte in either case. The next place of each case is kept until the walk
  // passes it, so each case's search reads every byte once and the test stays linear however many
  // candidates fail.
  const auto find = [&](char c, std::size_t from) -> std::size_t {
    if (from >= starts.size()) return npos;
    const void* at = std::memchr(starts.data() + from, c, starts.size() - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - starts.data()) : npos;
  };
  std::size_t nextFirst = find(first, 0);
  std::size_t nextUpper = firstUpper != first ? find(firstUpper, 0) : npos;
  while (nextFirst != npos || nextUpper != npos) {
    const std::size_t i = std::min(nextFirst, nextUpper);
    if (i == nextFirst) nextFirst = find(first, i + 1);
    else nextUpper = find(firstUpper, i + 1);
    std::size_t k = 1;
    while (k < lowerNeedle.size() && folded(haystack[i + k]) == folded(lowerNeedle[k])) ++k;
    if (k == lowerNeedle.size()) return true;
  }
  return false;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) static std::size_t FindEitherByteByVector(std::string_view bytes, std::size_t from,
                                                                         char a, char b) {
  const __m256i va = _mm256_set1_epi8(a), vb = _mm256_set1_epi8(b);
  std::size_t i = from;
  for (; i + 32 <= bytes.size(); i += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + i));
    const auto marks = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(block, va), _mm256_cmpeq_epi8(block, vb))));
    if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
  }
  for (; i < bytes.size(); ++i)
    if (bytes[i] == a || bytes[i] == b) return i;
  return npos;
}
#endif

std::size_t FindEitherByte(std::string_view bytes, std::size_t from, char a, char b) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool vector = __builtin_cpu_supports("avx2");
  if (vector) return FindEitherByteByVector(bytes, from, a, b);
#endif
  for (std::size_t i = from; i < bytes.size(); ++i)
    if (bytes[i] == a || bytes[i] == b) return i;
  return npos;
}

bool StartsWith(std::string_view haystack, std::string_view prefix) {
  return haystack.substr(0, prefix.size()) == prefix;
}

std::string ToUpper(std::string_view s) { return MapSingleBytes(s, UpperByte); }

std::string_view TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  return s.substr(0, n);
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string NormaliseLineBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32 + 2);
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t at = NextLineBreak(s, pos);
    out.append(s, pos, at - pos);
    if (at == s.size()) break;
    out.append("\r\n");
    pos = at + LineBreakLength(s, at);
  }
  return out;
}

void NormaliseLineBreaksInPlace(std::string& s) {
  // Every lone CR or LF grows by one byte; the text is then rewritten from its end backwards, in the
  // same buffer.
  std::size_t extra = 0;
  for (std::size_t at = NextLineBreak(s, 0); at < s.size(); at = NextLineBreak(s, at)) {
    const std::size_t length = LineBreakLength(s, at);
    if (length == 1) ++extra;
    at += length;
  }
  if (extra == 0) return;
  std::size_t from = s.size();
  s.resize(s.size() + extra);
  std::size_t to = s.size();
  while (from > 0) {
    const char c = s[--from];
    if (c == '\n') {
      s[--to] = '\n';
      s[--to] = '\r';
      if (from > 0 && s[from - 1] == '\r') --from;  // CR LF stays one break
    } else if (c == '\r') {
      s[--to] = '\n';
      s[--to] = '\r';
    } else {
      s[--to] = c;
    }
  }
}

bool ReplaceFirst(std::string& s, std::string_view search, std::string_view replacement) {
  return ReplaceFirstImpl(s, search, replacement, false);
}

bool ReplaceFirstNoCase(std::string& s, std::string_view search, std::string_view replacement) {
  return ReplaceFirstImpl(s, ToUpper(search), replacement, true);
}

bool ReplaceAll(std::string& s, std::string_view search, std::string_view replacement) {
  return ReplaceAllImpl(s, search, replacement, false);
}

bool ReplaceAllNoCase(std::string& s, std::string_view search, std::string_view replacement) {
  return ReplaceAllImpl(s, search, replacement, true);
}

}  // namespace text
