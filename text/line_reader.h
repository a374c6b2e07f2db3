// The one line walker: a line ends at CR LF, a lone CR or a lone LF, and a text that ends with a line
// break has an empty last line. (CR and LF are never the second byte of a Shift_JIS character, so a
// byte walk is exact here.) A text may be "closed": read as if one more CR LF followed it, which is
// how a file's text is taken (its lines, each followed by CR LF), without copying it.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/crlf_breaks.h"

namespace text {

// The one search for line breaks: the position of the next CR or LF at or after `from`, or the size
// of `bytes`. The LF is looked up first, then a lone CR before it (rare in mail).
inline std::size_t NextLineBreak(std::string_view bytes, std::size_t from) {
  // Mail lines are short: the first bytes are tested eight at a time, which costs less than a call.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const char* p = bytes.data() + from;
  const char* const end = bytes.data() + bytes.size();
  const char* const near = end - p > 128 ? p + 128 : end;
  if constexpr (std::endian::native == std::endian::little) {
    for (; near - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
      // The lowest marked byte is the first one equal to LF or CR.
      const std::uint64_t marks = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
      if (marks != 0) return static_cast<std::size_t>(p - bytes.data()) + static_cast<std::size_t>(std::countr_zero(marks) / 8);
    }
  }
  for (; p < near; ++p)
    if (*p == '\n' || *p == '\r') return static_cast<std::size_t>(p - bytes.data());
  from = static_cast<std::size_t>(p - bytes.data());
  const char* begin = bytes.data() + from;
  const std::size_t left = bytes.size() - from;
  const void* lf = std::memchr(begin, '\n', left);
  const std::size_t span = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : left;
  const void* cr = std::memchr(begin, '\r', span);
  return from + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : span);
}

// Length of the line break at `at` (a CR or LF): 2 for CR LF, else 1.
inline std::size_t LineBreakLength(std::string_view bytes, std::size_t at) {
  return bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
}

// How a line ends.
enum class LineBreak {
  None,     // the last line of a text that does not end with a break
  CrLf,     // CR LF in the text itself
  Lf,       // a lone LF
  Cr,       // a lone CR
  Closing,  // the CR LF that closes a closed text (not in memory)
};

// A text read as lines: `bytes`, followed by a CR LF of its own when `closed`. Positions count in that
// reading: the closing CR LF sits at bytes.size() and bytes.size() + 1. The text is used whole (callers
// cut it at a NUL byte where their rules say so).
struct SourceText {
  std::string_view bytes;
  bool closed = false;

  std::size_t size() const { return bytes.size() + (closed ? 2 : 0); }

  // The text from `position` on (a line start).
  SourceText From(std::size_t position) const {
    if (position <= bytes.size()) return {bytes.substr(position), closed};
    return {};
  }
};

// One line: its bytes (never including the break), how it ends, and where it and the next line start.
struct Line {
  std::string_view text;
  LineBreak ending = LineBreak::None;
  std::size_t start = 0;  // position of the line in its SourceText
  std::size_t next = 0;   // position right after its break

  // The line and its break as they stand in memory, when the break is CR LF there.
  bool EndsWithCrLfInMemory() const { return ending == LineBreak::CrLf; }
  std::string_view WithCrLf() const { return {text.data(), text.size() + 2}; }
};

// Position just past the last line of a text: line ranges [from, to) are given by line starts, and a
// range that reaches the end of the text uses this, so that an empty last line counts.
inline std::size_t EndOfLines(const SourceText& source) { return source.size() + 1; }

