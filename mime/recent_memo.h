// What was worked out for the few latest distinct texts of a decode: the parts of a message often
// repeat their header lines, and reading them again costs several pattern searches.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace mime {

// Keeps the values of the last `kEntries` distinct texts of at most `kLongestKept` bytes.
template <typename Value, std::size_t kEntries, std::size_t kLongestKept>
class RecentMemo {
 public:
  // The value of `text`: remembered, or made by `make(text)` (and remembered when short enough).
  template <typename Make>
  const Value& Of(std::string_view text, Make&& make) {
    for (std::size_t i = 0; i < used_; ++i)
      if (entries_[i].text == text) return entries_[i].value;
    if (text.size() > kLongestKept) {
      uncached_ = make(text);
      return uncached_;
    }
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    if (used_ < kEntries) ++used_;
    entry.value = make(text);
    entry.text.assign(text);
    return entry.value;
  }

 private:
  struct Entry {
    std::string text;
    Value value{};
  };
  std::array<Entry, kEntries> entries_;
  std::size_t used_ = 0;
  std::size_t next_ = 0;
  Value uncached_{};
};

}  // namespace mime
