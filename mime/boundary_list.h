// The closing delimiters of the multipart boundaries met so far in a message.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace mime {

class BoundaryList {
 public:
  // Adds the delimiter of a line that holds "boundary=" (any letter case); other lines add nothing.
  void AddFrom(std::string_view line);

  bool empty() const { return delimiters_.empty(); }

  // A boundary line is one of the delimiters, or becomes one with "--" added (an opening line);
  // the comparison is exact.
  bool IsBoundaryLine(std::string_view line) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> delimiters_;
  mutable std::string key_;  // scratch for the opening-line test; a list belongs to one decode
};

}  // namespace mime
