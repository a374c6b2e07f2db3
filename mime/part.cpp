// One part of a multipart body, decoded by its kind.
#include "mime/part.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "codec/codec.h"
#include "charset/sjis_char.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "mime/attachment_header.h"
#include "mime/charset.h"
#include "mime/field_value.h"
#include "mime/header_block.h"
#include "mime/part_body.h"
#include "mime/sender_carrier.h"

namespace mime {

namespace {

constexpr std::string_view kEmptyLine = "\r\n\r\n";

// Splits at the first empty line: the header keeps that CR LF CR LF.
void SplitAtEmptyLine(std::string_view text, std::string_view& head, std::string_view& rest) {
  const std::size_t at = text::Find(text, kEmptyLine);
  if (at == std::string_view::npos) {
    head = text;
    rest = {};
  } else {
    head = text.substr(0, at + kEmptyLine.size());
    rest = text.substr(at + kEmptyLine.size());
  }
}

bool LooksLikeMessage(std::string_view body) {
  return pattern::RegMatch("/^Return-Path:/kmi", body) || pattern::RegMatch("/^From:/kmi", body) ||
         pattern::RegMatch("/^Subject:/kmi", body) || pattern::RegMatch("/^Received:/kmi", body);
}

}  // namespace

void WriteEmbeddedMessage(const text::SourceText& source, std::size_t from, std::size_t to,
                          const DecodeOptions& options, TextStream& out, BodyScratch& scratch) {
  // The lines as CR LF text: the source itself where its lines end so, else a copy.
  std::string copy;
  std::string_view lines;
  std::size_t pieces = 0;
  text::WriteLinesWithCrLf(source, from, to, [&](std::string_view piece) {
    if (pieces++ == 0) {
      lines = piece;
      return;
    }
    if (pieces == 2) copy.assign(lines);
    copy.append(piece);
  });
  if (pieces > 1) lines = copy;
  if (!LooksLikeMessage(lines)) {
    out.Write(lines);
    return;
  }
  // Its header ends at the first empty line after its first line (the text's first CR LF CR LF).
  text::LineCursor cursor(source, from, to);
  text::Line line;
  std::size_t headerSize = 0;
  std::optional<std::size_t> bodyFrom;
  for (bool first = true; !bodyFrom && cursor.Next(line); first = false) {
    headerSize += line.text.size() + 2;
    if (!first && line.text.empty()) bodyFrom = line.next;
  }
  if (!bodyFrom) {
    out.Write(lines);
    return;
  }
  const std::string_view innerHeader = lines.substr(0, headerSize);
  // Its sender's carrier, for the emoji of a Unicode result.
  DecodeOptions own = options;
  own.carrier = EmojiCarrierOfHeader(innerHeader, options);
  out.Write(DecodeHeaderOf(innerHeader, own));
  out.Write("\r\n");
  // Like a text part's body, it may be raw UTF-8 under its label.
  WriteBody(source, *bodyFrom, to, TransferEncodingOf(innerHeader), ReadingOf(CharsetOf(innerHeader), own),
            BodyForm::EmbeddedMessage, out, scratch);
  out.Write(kEmptyLine);
}

void DecodeEmbeddedMessage(std::string& body, const DecodeOptions& options) {
  if (!LooksLikeMessage(body)) return;
  if (text::Find(body, kEmptyLine) == std::string_view::npos) return;
  std::string_view innerHeaderView, innerBodyView;
  SplitAtEmptyLine(body, innerHeaderView, innerBodyView);
  std::string innerHeader(innerHeaderView);
  std::string innerBody(innerBodyView);

  switch (TransferEncodingOf(innerHeader)) {
    case TransferEncoding::Base64: (void)DecodePartBody(innerBody, TransferEncoding::Base64); break;
    case TransferEncoding::QuotedPrintable:
      innerBody.append("\r\n");
      innerBody = codec::decode_quoted_printable_text(innerBody);
      break;
    default: break;
  }
  // Its sender's carrier, for the emoji of a Unicode result.
  DecodeOptions own = options;
  own.carrier = EmojiCarrierOfHeader(innerHeader, options);
  // Like a text part's body, it may be raw UTF-8 under its label.
  ConvertBodyCopy(innerBody, ReadingOf(CharsetOf(innerHeader), own));

  const std::string decodedHeader = DecodeHeaderOf(innerHeader, own);
  std::string rewritten;
  rewritten.reserve(decodedHeader.size() + innerBody.size() + 8);
  rewritten.append(decodedHeader).append("\r\n").append(innerBody).append(kEmptyLine);
  body = std::move(rewritten);
}

namespace {

// Whether `parameter` (lower case), followed by one of `after` when that is not empty, starts at a
// character of text[from, to).
bool HasParameter(std::string_view text, std::size_t from, std::size_t to, std::string_view parameter,
                  std::string_view after) {
  const std::string_view line = text.substr(0, to);
  const std::size_t need = parameter.size() + (after.empty() ? 0 : 1);
  for (std::size_t i = from; i < to && to - i >= need; i += charset::sjis_char_length(line, i)) {
    if (!text::StartsWithNoCase(line.substr(i), parameter)) continue;
    if (after.empty() || after.find(line[i + parameter.size()]) != std::string_view::npos) return true;
  }
  return false;
}

// A line starting with `field` with the parameter on it or on the line after it. "^" follows every
// LF and "." takes anything but LF, so lines here end at LF alone.
bool FieldLineHasParameter(std::string_view text, std::string_view field, std::string_view parameter,
                           std::string_view after) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (text::StartsWithNoCase(text.substr(start), field)) {
      if (HasParameter(text, start + field.size(), end, parameter, after)) return true;
      if (lf != std::string_view::npos) {
        const std::size_t nextEnd = std::min(text.find('\n', lf + 1), text.size());
        if (HasParameter(text, lf + 1, nextEnd, parameter, after)) return true;
      }
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return false;
}

}  // namespace

bool NamesAFile(std::string_view header) {
  return FieldLineHasParameter(header, "content-type:", "name=", "") ||
         FieldLineHasParameter(header, "content-disposition:", "filename", "=*");
}

bool IsTextHeader(std::string_view header) { return HasFieldValueStartingWith(header, "content-type:", "text/"); }

bool IsMessageHeader(std::string_view header) {
  return HasFieldValueStartingWith(header, "content-type:", "message/rfc822");
}

PartKind PartKindOf(std::string_view header) {
  if (IsTextHeader(header)) return PartKind::Text;
  if (IsMessageHeader(header)) return PartKind::Message;
  if (NamesAFile(header)) return PartKind::Attachment;
  return PartKind::Other;
}

TransferEncoding TransferEncodingOf(std::string_view header) {
  if (HasFieldValueStartingWith(header, "content-transfer-encoding:", "base64")) return TransferEncoding::Base64;
  if (HasFieldValueStartingWith(header, "content-transfer-encoding:", "quoted-printable"))
    return TransferEncoding::QuotedPrintable;
  return TransferEncoding::None;
}

CharsetCode CharsetOf(std::string_view header) {
  // ".+" wants something before "charset=" on its line: a parameter list or a fold's indentation.
  // One pattern per name of the charset table, made once, each run only where the bytes hold
  // "charset=" and the name, bare or after a quote.
  struct NameTest {
    std::string pattern, bare, quoted;
    CharsetCode code;
  };
  static const std::vector<NameTest> tests = [] {
    std::vector<NameTest> made;
    for (const charset::CodeLabel& entry : charset::kCodeLabels) {
      if (!charset::Reaches(entry, charset::LabelReach::Everywhere)) continue;
      const std::string name(entry.name);
      made.push_back({"/.+charset=\\\"?" + name + "\\\"?/kmi", "charset=" + name, "charset=\"" + name,
                      DeclaredCode(entry.code)});
    }
    return made;
  }();
  if (!text::MayContainNoCase(header, "charset=")) return CharsetCode::None;
  for (const NameTest& test : tests) {
    if (!text::MayContainNoCase(header, test.bare) && !text::MayContainNoCase(header, test.quoted)) continue;
    if (pattern::RegMatch(test.pattern, header)) return test.code;
  }
  // No name of the table: a label of another charset (us-ascii aside) is told apart from none.
  for (std::size_t at = text::FindNoCase(header, "charset="); at != std::string_view::npos;
       at = text::FindNoCase(header, "charset=", at + 1)) {
    const std::size_t lineStart = header.rfind('\n', at) == std::string_view::npos ? 0 : header.rfind('\n', at) + 1;
    const std::size_t lineEnd = std::min(header.find('\n', at), header.size());
    if (CharsetNamedInLine(header.substr(lineStart, lineEnd - lineStart)) == CharsetCode::Unlisted)
      return CharsetCode::Unlisted;
  }
  return CharsetCode::None;
}

namespace {

// The body of a chunk that goes out as it stands: its lines, each followed by CR LF (so the pieces
// are CR LF text already).
void WriteBodyLines(const PartSource& part, TextStream& out) {
  text::WriteLinesWithCrLf(*part.source, part.bodyFrom, part.bodyTo, [&](std::string_view piece) { out.WriteCrLf(piece); });
}

// The readable form of the chunk, into `out`.
void WriteWholePart(const PartSource& part, const PartHeaderFacts& facts, const DecodeOptions& options,
                    TextStream& out, BodyScratch& scratch) {
  const bool hasBody = part.bodyFrom < part.bodyTo;
  switch (facts.kind) {
    case PartKind::Text:
      if (facts.namesAFile) {
        // A text file sent as an attachment: its names read like an attachment's.
        std::string header(part.header);
        RewriteAttachmentHeader(header, options);
        out.Write(header);
      } else {
        out.WriteCrLf(part.header);
      }
      if (!hasBody) return;
      WriteBody(*part.source, part.bodyFrom, part.bodyTo, facts.encoding, ReadingOf(facts.charset, options),
                BodyForm::TextPart, out, scratch);
      out.Write(kEmptyLine);
      return;
    case PartKind::Message: {
      out.WriteCrLf(part.header);
      if (!hasBody) return;
      WriteEmbeddedMessage(*part.source, part.bodyFrom, part.bodyTo, options, out, scratch);
      return;
    }
    case PartKind::Attachment: {
      std::string header(part.header);
      RewriteAttachmentHeader(header, options);
      out.Write(header);
      if (!hasBody) return;
      if (options.hideFileCode) out.Write("\r\n");
      else WriteBodyLines(part, out);
      return;
    }
    default:
      out.WriteCrLf(part.header);
      if (hasBody) WriteBodyLines(part, out);
      return;
  }
}

}  // namespace

const PartHeaderFacts& PartHeaderMemo::Of(std::string_view header) {
  return memo_.Of(header, [](std::string_view text) {
    PartHeaderFacts facts;
    facts.kind = PartKindOf(text);
    facts.encoding = TransferEncodingOf(text);
    facts.charset = CharsetOf(text);
    facts.namesAFile = facts.kind == PartKind::Attachment || (facts.kind == PartKind::Text && NamesAFile(text));
    return facts;
  });
}

void WritePart(const PartSource& part, const DecodeOptions& options, TextStream& out, PartWork& work) {
  if (part.header.empty()) return;
  const PartHeaderFacts facts = work.headers.Of(part.header);
  const PartKind kind = facts.kind;
  BodyScratch& scratch = work.body;
  if (!part.last) {
    WriteWholePart(part, facts, options, out, scratch);
    return;
  }
  // The last chunk ends the body, which loses its trailing blanks. A body that goes out as it stands is
  // trimmed in the source; anything else is made whole first.
  const bool passedThrough = kind == PartKind::Other || (kind == PartKind::Attachment && !options.hideFileCode);
  if (passedThrough && part.bodyFrom < part.bodyTo) {
    std::string header(part.header);
    if (kind == PartKind::Attachment) RewriteAttachmentHeader(header, options);
    std::string_view headerText = header;
    // Whether the body holds anything but blanks decides whether the header keeps its own.
    bool bodyShown = false;
    const auto write = [&](std::string_view piece) {
      if (!bodyShown) {
        out.Write(headerText);
        bodyShown = true;
      }
      out.WriteCrLf(piece);
    };
    if (text::WriteLinesWithCrLfTrimmed(*part.source, part.bodyFrom, part.bodyTo, write)) return;
    out.Write(text::TrimRight(headerText));
    return;
  }
  std::string whole;
  StringSink sink(whole);
  TextStream buffered(sink, false);
  WriteWholePart(part, facts, options, buffered, scratch);
  buffered.Flush();
  out.Write(text::TrimRight(whole));
}

}  // namespace mime
