// plumeread-cli: decodes a mail source into readable text for scripts and terminals.
#include <CLI/CLI.hpp>

#include <langinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>

#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/archive_run.h"
#include "cli/decode_option_names.h"
#include "cli/file_io.h"
#include "cli/mail_decode.h"
#include "cli/mbox_reader.h"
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

template <std::size_t N>
std::vector<std::string> Names(const std::array<const char*, N>& values) {
  return {values.begin(), values.end()};
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Several inputs, a folder or an mbox give one result per mail, in the folder named by -o; one mail
// file keeps -o as the name of its result file, and one input without -o is decoded to standard output.
bool WantsArchiveRun(const std::vector<std::string>& inputs, const std::string& outputPath) {
  if (inputs.size() > 1) return true;
  if (outputPath.empty() || inputs.front() == "-") return false;
  return IsFolder(inputs.front()) || IsFolder(outputPath) || cli::IsMboxFile(inputs.front());
}

// What the command line asks for.
struct CommandLine {
  std::vector<std::string> inputs;
  std::string outputPath;
  bool pasted = false;
  bool utf8 = false;
  std::string encoding;
  std::string charset = "auto";
  std::string hideFileCode = "on";
  std::string atCorrection = "on";
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  bool quiet = false;
  bool skipExisting = false;
};

void AddOptions(CLI::App& app, CommandLine& line) {
  app.add_option("FILE", line.inputs,
                 "The mail source to decode; - reads standard input. Several files, folders (walked for every "
                 "file in them) and mbox files are decoded one result file per mail into the folder named by -o")
      ->required();
  app.add_flag("--paste", line.pasted, "Treat the input as text pasted into the window (repairs broken header lines, @ Correction, trimming)");
  app.add_option("--hide-file-code", line.hideFileCode, "Leave the encoded content of attachments out: on|off (default on)")
      ->check(CLI::IsMember(Names(cli::kSwitchValues)));
  app.add_option("--at-correction", line.atCorrection, "Turn full-width at signs into @ in pasted text: on|off (default on)")
      ->check(CLI::IsMember(Names(cli::kSwitchValues)));
  app.add_option("-o,--output", line.outputPath,
                 "Write the result to this file (atomically) instead of standard output; with several inputs, a "
                 "folder or an mbox: the folder for the results, mirroring the inputs (mail N of an mbox goes "
                 "to <mbox name>/<N>.txt)");
  app.add_option("-j,--jobs", line.workers, "Mails decoded at once when there are many (default: the number of cores)")
      ->check(CLI::Range(1u, 256u));
  app.add_flag("-q,--quiet", line.quiet, "No progress line and no summary line when there are many mails");
  app.add_flag("--skip-existing", line.skipExisting,
               "Leave out a mail whose result file is newer than its source and not empty (to resume an interrupted run)");
  auto* encodingOption =
      app.add_option("--encoding", line.encoding,
                     "Result code: sjis (Shift_JIS with CR LF, byte for byte what the window copies) or utf8 (UTF-8 "
                     "with LF, every character as itself). Default: utf8 on a UTF-8 terminal, sjis otherwise")
          ->check(CLI::IsMember(Names(cli::kEncodingValues)));
  app.add_flag("--utf8", line.utf8, "Short for --encoding=utf8")->excludes(encodingOption);
  app.add_option("--charset", line.charset,
                 "Read text bodies and raw header text in this code whatever their labels say: "
                 "auto|iso-2022-jp|shift_jis|euc-jp|utf-8 (default auto: the labels)")
      ->check(CLI::IsMember(Names(cli::kCharsetValues)));
  app.set_version_flag("--version", "plumeread-cli " PLUMEREAD_VERSION);
}

// Every value was checked by the parser against the same names.
cli::DecodeSettings SettingsOf(const CommandLine& line) {
  cli::DecodeSettings settings;
  std::string encoding = line.utf8 ? "utf8" : line.encoding;
  if (encoding.empty()) encoding = line.outputPath.empty() && StandardOutputWantsUtf8() ? "utf8" : "sjis";
  cli::SetDecodeOption(settings, "hide-file-code", line.hideFileCode);
  cli::SetDecodeOption(settings, "at-correction", line.atCorrection);
  cli::SetDecodeOption(settings, "charset", line.charset);
  cli::SetDecodeOption(settings, "encoding", encoding);
  settings.pasted = line.pasted;
  return settings;
}

// One result per mail, into the folder named by -o.
int DecodeIntoFolder(const CommandLine& line, const cli::DecodeSettings& settings) {
  if (line.outputPath.empty()) {
    std::cerr << "plumeread-cli: several inputs need -o with the folder for their results\n";
    return kUsageOrIoError;
  }
  for (const std::string& input : line.inputs) {
    if (input == "-") {
      std::cerr << "plumeread-cli: standard input (-) cannot be one of several inputs\n";
      return kUsageOrIoError;
    }
  }
  cli::ArchiveSettings archive;
  archive.inputs = line.inputs;
  archive.resultsFolder = line.outputPath;
  archive.workers = line.workers;
  archive.skipExisting = line.skipExisting;
  archive.showProgress = !line.quiet && ::isatty(STDERR_FILENO) != 0;
  archive.showSummary = !line.quiet;
  archive.decode = settings;
  return cli::RunArchive(archive);
}

// One mail, to standard output or the file named by -o.
int DecodeOne(const CommandLine& line, const cli::DecodeSettings& settings) {
  const std::string& input = line.inputs.front();
  std::string error;
  const auto bytes = cli::InputBytes::Open(input, error);
  if (!bytes) {
    std::cerr << "plumeread-cli: " << error << '\n';
    return kUsageOrIoError;
  }
  // The result is written as it is decoded: Shift_JIS with CR LF as Copy Result gives it, or the
  // Unicode result with LF.
  cli::OutputSink output(line.outputPath);
  if (cli::DecodeMail(bytes->View(), settings, output) != decoder::DecodeStatus::Decoded) {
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

}  // namespace

int main(int argc, char** argv) {
  // A decode makes and drops working texts of similar sizes one after the other (a long header's
  // steps, parts made whole); memory that is kept for the next one costs no fresh pages.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  CLI::App app{"Decode the raw source of a mail message (MIME, base64, quoted-printable, ISO-2022-JP,\n"
               "EUC-JP, Shift_JIS, UTF-7, UTF-8) into readable text, Shift_JIS or UTF-8.",
               "plumeread-cli"};
  CommandLine line;
  AddOptions(app, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageOrIoError;
  }
  const cli::DecodeSettings settings = SettingsOf(line);
  if (WantsArchiveRun(line.inputs, line.outputPath)) return DecodeIntoFolder(line, settings);
  return DecodeOne(line, settings);
}
