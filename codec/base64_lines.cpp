// Base64 body lines cut inside a group of four: what a line keeps back for the next one.
#include "codec/base64_lines.h"

#include <algorithm>
#include <cstring>

namespace codec {

Base64LineJoiner::Now Base64LineJoiner::Take(std::string_view line) {
  const std::size_t carried = keptSize_;
  const std::size_t total = carried + line.size();
  // Only a line that does not end on a whole group is looked at for "=": the common line of whole
  // groups costs a division.
  std::size_t keep = total % 4;
  if (keep != 0 && line.find('=') != std::string_view::npos) keep = 0;
  const std::size_t decodeNow = total - keep;  // 0, or at least `carried` (keep < 4 <= total)
  if (decodeNow == 0) {
    std::memcpy(kept_ + carried, line.data(), line.size());  // total < 4: it fits
    keptSize_ = total;
    return {};
  }
  const std::size_t fromLine = decodeNow - carried;
  Now now;
  std::size_t intoHead = 0;
  if (carried != 0) {
    intoHead = std::min(fromLine, 4 - carried);
    std::memcpy(head_, kept_, carried);
    std::memcpy(head_ + carried, line.data(), intoHead);
    now.head = std::string_view(head_, carried + intoHead);
  }
  now.rest = line.substr(intoHead, fromLine - intoHead);
  keptSize_ = line.size() - fromLine;
  std::memcpy(kept_, line.data() + fromLine, keptSize_);
  return now;
}

std::string_view Base64LineJoiner::Release() {
  std::memcpy(released_, kept_, keptSize_);
  const std::string_view released(released_, keptSize_);
  keptSize_ = 0;
  return released;
}

}  // namespace codec
