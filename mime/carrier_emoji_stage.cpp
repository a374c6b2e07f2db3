// The stage of a body's chain that shows a phone carrier's emoji.
#include "mime/carrier_emoji_stage.h"


namespace mime {

namespace {
// Text is rewritten this much at a time, so that the stage holds little whatever it is written.
constexpr std::size_t kSlice = 64 * 1024;
}  // namespace

// The stream in front keeps the bytes as they are: the stream after it writes the line breaks.
CarrierEmojiStage::CarrierEmojiStage(TextStream& out, codec::Carrier carrier)
    : out_(out), filter_(carrier), in_(*this, false) {}

void CarrierEmojiStage::Write(std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size(); done += kSlice) {
    rewritten_.clear();
    filter_.Feed(bytes.substr(done, kSlice), rewritten_);
    out_.Write(rewritten_);
  }
}

void CarrierEmojiStage::Finish() {
  in_.Flush();
  rewritten_.clear();
  filter_.Finish(rewritten_);
  out_.Write(rewritten_);
}

}  // namespace mime
