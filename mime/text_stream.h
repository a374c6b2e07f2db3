// Where a decode writes its text: a sink takes the bytes in order, and a buffered stream in front of it
// gathers small pieces and, for the copied form of a result, writes every line break as CR LF.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

// Receives the bytes of a decode, in order, in pieces of any size.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Keeps everything written in a string.
class StringSink final : public TextSink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  void Write(std::string_view bytes) override { text_.append(bytes); }

 private:
  std::string& text_;
};

class TextStream {
 public:
  // With `crLfBreaks`, every CR LF, lone CR and lone LF written goes out as CR LF (a CR at the end of
  // one piece and an LF at the start of the next are one break); otherwise bytes go out as they are.
  TextStream(TextSink& sink, bool crLfBreaks);
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  void Write(std::string_view bytes);
  // Text whose line breaks all are CR LF already (none cut in two at either end).
  void WriteCrLf(std::string_view text);

  // Direct writing for converters: at least `room` bytes at the returned pointer, then Commit with
  // the end of what was written. What is written this way must be CR LF text, as for WriteCrLf.
  char* Reserve(std::size_t room) {
    if (buffer_.size() - used_ < room) MakeRoom(room);
    return buffer_.data() + used_;
  }
  void Commit(const char* end) {
    const std::size_t n = static_cast<std::size_t>(end - (buffer_.data() + used_));
    if (n > 0) afterCr_ = false;
    used_ += n;
  }

  // Passes everything buffered on to the sink.
  void Flush();

 private:
  void MakeRoom(std::size_t room);
  void Append(const char* bytes, std::size_t n);

  TextSink& sink_;
  const bool crLfBreaks_;
  bool afterCr_ = false;  // the last byte written was a CR, already written as CR LF
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace mime
