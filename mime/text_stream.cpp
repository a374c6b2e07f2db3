// Where a decode writes its text: a buffered stream in front of a sink.
#include "mime/text_stream.h"

#include <cstring>

#include "charset/unicode_conversion.h"

namespace mime {

namespace {
// Large enough that a sink sees few calls, small enough to stay in the cache.
constexpr std::size_t kBufferSize = 64 * 1024;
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
  Append(text.data(), text.size());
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
