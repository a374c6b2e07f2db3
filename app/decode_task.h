// One decode as the window's worker thread does it: obtain the source bytes (the Source pane's text
// converted, or a file read), run the core, and build the Result pane's document. It takes its inputs
// by value, hands everything back in its outcome and never touches a widget; the window and the worker
// share only the atomic flags of a DecodeChannel.
#pragma once
#include <QString>
#include <QTextDocument>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decoder.h"
#include "source_code.h"

class QThread;

namespace decodetask {

// Sources longer than this show the busy cursor while they decode.
inline constexpr std::size_t kBusyCursorThreshold = 51200;

// The decode command the worker runs: decoder::DecodeSource, or a stand-in with the same contract
// (tests use one that pauses inside a decode).
using DecodeFunction = std::function<decoder::DecodeResult(
    std::string_view paneText, std::optional<std::string_view> fileBytes, const decoder::DecodeOptions& options)>;

// What the window and a running decode share.
struct DecodeChannel {
  std::atomic<bool> cancel{false};         // Esc or a close: the decode stops at its next progress point
  std::atomic<bool> stop{false};           // a close: documents being built are abandoned as well
  std::atomic<double> fractionDone{0.0};   // the decoder's latest report, for the progress bar
};

struct Request {
  QString paneText;  // the Source pane's text, when the pane is the source
  sourcecode::Code paneCode = sourcecode::Code::ShiftJis;  // the code its text becomes bytes in
  std::string paneLineBreak = "\r\n";                      // and the line break between its lines
  QString filePath;  // the file to read, when a file is the source; its first lines stand for the pane's
  // The bytes an unedited Source pane was filled from (a file's): decoded as that file is, so that
  // nothing is lost through the pane's text.
  std::shared_ptr<const std::string> sourceBytes;
  bool hideFileCode = true;
  bool atCorrection = true;
  decoder::ResultCode resultCode = decoder::ResultCode::ShiftJis;
  decoder::TextCode textCode = decoder::TextCode::Auto;
};

struct Outcome {
  bool readFailed = false;  // the file could not be read; nothing was decoded
  bool failed = false;      // the decode itself failed (out of memory)
  decoder::DecodeStatus status = decoder::DecodeStatus::NotAMessage;
  // Decoded: the result (decoded header, empty line, decoded body; Shift_JIS, or UTF-8 for a Unicode
  // result) and the Result pane's document that shows it, already belonging to the window's thread.
  std::string resultBytes;
  decoder::ResultCode resultCode = decoder::ResultCode::ShiftJis;
  std::unique_ptr<QTextDocument> resultDocument;
  std::shared_ptr<const std::string> fileBytes;  // a file's bytes, handed back for the Source pane
};

// The Source pane's document for a file, and the code it shows the file in.
struct SourceDocument {
  std::unique_ptr<QTextDocument> document;
  sourcecode::Code code = sourcecode::Code::ShiftJis;
};

// Runs one decode; it throws nothing (a failure is outcome.failed). `sourceMeasured` is called on the
// worker thread with the source's size in bytes as soon as it is known, before the decode starts.
// `owner` is the thread the result document goes to.
Outcome Run(Request request, const DecodeFunction& decode, DecodeChannel& channel, QThread* owner,
            const std::function<void(std::size_t)>& sourceMeasured = {});

// A file's whole content, read in one allocation; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const QString& path);

}  // namespace decodetask
