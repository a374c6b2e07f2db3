// One mail's decode in the form the command line asks for.
#include "cli/mail_decode.h"

namespace cli {

decoder::DecodeStatus DecodeMail(std::string_view source, const DecodeSettings& settings, decoder::ResultSink& sink) {
  return settings.pasted ? decoder::DecodePastedSourceTo(source, settings.options, sink)
                         : decoder::DecodeFileSourceTo(source, settings.options, sink);
}

}  // namespace cli
