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
  // Whether the sink also takes text already in the Unicode result's UTF-8 (a sink that converts the
  // Shift_JIS text it is written to that): WriteUtf8 then writes it on after the Shift_JIS text
  // before it, which must read to its end on its own.
  virtual bool TakesUtf8() const { return false; }
  virtual void WriteUtf8(std::string_view) {}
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
  // Text whose line breaks all are CR LF already (none cut in two at either end). For a sink that
  // takes UTF-8, the ASCII lines of a long piece go in the UTF-8 form, which for ASCII is the edge's
  // own reading (each byte itself, each CR LF one LF), when the text before ends where the edge may
  // cut it.
  void WriteCrLf(std::string_view text);

  // Direct writing for converters: at least `room` bytes at the returned pointer, then Commit with
  // the end of what was written. What is written this way must be CR LF text, as for WriteCrLf.
  char* Reserve(std::size_t room) {
    if (utf8Held_ || buffer_.size() - used_ < room) MakeRoom(room);
    return buffer_.data() + used_;
  }
  // The same for text in UTF-8, when the sink takes it (TakesUtf8), then Commit.
  bool TakesUtf8() const { return sink_.TakesUtf8(); }
  // Whether the text written so far ends where the cp932 edge may cut it: nothing yet, UTF-8 text, or
  // a byte that Cp932MayBeCutAfter allows.
  bool EndsAtCutPoint() const;
  char* ReserveUtf8(std::size_t room) {
    if (!utf8Held_ || buffer_.size() - used_ < room) {
      MakeRoom(room);
      utf8Held_ = true;
    }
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
  // Writes the lines of CR LF `text` as UTF-8 up to its last LF, or up to the start of the line that
  // holds a byte above 7F; returns the rest, for the cp932 form.
  std::string_view WriteAsciiLinesAsUtf8(std::string_view text);
  void Append(const char* bytes, std::size_t n);

  TextSink& sink_;
  const bool crLfBreaks_;
  bool afterCr_ = false;  // the last byte written was a CR, already written as CR LF
  bool utf8Held_ = false;  // the buffer holds UTF-8 text (ReserveUtf8), not Shift_JIS text
  bool passedEndsAtCutPoint_ = true;  // EndsAtCutPoint for what has gone on to the sink
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace mime
