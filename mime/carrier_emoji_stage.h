// The stage of a body's chain that shows a phone carrier's emoji: the Shift_JIS text written to it
// goes on to the stream after it with the carrier's codes rewritten as their emoji.
#pragma once
#include <string>
#include <string_view>

#include "codec/carrier_emoji.h"
#include "mime/text_stream.h"

namespace mime {

class CarrierEmojiStage final : private TextSink {
 public:
  CarrierEmojiStage(TextStream& out, codec::Carrier carrier);

  // Where the body's text is written; in its Shift_JIS form only (the stage takes no UTF-8).
  TextStream& In() { return in_; }
  // Passes the rest on, the text's last byte included when it is a lead byte held back.
  void Finish();

 private:
  void Write(std::string_view bytes) override;

  TextStream& out_;
  codec::CarrierEmojiFilter filter_;
  std::string rewritten_;
  TextStream in_;
};

}  // namespace mime
