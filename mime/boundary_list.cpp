// The closing delimiters of the multipart boundaries met so far in a message.
#include "mime/boundary_list.h"

#include <bit>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "mime/boundary.h"
#include "text/text_operations.h"

namespace mime {

namespace {

// Whether "boundary=" (any letter case) stands anywhere in the bytes of the line: a quick test that
// every line of a body passes, done before the character-aware search, which can only find it then.
bool MayNameABoundary(std::string_view line) {
  constexpr std::string_view kName = "boundary";
  for (std::size_t at = line.find('=', kName.size()); at != std::string_view::npos; at = line.find('=', at + 1)) {
    std::size_t i = 0;
    while (i < kName.size() && (line[at - kName.size() + i] | 0x20) == kName[i]) ++i;
    if (i == kName.size()) return true;
  }
  return false;
}

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// A place worth a look: a "-" followed by "-", or an "=" after "y" in either case. Every "--" at a
// line start and every "boundary=" has one; most "-" and "=" of Japanese text (bytes of ISO-2022-JP
// pairs, quoted-printable escapes) do not.
bool WorthALook(std::string_view bytes, std::size_t at) {
  if (bytes[at] == '-') return at + 1 < bytes.size() && bytes[at + 1] == '-';
  return bytes[at] == '=' && at > 0 && (bytes[at - 1] | 0x20) == 'y';
}

std::size_t NextPlaceByByte(std::string_view bytes, std::size_t at) {
  for (; at < bytes.size(); ++at)
    if (WorthALook(bytes, at)) return at;
  return std::string_view::npos;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same search, 32 places a step: each place's byte beside the bytes before and after it.
__attribute__((target("avx2"))) std::size_t NextPlaceByVector(std::string_view bytes, std::size_t at) {
  const char* const s = bytes.data();
  if (at == 0 && !bytes.empty()) {
    if (WorthALook(bytes, 0)) return 0;
    at = 1;
  }
  const __m256i dash = _mm256_set1_epi8('-'), equals = _mm256_set1_epi8('='), y = _mm256_set1_epi8('y');
  const __m256i lower = _mm256_set1_epi8(0x20);
  // The byte after a block's last place is read too, so a step needs 33 bytes from `at`.
  for (; at + 33 <= bytes.size(); at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + 1));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at - 1));
    const __m256i pairs = _mm256_and_si256(_mm256_cmpeq_epi8(here, dash), _mm256_cmpeq_epi8(after, dash));
    const __m256i named = _mm256_and_si256(_mm256_cmpeq_epi8(here, equals),
                                           _mm256_cmpeq_epi8(_mm256_or_si256(before, lower), y));
    const auto marks = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(pairs, named)));
    if (marks != 0) return at + static_cast<std::size_t>(std::countr_zero(marks));
  }
  return NextPlaceByByte(bytes, at);
}
#endif

}  // namespace

std::size_t BoundaryList::NextPlaceWorthALook(std::string_view bytes, std::size_t at, Search search) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool vector = __builtin_cpu_supports("avx2");
  if (vector && search == Search::Fastest) return NextPlaceByVector(bytes, at);
#endif
  (void)search;
  return NextPlaceByByte(bytes, at);
}

std::size_t BoundaryList::SkipToLineThatMayMatter(std::string_view bytes, std::size_t from) {
  constexpr std::string_view kName = "boundary";
  const std::size_t size = bytes.size();
  // Whether the byte at `at`, a "-" or "=", begins "--" at a line start or ends "boundary=".
  const auto matters = [&](std::size_t at) {
    if (bytes[at] == '-') return (at == from || IsBreak(bytes[at - 1])) && at + 1 < size && bytes[at + 1] == '-';
    if (at < from + kName.size()) return false;
    std::size_t i = 0;
    while (i < kName.size() && (bytes[at - kName.size() + i] | 0x20) == kName[i]) ++i;
    return i == kName.size();
  };
  // "-" and "=" come often in Japanese text: a search for the few of them worth a look, then the test.
  std::size_t found = size;
  for (std::size_t at = NextPlaceWorthALook(bytes, from); at != std::string_view::npos;
       at = NextPlaceWorthALook(bytes, at + 1)) {
    if (matters(at)) {
      found = at;
      break;
    }
  }
  // Back to the start of that line (or of the last line, when nothing was found).
  if (found < size && bytes[found] == '=') found -= kName.size();
  while (found > from && !IsBreak(bytes[found - 1])) --found;
  return found;
}

void BoundaryList::AddFrom(std::string_view line) {
  if (!MayNameABoundary(line) || !text::ContainsNoCase(line, "boundary=")) return;
  std::string delimiter;
  if (ExtractBoundary(line, delimiter)) delimiters_.insert(std::move(delimiter));
}

bool BoundaryList::IsBoundaryLine(std::string_view line) const {
  if (line.size() < 2 || line[0] != '-' || line[1] != '-') return false;
  if (delimiters_.find(line) != delimiters_.end()) return true;
  key_.assign(line).append("--");
  return delimiters_.find(std::string_view(key_)) != delimiters_.end();
}

}  // namespace mime
