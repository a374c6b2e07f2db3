// What the window and the command-line tool use of the core: the decode command, its options, the
// result forms, the start-up check, and the conversions at the edge between the result's Shift_JIS
// and the UTF-8 of terminals and the UTF-16 of the window's panes. Nothing else of the core is
// included above it.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mime/decode_options.h"
#include "mime/text_stream.h"

namespace decoder {

using mime::DecodeOptions;
using mime::ProgressAnswer;
using mime::ResultCode;
using mime::TextCode;

// Receives the bytes of a streamed decode in order, in pieces of any size (mime::StringSink keeps them).
using ResultSink = mime::TextSink;

enum class DecodeStatus {
  Decoded,       // text holds the result
  NotAMessage,   // the source does not look like a mail message
  Stopped,       // the progress callback answered Stop
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NotAMessage;
  // The result text (decoded header, empty line, decoded body): Shift_JIS with CR LF, or for a Unicode
  // result (options.resultCode) UTF-8 with LF.
  std::string text;
};

// paneText: the Source pane's text as Shift_JIS (for a file, the file's bytes as shown).
// fileBytes: the bytes of the file the source came from, when it came from a readable file; without
// them the pane text is prepared as pasted text (header-line repair, @ Correction, trimming).
DecodeResult DecodeSource(std::string_view paneText, std::optional<std::string_view> fileBytes,
                          const DecodeOptions& options);

// The same decode for a source that came from a file whose bytes are also what the pane shows (the
// command-line tool): the bytes are taken over, so a large mail is not held twice.
DecodeResult DecodeFileSource(std::string fileBytes, const DecodeOptions& options);

// The same decodes written as they are made: `sink` receives what ClipboardText gives of the result
// text (in the result's code), and nothing when the status is not Decoded (though a decode that the progress callback
// stopped may have written a part of it). The source is read where it lies, never copied whole.
DecodeStatus DecodeFileSourceTo(std::string_view fileBytes, const DecodeOptions& options, ResultSink& sink);
DecodeStatus DecodePastedSourceTo(std::string_view paneText, const DecodeOptions& options, ResultSink& sink);

// What Copy Result puts on the clipboard after a decode: the result text followed by the one line
// break that loading it into the Result pane adds, every line break written as CR LF (Shift_JIS) or
// LF (a Unicode result).
std::string ClipboardText(std::string resultText, ResultCode code = ResultCode::ShiftJis);

// Writes the copied form of a result (Shift_JIS, CR LF) on to another sink as a terminal shows it:
// UTF-8 with LF line ends, piece by piece, as ShiftJisToUtf8 of the whole text with LF line ends.
// With keptCharacters, the characters a Unicode result keeps are written as themselves.
class TerminalTextSink final : public ResultSink {
 public:
  explicit TerminalTextSink(ResultSink& next, bool keptCharacters = false)
      : next_(next), keptCharacters_(keptCharacters) {}
  void Write(std::string_view bytes) override;
  // Text already in UTF-8 (LF line ends) passes on as it is, after the text before it.
  bool TakesUtf8() const override { return true; }
  void WriteUtf8(std::string_view utf8) override;
  // Converts what is still held back; call it once the decode has written everything.
  void Finish();

 private:
  void PassLongRun();
  // Converts all that is held back.
  void PassPending();
  // Converts `first` and then `second`, each cut after a character, after the text gathered.
  void Pass(std::string_view first, std::string_view second);
  // Writes the text gathered on.
  void PassGathered();

  ResultSink& next_;
  bool keptCharacters_;
  std::string pending_;       // the end of the text written so far, held back until it can be cut
  std::string utf8_;          // the converted text gathered, then room for more, used again
  std::size_t gathered_ = 0;  // the bytes of utf8_ gathered and not yet written on
  bool gathering_ = false;    // UTF-8 pieces have come: converted text is gathered
};

// Whether the pattern engine can run; false with a message naming the library when it cannot.
[[nodiscard]] bool CheckEngines(std::string* error = nullptr);

// At the edge: Shift_JIS (cp932) bytes as UTF-8 (bytes with no cp932 meaning become U+FFFD; control
// bytes are kept), and UTF-8 text as cp932 (ill-formed input and characters without a form become the
// geta mark; for a source decoded to a Unicode result, characters without a form are kept).
std::string ShiftJisToUtf8(std::string_view cp932);
std::string Utf8ToShiftJis(std::string_view utf8, ResultCode code = ResultCode::ShiftJis);

// Shift_JIS (cp932) bytes as the UTF-16 text of a text pane: every CR LF, lone CR and lone LF becomes
// one LF, then the characters read as ShiftJisToUtf8 reads them. The second form writes the text in
// pieces, in order, so that a large text is converted a slice at a time and never held twice.
std::u16string ShiftJisToPaneText(std::string_view cp932);
void ShiftJisToPaneText(std::string_view cp932, const std::function<void(std::u16string_view)>& write);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates, code points above U+10FFFF
// or characters cut short), by the check the core reads UTF-8 bodies with.
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace decoder
