// The closing delimiters of the multipart boundaries met so far in a message.
#include "mime/boundary_list.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

}  // namespace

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
  // "-" and "=" are looked for eight bytes at a time: in Japanese text they come often, and a search
  // call for each would cost more than the test.
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL, kHighs = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
  const auto equal = [](std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((x & kLows) + kLows) | x) & kHighs;
  };
  std::size_t found = size;
  std::size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= size && found == size; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      for (std::uint64_t marks = equal(word, '-') | equal(word, '='); marks != 0; marks &= marks - 1) {
        const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(marks) / 8);
        if (matters(candidate)) {
          found = candidate;
          break;
        }
      }
    }
  }
  for (; at < size && found == size; ++at)
    if ((bytes[at] == '-' || bytes[at] == '=') && matters(at)) found = at;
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
