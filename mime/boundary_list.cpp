// The closing delimiters of the multipart boundaries met so far in a message.
#include "mime/boundary_list.h"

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
  // "-" and "=" come often in Japanese text: a search for either, then the test.
  std::size_t found = size;
  for (std::size_t at = text::FindEitherByte(bytes, from, '-', '='); at != std::string_view::npos;
       at = text::FindEitherByte(bytes, at + 1, '-', '=')) {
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
