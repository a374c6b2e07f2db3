// Walks the lines of a text without copying it: a line ends at CR LF, a lone CR or a lone LF, the
// text ends at its first NUL, and a text that ends with a line break has an empty last line.
// (CR and LF are never the second byte of a Shift_JIS character, so a byte walk is exact here.)
#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace text {

class LineReader {
 public:
  explicit LineReader(std::string_view s) : text_(s.substr(0, s.find('\0'))), more_(!text_.empty()) {}

  // Sets `line` to the next line; false when there are no more.
  bool Next(std::string_view& line) {
    if (!more_) return false;
    const std::size_t end = NextBreak();
    if (end == text_.size()) {
      line = text_.substr(pos_);
      more_ = false;
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
    // A break at the very end leaves one empty line to come.
    return true;
  }

 private:
  // Position of the next CR or LF at or after pos_, or the text's size: the LF is looked up first,
  // then a lone CR before it (rare in mail).
  std::size_t NextBreak() const {
    const char* begin = text_.data() + pos_;
    const std::size_t left = text_.size() - pos_;
    const void* lf = std::memchr(begin, '\n', left);
    const std::size_t span = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : left;
    const void* cr = std::memchr(begin, '\r', span);
    return pos_ + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : span);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool more_;
};

// All lines as views into `s` (which must outlive them).
inline std::vector<std::string_view> LineViews(std::string_view s) {
  std::vector<std::string_view> lines;
  LineReader reader(s);
  std::string_view line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

}  // namespace text
