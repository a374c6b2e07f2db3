// Where a decode writes its text: a buffered stream in front of a sink.
#include "mime/text_stream.h"

#include <algorithm>
#include <cstring>

#include "charset/ascii_as_utf8.h"
#include "charset/unicode_conversion.h"

namespace mime {

namespace {
// Large enough that a sink sees few calls, small enough to stay in the cache.
constexpr std::size_t kBufferSize = 64 * 1024;
// A piece of CR LF text at least this long, written to a sink that takes UTF-8, has its ASCII lines
// written as UTF-8 (long pieces only, so that the two forms do not take turns at every line).
constexpr std::size_t kAsciiLinesAsUtf8Least = 4 * 1024;
}  // namespace

TextStream::TextStream(TextSink& sink, bool crLfBreaks) : sink_(sink), crLfBreaks_(crLfBreaks), buffer_(kBufferSize) {}

void TextStream::Flush() {
  if (used_ != 0) {
    const std::string_view held(buffer_.data(), used_);
    passedEndsAtCutPoint_ = EndsAtCutPoint();
    if (utf8Held_) sink_.WriteUtf8(held);
    else sink_.Write(held);
  }
  used_ = 0;
  utf8Held_ = false;
}

bool TextStream::EndsAtCutPoint() const {
  if (used_ == 0) return passedEndsAtCutPoint_;
  return utf8Held_ || unicode::Cp932MayBeCutAfter(buffer_[used_ - 1]);
}

void TextStream::MakeRoom(std::size_t room) {
  Flush();
  if (buffer_.size() < room) buffer_.resize(room);
}

void TextStream::Append(const char* bytes, std::size_t n) {
  if (n == 0) return;
  if (utf8Held_) Flush();
  if (buffer_.size() - used_ >= n) {
    std::memcpy(buffer_.data() + used_, bytes, n);
    used_ += n;
    return;
  }
  Flush();
  if (n >= buffer_.size()) {
    passedEndsAtCutPoint_ = unicode::Cp932MayBeCutAfter(bytes[n - 1]);
    sink_.Write(std::string_view(bytes, n));  // a large piece goes on as it is
  } else {
    std::memcpy(buffer_.data(), bytes, n);
    used_ = n;
  }
}

void TextStream::WriteCrLf(std::string_view text) {
  if (text.empty()) return;
  afterCr_ = false;
  if (text.size() >= kAsciiLinesAsUtf8Least && sink_.TakesUtf8() && EndsAtCutPoint()) text = WriteAsciiLinesAsUtf8(text);
  Append(text.data(), text.size());
}

std::string_view TextStream::WriteAsciiLinesAsUtf8(std::string_view text) {
  // The UTF-8 holds whole lines: it ends after an LF, where the edge reads on as from the start.
  const std::size_t lines = text.rfind('\n') + 1;  // 0 when there is none
  std::size_t done = 0;
  while (done < lines) {
    // The lines that fit in the buffer, or one line longer than that.
    std::size_t slice = std::min(lines - done, kBufferSize);
    if (done + slice < lines) {
      const std::size_t lf = text.substr(done, slice).rfind('\n');
      slice = (lf != std::string_view::npos ? done + lf : text.find('\n', done + slice)) + 1 - done;
    }
    char* end = ReserveUtf8(slice);
    const std::size_t read = charset::WriteAsciiAsUtf8(text.data() + done, slice, end);
    if (read < slice) {
      // A byte above 7F: its line and the rest go as cp932. The bytes of that line before it hold no
      // LF, so no CR that an LF follows: each was written as one byte, and is taken back.
      const std::size_t lf = text.substr(done, read).rfind('\n');
      const std::size_t lineStart = lf == std::string_view::npos ? done : done + lf + 1;
      Commit(end - (done + read - lineStart));
      return text.substr(lineStart);
    }
    Commit(end);
    done += slice;
  }
  return text.substr(done);
}

void TextStream::Write(std::string_view bytes) {
  if (!crLfBreaks_) {
    Append(bytes.data(), bytes.size());
    return;
  }
  const char* s = bytes.data();
  const char* const e = s + bytes.size();
  while (s < e) {
    if (afterCr_) {
      afterCr_ = false;
      if (*s == '\n') {  // the LF of a CR LF whose CR ended the last piece
        ++s;
        continue;
      }
    }
    // A run up to the next CR or LF goes as it is; then the break, as CR LF.
    const auto left = static_cast<std::size_t>(e - s);
    const void* lf = std::memchr(s, '\n', left);
    const std::size_t span = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - s) : left;
    const void* cr = std::memchr(s, '\r', span);
    const std::size_t run = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - s) : span;
    if (run == left) {
      Append(s, run);
      return;
    }
    const bool isCr = s[run] == '\r';
    // A run that ends in CR LF goes out with its break in one piece.
    if (isCr && run + 1 < left && s[run + 1] == '\n') {
      Append(s, run + 2);
      s += run + 2;
      continue;
    }
    Append(s, run);
    Append("\r\n", 2);
    s += run + 1;
    afterCr_ = isCr;
  }
}

}  // namespace mime
