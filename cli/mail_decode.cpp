// One mail's decode in the form the command line asks for.
#include "cli/mail_decode.h"

namespace cli {

decoder::DecodeStatus DecodeMail(std::string_view source, const DecodeSettings& settings, decoder::ResultSink& sink) {
  decoder::TerminalTextSink terminal(sink);
  decoder::ResultSink& target = settings.utf8 ? static_cast<decoder::ResultSink&>(terminal) : sink;
  const decoder::DecodeStatus status = settings.pasted ? decoder::DecodePastedSourceTo(source, settings.options, target)
                                                       : decoder::DecodeFileSourceTo(source, settings.options, target);
  if (status == decoder::DecodeStatus::Decoded && settings.utf8) terminal.Finish();
  return status;
}

}  // namespace cli