// Walks the lines of a SourceText whose starts lie in [from, to).
class LineCursor {
 public:
  explicit LineCursor(const SourceText& source, std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1))
      : bytes_(source.bytes), closed_(source.closed), pos_(from), to_(to) {
    // A text with no bytes has no lines; a closed one has the closing break's empty line and the
    // empty line after it.
    done_ = source.size() == 0 || from > source.size();
    if (done_ && pos_ <= source.size()) pos_ = source.size() + 1;
  }

  // Sets `line` to the next line; false when there are no more.
  bool Next(Line& line) {
    if (done_ || pos_ >= to_) return false;
    line.start = pos_;
    const std::size_t size = bytes_.size();
    if (pos_ < size) {
      const std::size_t end = NextLineBreak(bytes_, pos_);
      line.text = bytes_.substr(pos_, end - pos_);
      if (end < size) {
        const std::size_t length = LineBreakLength(bytes_, end);
        line.ending = length == 2 ? LineBreak::CrLf : bytes_[end] == '\n' ? LineBreak::Lf : LineBreak::Cr;
        pos_ = end + length;
      } else if (closed_) {
        line.ending = LineBreak::Closing;
        pos_ = size + 2;
      } else {
        line.ending = LineBreak::None;
        pos_ = size + 1;
        done_ = true;
      }
    } else if (pos_ == size && closed_) {
      // The text's own bytes ended with a break: the closing CR LF ends one more, empty line.
      line.text = bytes_.substr(size);
      line.ending = LineBreak::Closing;
      pos_ = size + 2;
    } else {
      // The empty line after a break that ends the text.
      line.text = bytes_.substr(size);
      line.ending = LineBreak::None;
      pos_ += 1;
      done_ = true;
    }
    line.next = pos_;
    return true;
  }

  // Position of the next line (EndOfLines once there is none).
  std::size_t Position() const { return pos_; }

 private:
  std::string_view bytes_;
  bool closed_;
  std::size_t pos_;
  std::size_t to_;
  bool done_;
};

// The lines of a text as the line-list rule reads it, up to its first NUL.
class LineReader {
 public:
  explicit LineReader(std::string_view s) : cursor_(SourceText{s.substr(0, s.find('\0'))}) {}

  // Sets `line` to the next line; false when there are no more.
  bool Next(std::string_view& line) {
    Line next;
    if (!cursor_.Next(next)) return false;
    line = next.text;
    return true;
  }

 private:
  LineCursor cursor_;
};

// Calls `write(piece)` with the lines [from, to) of `source`, each followed by CR LF, in as few pieces
// as the text allows: lines whose breaks already are CR LF go out as one piece of the text itself.
// Every piece is CR LF text: no CR or LF in it but in CR LF pairs, none cut in two.
template <typename Write>
void WriteLinesWithCrLf(const SourceText& source, std::size_t from, std::size_t to, Write&& write) {
  // Whole lines that end in CR LF and hold no other break are their own text.
  if (to <= source.bytes.size() && from < to && source.bytes[to - 1] == '\n' &&
      HasOnlyCrLfBreaks(source.bytes.substr(from, to - from))) {
    write(source.bytes.substr(from, to - from));
    return;
  }
  LineCursor cursor(source, from, to);
  Line line;
  const char* runStart = nullptr;
  std::size_t runSize = 0;
  while (cursor.Next(line)) {
    if (line.EndsWithCrLfInMemory()) {
      if (runStart != nullptr && runStart + runSize == line.text.data()) {
        runSize += line.text.size() + 2;
      } else {
        if (runSize > 0) write(std::string_view(runStart, runSize));
        runStart = line.text.data();
        runSize = line.text.size() + 2;
      }
      continue;
    }
    if (runSize > 0) write(std::string_view(runStart, runSize));
    runStart = nullptr;
    runSize = 0;
    if (!line.text.empty()) write(line.text);
    write(std::string_view("\r\n"));
  }
  if (runSize > 0) write(std::string_view(runStart, runSize));
}

// The same text without its trailing blanks (bytes up to 32, line breaks among them); false, with
// nothing written, when it is all blank.
template <typename Write>
bool WriteLinesWithCrLfTrimmed(const SourceText& source, std::size_t from, std::size_t to, Write&& write) {
  const std::size_t size = source.bytes.size();
  const std::size_t begin = from < size ? from : size;
  std::size_t end = to < size ? to : size;
  while (end > begin && static_cast<unsigned char>(source.bytes[end - 1]) <= 32) --end;
  if (end == begin) return false;
  // The last line that is not blank goes without its break, up to its last byte that is not blank.
  std::size_t lastLine = end;
  while (lastLine > begin && source.bytes[lastLine - 1] != '\n' && source.bytes[lastLine - 1] != '\r') --lastLine;
  WriteLinesWithCrLf(source, from, lastLine, write);
  write(source.bytes.substr(lastLine, end - lastLine));
  return true;
}

}  // namespace text
