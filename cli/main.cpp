// plumeread-cli: decodes a mail source into readable text for scripts and terminals.
#include <CLI/CLI.hpp>

#include <langinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include <iostream>
#include <string>

#include "cli/file_io.h"
#include "decoder/decoder.h"
#include "plumeread_version.h"

namespace {

constexpr int kDecoded = 0;
constexpr int kNotAMessage = 1;
constexpr int kUsageOrIoError = 2;

// Without --encoding, a terminal whose locale speaks UTF-8 gets UTF-8; anything else (a pipe, a
// file, another locale) gets the byte-exact Shift_JIS form.
bool StandardOutputWantsUtf8() {
  if (::isatty(STDOUT_FILENO) == 0) return false;
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

decoder::TextCode TextCodeNamed(const std::string& name) {
  if (name == "iso-2022-jp") return decoder::TextCode::Iso2022Jp;
  if (name == "shift_jis") return decoder::TextCode::ShiftJis;
  if (name == "euc-jp") return decoder::TextCode::EucJp;
  if (name == "utf-8") return decoder::TextCode::Utf8;
  return decoder::TextCode::Auto;
}

}  // namespace

int main(int argc, char** argv) {
  // A decode makes and drops working texts of similar sizes one after the other (a long header's
  // steps, parts made whole); memory that is kept for the next one costs no fresh pages.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  CLI::App app{"Decode the raw source of a mail message (MIME, base64, quoted-printable, ISO-2022-JP,\n"
               "EUC-JP, Shift_JIS, UTF-7, UTF-8) into readable text, Shift_JIS or UTF-8.",
               "plumeread-cli"};
  std::string input;
  std::string outputPath;
  bool pasted = false;
  bool utf8 = false;
  std::string encoding;
  std::string charset = "auto";
  std::string hideFileCode = "on";
  std::string atCorrection = "on";
  app.add_option("FILE", input, "The mail source to decode; - reads standard input")->required();
  app.add_flag("--paste", pasted, "Treat the input as text pasted into the window (repairs broken header lines, @ Correction, trimming)");
  app.add_option("--hide-file-code", hideFileCode, "Leave the encoded content of attachments out: on|off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("--at-correction", atCorrection, "Turn full-width at signs into @ in pasted text: on|off (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("-o,--output", outputPath, "Write the result to this file (atomically) instead of standard output");
  auto* encodingOption =
      app.add_option("--encoding", encoding,
                     "Result code: sjis (Shift_JIS with CR LF, byte for byte what the window copies) or utf8 (UTF-8 "
                     "with LF, every character as itself). Default: utf8 on a UTF-8 terminal, sjis otherwise")
          ->check(CLI::IsMember({"sjis", "utf8"}));
  app.add_flag("--utf8", utf8, "Short for --encoding=utf8")->excludes(encodingOption);
  app.add_option("--charset", charset,
                 "Read text bodies and raw header text in this code whatever their labels say: "
                 "auto|iso-2022-jp|shift_jis|euc-jp|utf-8 (default auto: the labels)")
      ->check(CLI::IsMember({"auto", "iso-2022-jp", "shift_jis", "euc-jp", "utf-8"}));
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
  const auto bytes = cli::InputBytes::Open(input, error);
  if (!bytes) {
    std::cerr << "plumeread-cli: " << error << '\n';
    return kUsageOrIoError;
  }

  decoder::DecodeOptions options;
  options.hideFileCode = hideFileCode == "on";
  options.atCorrection = atCorrection == "on";
  options.textCode = TextCodeNamed(charset);
  if (utf8) encoding = "utf8";
  if (encoding.empty()) encoding = outputPath.empty() && StandardOutputWantsUtf8() ? "utf8" : "sjis";
  if (encoding == "utf8") options.resultCode = decoder::ResultCode::Unicode;

  // The result is written as it is decoded: Shift_JIS with CR LF as Copy Result gives it, or the
  // Unicode result with LF.
  cli::OutputSink output(outputPath);
  const decoder::DecodeStatus status = pasted ? decoder::DecodePastedSourceTo(bytes->View(), options, output)
                                              : decoder::DecodeFileSourceTo(bytes->View(), options, output);
  if (status != decoder::DecodeStatus::Decoded) {
    const std::string name = input == "-" ? "standard input" : "'" + input + "'";
    std::cerr << "plumeread-cli: " << name << " does not look like a mail message\n";
    return kNotAMessage;
  }
  if (!output.Finish(error)) {
    std::cerr << "plumeread-cli: " << error << '\n';
    return kUsageOrIoError;
  }
  return kDecoded;
}
