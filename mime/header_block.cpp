// The header block of a message: unfolding, boundaries, transfer encoding, charset, header words.
#include "mime/header_block.h"

#include "mime/header_words.h"
#include "text/line_reader.h"
#include "text/text_operations.h"

namespace mime {

namespace {

constexpr std::string_view kCrLf = "\r\n";

int CharsetNamedIn(std::string_view line, int current) {
  static constexpr struct {
    std::string_view name;
    int code;
  } kNames[] = {
      {"iso-2022-jp", kCharsetIso2022Jp}, {"utf-7", kCharsetUtf7},   {"unicode-1-1-utf-7", kCharsetUtf7},
      {"utf-8", kCharsetUtf8},            {"euc-jp", kCharsetEucJp}, {"shift_jis", kCharsetShiftJis},
      {"shift-jis", kCharsetShiftJis},
  };
  for (const auto& entry : kNames)
    if (text::ContainsNoCase(line, entry.name)) return entry.code;
  return current;
}

bool IsAddressHeader(std::string_view line) {
  return text::StartsWithNoCase(line, "subject:") || text::StartsWithNoCase(line, "from:") ||
         text::StartsWithNoCase(line, "to:");
}

}  // namespace

HeaderBlock ReadHeaderBlock(const std::vector<std::string_view>& lines, BoundaryList& boundaries) {
  HeaderBlock block;
  bool addressHeader = false;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const std::string_view line = lines[j];
    if (line.empty()) {
      block.bodyStart = j + 1;
      break;
    }
    boundaries.AddFrom(line);
    if (text::StartsWithNoCase(line, "content-transfer-encoding: base64"))
      block.encoding = kEncodingBase64;
    else if (text::StartsWithNoCase(line, "content-transfer-encoding: quoted-printable"))
      block.encoding = kEncodingQuotedPrintable;
    if (text::ContainsNoCase(line, "charset=")) block.charset = CharsetNamedIn(line, block.charset);

    if (j > 0 && (line.front() == ' ' || line.front() == '\t')) {
      // A continuation line, read with its TABs as spaces.
      std::string copy(line);
      (void)text::ReplaceAll(copy, "\t", " ");
      std::string& last = block.entries.back();
      if (addressHeader) {
        // An address or subject field keeps folded encoded words together: only the fold's first
        // byte goes, unless the field had nothing after its colon.
        const bool nothingAfterColon = (last.size() == 8 && text::StartsWithNoCase(last, "subject:")) ||
                                       (last.size() == 5 && text::StartsWithNoCase(last, "from:")) ||
                                       (last.size() == 3 && text::StartsWithNoCase(last, "to:"));
        if (nothingAfterColon)
          last.append(copy);
        else
          last.append(copy, 1);
      } else {
        last.append(" ").append(text::TrimLeft(copy));
      }
    } else {
      block.entries.emplace_back(line);
      addressHeader = IsAddressHeader(line);
    }
  }
  return block;
}

std::string DecodeHeaderEntries(std::vector<std::string>& entries) {
  if (entries.empty()) return {};
  std::string header;
  for (std::string& entry : entries) {
    (void)DecodeHeaderWords(entry);
    header.append(entry).append(kCrLf);
  }
  header.resize(text::TrimRight(header).size());
  (void)text::ReplaceAll(header, "\r\n\r\n", kCrLf);
  header.append(kCrLf);
  return header;
}

std::string DecodeHeaderOf(std::string_view message) {
  const std::vector<std::string_view> lines = text::LineViews(message);
  BoundaryList boundaries;
  HeaderBlock block = ReadHeaderBlock(lines, boundaries);
  return DecodeHeaderEntries(block.entries);
}

}  // namespace mime
