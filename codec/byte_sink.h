// Where the codec's decoders and converters write: a caller's fixed buffer or a growing std::string.
// Every decoder is written once against this sink, so the C-style buffer functions and the string
// forms run the same code and give the same bytes.
#pragma once
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace codec {

class ByteSink {
 public:
  // A caller's buffer of `capacity` bytes, terminating zero included. The sink never clears it: the
  // caller has done that, and every byte past what was written stays as the caller left it.
  ByteSink(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  // Appends to `text` without a size limit; what was in it before is left alone.
  explicit ByteSink(std::string& text) : text_(&text), start_(text.size()) {}

  // Writes one byte if there is still room for it and a terminating zero; otherwise drops it and
  // remembers the overflow.
  void put(unsigned char byte) {
    if (text_ != nullptr) {
      text_->push_back(static_cast<char>(byte));
    } else if (written_ + 1 < capacity_) {
      buffer_[written_++] = static_cast<char>(byte);
    } else {
      overflow_ = true;
    }
  }

  // Writes `n` bytes as put() would write them one after the other.
  void append(const unsigned char* bytes, std::size_t n) {
    if (text_ != nullptr) {
      text_->append(reinterpret_cast<const char*>(bytes), n);
      return;
    }
    const std::size_t room = written_ + 1 < capacity_ ? capacity_ - 1 - written_ : 0;
    const std::size_t k = n < room ? n : room;
    if (k > 0) std::memcpy(buffer_ + written_, bytes, k);
    written_ += k;
    if (k < n) overflow_ = true;
  }

  // Bytes written so far by this sink.
  std::size_t size() const { return text_ != nullptr ? text_->size() - start_ : written_; }

  // No further byte fits (never true for a string).
  bool full() const { return text_ == nullptr && written_ + 1 >= capacity_; }

  // Bytes left in the buffer, terminating zero included.
  std::size_t capacity_left() const {
    return text_ != nullptr ? std::numeric_limits<std::size_t>::max() : capacity_ - written_;
  }

  bool overflowed() const { return overflow_; }

  // The bytes written so far.
  std::string_view written() const {
    return text_ != nullptr ? std::string_view(*text_).substr(start_) : std::string_view(buffer_, written_);
  }

  // Takes back everything written after the first `count` bytes; a buffer gets zeros there again.
  void truncate(std::size_t count) {
    if (count >= size()) return;
    if (text_ != nullptr) {
      text_->resize(start_ + count);
    } else {
      std::memset(buffer_ + count, 0, written_ - count);
      written_ = count;
    }
  }

  // Back to empty, with the overflow forgotten.
  void reset() {
    truncate(0);
    overflow_ = false;
  }

 private:
  std::string* text_ = nullptr;
  std::size_t start_ = 0;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t written_ = 0;
  bool overflow_ = false;
};

// Cuts a text at its first zero byte, as a reader of a zero-terminated buffer would see it.
inline std::string_view until_zero(std::string_view text) {
  const std::size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

}  // namespace codec
