// The copied form of a result as a terminal shows it, converted piece by piece.
#include "charset/sjis_char.h"
#include "decoder/decoder.h"
#include "charset/unicode_conversion.h"

namespace decoder {

void TerminalTextSink::Write(std::string_view bytes) {
  pending_.append(bytes);
  // Converted up to just after the last byte below 0x40 that is no CR: such a byte is a character of
  // its own, so the conversion does not depend on where the text is cut there, and no CR LF is cut.
  std::size_t cut = pending_.size();
  while (cut > 0 && !(static_cast<unsigned char>(pending_[cut - 1]) < 0x40 && pending_[cut - 1] != '\r')) --cut;
  if (cut == 0 && pending_.size() > (1u << 20)) {
    // A long run without such a byte: cut after the last whole character, walking from the start.
    for (std::size_t pos = 0; pos + 1 < pending_.size();) {
      pos += charset::sjis_char_length(pending_, pos);
      if (pos < pending_.size()) cut = pos;
    }
  }
  if (cut > 0) Pass(cut);
}

void TerminalTextSink::Finish() { Pass(pending_.size()); }

void TerminalTextSink::Pass(std::size_t count) {
  std::string lf;
  lf.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (pending_[i] == '\r' && i + 1 < count && pending_[i + 1] == '\n') continue;
    lf.push_back(pending_[i]);
  }
  pending_.erase(0, count);
  next_.Write(unicode::Cp932ToUtf8(lf, keptCharacters_ ? unicode::KeptCharacters::Read : unicode::KeptCharacters::Raw));
}

}  // namespace decoder
