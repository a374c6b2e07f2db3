// The worker's side of a decode.
#include "decode_task.h"

#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "pane_document.h"
#include "pane_text.h"

namespace decodetask {

std::optional<std::string> ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
  // Sized from the file, with one byte to spare so that reaching the end needs no second allocation;
  // a file that grows meanwhile, or reports no size (as /proc files do), is read on in doubling steps.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)) + 1);
  bytes.resize(bytes.capacity());
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const qint64 got = file.read(bytes.data() + used, static_cast<qint64>(bytes.size() - used));
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

namespace {

Outcome Decode(Request request, const DecodeFunction& decode, DecodeChannel& channel, QThread* owner,
               const std::function<void(std::size_t)>& sourceMeasured) {
  Outcome outcome;
  std::string paneBytes;
  std::shared_ptr<const std::string> fileBytes = std::move(request.sourceBytes);
  if (!request.filePath.isEmpty()) {
    std::optional<std::string> read = ReadWholeFile(request.filePath);
    if (!read) {
      outcome.readFailed = true;
      return outcome;
    }
    fileBytes = std::make_shared<const std::string>(std::move(*read));
  }
  if (fileBytes) {
    // The pane is filled from these bytes after the decode; its first lines, which the message test
    // reads, are what it will show.
    paneBytes = panetext::LeadingLines(*fileBytes, 2);
  } else {
    paneBytes = sourcecode::FromPaneText(request.paneText, request.paneCode, request.resultCode, request.paneLineBreak);
    request.paneText = QString();
  }
  if (sourceMeasured) sourceMeasured(fileBytes ? fileBytes->size() : paneBytes.size());

  decoder::DecodeOptions options;
  options.hideFileCode = request.hideFileCode;
  options.atCorrection = request.atCorrection;
  options.resultCode = request.resultCode;
  options.textCode = request.textCode;
  options.progress = [&channel](double fraction) {
    channel.fractionDone.store(fraction, std::memory_order_relaxed);
    return channel.cancel.load() ? decoder::ProgressAnswer::Stop : decoder::ProgressAnswer::Continue;
  };
  decoder::DecodeResult result =
      decode(paneBytes, fileBytes ? std::optional<std::string_view>(*fileBytes) : std::nullopt, options);
  std::string().swap(paneBytes);
  outcome.status = result.status;
  if (result.status == decoder::DecodeStatus::Decoded) {
    outcome.resultBytes = std::move(result.text);
    outcome.resultCode = request.resultCode;
    outcome.resultDocument = panedoc::Build(
        outcome.resultBytes, true, owner, [&channel] { return channel.cancel.load() || channel.stop.load(); }, {},
        request.resultCode == decoder::ResultCode::Unicode ? panedoc::Encoding::Utf8 : panedoc::Encoding::ShiftJis);
    if (!outcome.resultDocument) {  // cancelled while the document was built
      outcome.status = decoder::DecodeStatus::Stopped;
      std::string().swap(outcome.resultBytes);
    }
  }
  outcome.fileBytes = std::move(fileBytes);
  return outcome;
}

}  // namespace

Outcome Run(Request request, const DecodeFunction& decode, DecodeChannel& channel, QThread* owner,
            const std::function<void(std::size_t)>& sourceMeasured) {
  try {
    return Decode(std::move(request), decode, channel, owner, sourceMeasured);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plumeread: decode failed: %s\n", e.what());
  } catch (...) {
    // Nothing may leave the worker: the window would take it back as an exception of its own.
    std::fprintf(stderr, "plumeread: decode failed\n");
  }
  Outcome failed;
  failed.failed = true;
  return failed;
}

}  // namespace decodetask
