// The copied form of a result as a terminal shows it, converted piece by piece.
#include <algorithm>

#include "charset/sjis_char.h"
#include "decoder/decoder.h"
#include "charset/unicode_conversion.h"

namespace decoder {
namespace {

// Once UTF-8 pieces come, which come between short pieces of Shift_JIS text, converted text is passed
// on when this much is gathered, so that short pieces make few writes.
constexpr std::size_t kGatheredSize = 64 * 1024;

}  // namespace

void TerminalTextSink::Write(std::string_view bytes) {
  // What is held back never holds a byte after which the text may be cut, so the text up to the last
  // such byte of `bytes` is converted now and the rest held.
  const auto last = std::find_if(bytes.rbegin(), bytes.rend(), unicode::Cp932MayBeCutAfter);
  if (last == bytes.rend()) {
    pending_.append(bytes);
    if (pending_.size() > unicode::kLongestHeldCp932Run) PassLongRun();
    return;
  }
  const std::size_t cut = static_cast<std::size_t>(bytes.rend() - last);
  // The held bytes go with `bytes` up to the first such byte; the rest is converted where it lies.
  std::size_t head = 0;
  if (!pending_.empty()) {
    head = static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(), unicode::Cp932MayBeCutAfter) - bytes.begin()) + 1;
    pending_.append(bytes.substr(0, head));
  }
  Pass(pending_, bytes.substr(head, cut - head));
  pending_.assign(bytes.substr(cut));
}

void TerminalTextSink::WriteUtf8(std::string_view utf8) {
  gathering_ = true;
  PassPending();
  // A long piece is no short piece: it goes on where it lies, not copied.
  if (utf8.size() < kGatheredSize / 2 && gathered_ + utf8.size() < kGatheredSize) {
    if (utf8_.size() < gathered_ + utf8.size()) utf8_.resize(gathered_ + utf8.size());
    std::copy(utf8.begin(), utf8.end(), utf8_.begin() + static_cast<std::ptrdiff_t>(gathered_));
    gathered_ += utf8.size();
    return;
  }
  PassGathered();
  next_.Write(utf8);
}

void TerminalTextSink::Finish() {
  PassPending();
  PassGathered();
}

void TerminalTextSink::PassPending() {
  Pass(pending_, {});
  pending_.clear();
}

void TerminalTextSink::PassGathered() {
  if (gathered_ != 0) next_.Write(std::string_view(utf8_.data(), gathered_));
  gathered_ = 0;
}

// A long run without a byte after which the text may be cut: cut after its last whole character,
// walking from the start, and the last one held back.
void TerminalTextSink::PassLongRun() {
  std::size_t cut = 0;
  for (std::size_t pos = 0; pos + 1 < pending_.size();) {
    pos += charset::sjis_char_length(pending_, pos);
    if (pos < pending_.size()) cut = pos;
  }
  if (cut == 0) return;
  Pass(std::string_view(pending_).substr(0, cut), {});
  pending_.erase(0, cut);
}

void TerminalTextSink::Pass(std::string_view first, std::string_view second) {
  const std::size_t room = unicode::Cp932AsUtf8Room(first.size()) + unicode::Cp932AsUtf8Room(second.size());
  if (utf8_.size() < gathered_ + room) utf8_.resize(gathered_ + room);
  const auto kept = keptCharacters_ ? unicode::KeptCharacters::Read : unicode::KeptCharacters::Raw;
  char* end = unicode::WriteCp932AsUtf8(first, kept, unicode::LineEnds::Lf, utf8_.data() + gathered_);
  end = unicode::WriteCp932AsUtf8(second, kept, unicode::LineEnds::Lf, end);
  gathered_ = static_cast<std::size_t>(end - utf8_.data());
  if (!gathering_ || gathered_ >= kGatheredSize) PassGathered();
}

}  // namespace decoder
