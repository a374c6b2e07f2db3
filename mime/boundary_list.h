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

  // For a walk that only looks for boundary lines and "boundary=" (the body of a part): the start of
  // the first line at or after the line start `from` of `bytes` that begins with "--" or holds
  // "boundary=" in any letter case, or else of the last line. No line before it can matter.
  static std::size_t SkipToLineThatMayMatter(std::string_view bytes, std::size_t from);

  // How that walk finds the places worth a look (a "-" before another, an "=" after a "y" or "Y"):
  // 32 bytes at a time where the processor has AVX2, or a byte at a time. Both give the same answer;
  // the choice is offered to test that.
  enum class Search { Fastest, ByByte };
  // The first such place at or after `at`, or npos.
  static std::size_t NextPlaceWorthALook(std::string_view bytes, std::size_t at, Search search = Search::Fastest);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> delimiters_;
  mutable std::string key_;  // scratch for the opening-line test; a list belongs to one decode
};

}  // namespace mime
