// plumeread-cli: decodes a mail source into readable text for scripts and terminals.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "cli/file_io.h"
#include "decoder/decoder.h"
#include "plumeread_version.h"

namespace {

constexpr int kDecoded = 0;
constexpr int kNotAMessage = 1;
constexpr int kUsageOrIoError = 2;

// CR LF line ends become LF for a terminal.
std::string WithLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Decode the raw source of a mail message (MIME, base64, quoted-printable, ISO-2022-JP,\n"
               "EUC-JP, Shift_JIS, UTF-7, UTF-8) into readable Shift_JIS text.",
               "plumeread-cli"};
  std::string input;
  std::string outputPath;
  bool pasted = false;
  bool utf8 = false;
  std::string hideFileCode = "on";
  std::string atCorrection = "on";
  app.add_option("FILE", input, "The mail source to decode; - reads standard input")->required();
  app.add_flag("--paste", pasted, "Treat the input as text pasted into the window (repairs broken header lines, @ Correction, trimming)");
  app.add_option("--hide-file-code", hideFileCode, "Leave the encoded content of attachments out: on|off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("--at-correction", atCorrection, "Turn full-width at signs into @ in pasted text: on|off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("-o,--output", outputPath, "Write the result to this file (atomically) instead of standard output");
  app.add_flag("--utf8", utf8, "Write UTF-8 with LF line ends (for terminals) instead of Shift_JIS with CR LF");
  app.set_version_flag("--version", "plumeread-cli " PLUMEREAD_VERSION);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageOrIoError;
  }

  std::string error;
  auto bytes = cli::ReadAll(input, error);
  if (!bytes) {
    std::cerr << "plumeread-cli: " << error << '\n';
    return kUsageOrIoError;
  }

  decoder::DecodeOptions options;
  options.hideFileCode = hideFileCode == "on";
  options.atCorrection = atCorrection == "on";
  const auto result = pasted ? decoder::DecodeSource(*bytes, std::nullopt, options)
                             : decoder::DecodeFileSource(std::move(*bytes), options);
  const std::string name = input == "-" ? "standard input" : "'" + input + "'";
  if (result.status != decoder::DecodeStatus::Decoded) {
    std::cerr << "plumeread-cli: " << name << " does not look like a mail message\n";
    return kNotAMessage;
  }

  std::string out = decoder::ClipboardText(result.text);
  if (utf8) out = decoder::ShiftJisToUtf8(WithLfLineEnds(out));

  const bool written =
      outputPath.empty() ? cli::WriteStdout(out, error) : cli::WriteAtomically(outputPath, out, error);
  if (!written) {
    std::cerr << "plumeread-cli: " << error << '\n';
    return kUsageOrIoError;
  }
  return kDecoded;
}
