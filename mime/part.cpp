// One part of a multipart body, decoded by its kind.
#include "mime/part.h"

#include "codec/codec.h"
#include "decoder/pattern.h"
#include "decoder/text_operations.h"
#include "decoder/yield_point.h"
#include "mime/attachment_header.h"
#include "mime/charset.h"
#include "mime/part_body.h"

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

// Converts a copy of the body without its trailing blanks; the body keeps its own text when the
// conversion does not apply.
void ConvertTrimmedCopy(std::string& body, int charset) {
  std::string copy(text::TrimRight(body));
  if (ConvertTextCharset(copy, charset)) body = std::move(copy);
}

bool LooksLikeMessage(std::string_view body) {
  return pattern::RegMatch("/^Return-Path:/kmi", body) || pattern::RegMatch("/^From:/kmi", body) ||
         pattern::RegMatch("/^Subject:/kmi", body) || pattern::RegMatch("/^Received:/kmi", body);
}

// A message/rfc822 part: its own header decoded like a message's, its own body like a text part.
void DecodeEmbeddedMessage(std::string& body, const PartContext& context) {
  if (!LooksLikeMessage(body)) return;
  if (text::Find(body, kEmptyLine) == std::string_view::npos) return;
  std::string_view innerHeaderView, innerBodyView;
  SplitAtEmptyLine(body, innerHeaderView, innerBodyView);
  std::string innerHeader(innerHeaderView);
  std::string innerBody(innerBodyView);

  switch (TransferEncodingOf(innerHeader)) {
    case kEncodingBase64: DecodePartBody(innerBody, kEncodingBase64); break;
    case kEncodingQuotedPrintable:
      innerBody.append("\r\n");
      innerBody = codec::decode_quoted_printable_text(innerBody);
      break;
    default: break;
  }
  ConvertTrimmedCopy(innerBody, CharsetOf(innerHeader));

  std::string decodedHeader =
      context.decodeEmbeddedHeader ? context.decodeEmbeddedHeader(innerHeader, context.hideFileCode) : innerHeader;
  std::string rewritten;
  rewritten.reserve(decodedHeader.size() + innerBody.size() + 8);
  rewritten.append(decodedHeader).append("\r\n").append(innerBody).append(kEmptyLine);
  body = std::move(rewritten);
}

}  // namespace

int PartKindOf(std::string_view header) {
  if (pattern::RegMatch("/^Content-Type: text\\//kmi", header)) return kPartText;
  if (pattern::RegMatch("/^Content-Type: message\\/rfc822/kmi", header)) return kPartMessage;
  if (pattern::RegMatch("/^Content-Type:.*\\n?.*name=/kmi", header) ||
      pattern::RegMatch("/^Content-Disposition:.*\\n?.*filename[=\\*]/kmi", header))
    return kPartAttachment;
  return kPartOther;
}

int TransferEncodingOf(std::string_view header) {
  if (pattern::RegMatch("/^Content-Transfer-Encoding: base64/kmi", header)) return kEncodingBase64;
  if (pattern::RegMatch("/^Content-Transfer-Encoding: quoted-printable/kmi", header))
    return kEncodingQuotedPrintable;
  return kEncodingNone;
}

int CharsetOf(std::string_view header) {
  // ".+" wants something before "charset=" on its line: a parameter list or a fold's indentation.
  static constexpr struct {
    std::string_view pattern;
    int code;
  } kCharsets[] = {
      {"/.+charset=\\\"?iso-2022-jp\\\"?/kmi", kCharsetIso2022Jp},
      {"/.+charset=\\\"?utf-7\\\"?/kmi", kCharsetUtf7},
      {"/.+charset=\\\"?unicode-1-1-utf-7\\\"?/kmi", kCharsetUtf7},
      {"/.+charset=\\\"?utf-8\\\"?/kmi", kCharsetUtf8},
      {"/.+charset=\\\"?euc-jp\\\"?/kmi", kCharsetEucJp},
      {"/.+charset=\\\"?shift_jis\\\"?/kmi", kCharsetShiftJis},
      {"/.+charset=\\\"?shift-jis\\\"?/kmi", kCharsetShiftJis},
  };
  for (const auto& entry : kCharsets)
    if (pattern::RegMatch(entry.pattern, header)) return entry.code;
  return kCharsetNone;
}

bool DecodePart(std::string& part, const PartContext& context) {
  if (part.empty()) return false;
  std::string_view headView, bodyView;
  SplitAtEmptyLine(part, headView, bodyView);
  decoder::YieldToWindow();
  if (headView.empty()) return false;
  std::string header(headView);
  std::string body(bodyView);

  const int kind = PartKindOf(header);
  const int encoding = TransferEncodingOf(header);
  if (kind == kPartAttachment) RewriteAttachmentHeader(header);
  if (!body.empty()) {
    switch (kind) {
      case kPartText:
        DecodePartBody(body, encoding);
        ConvertTrimmedCopy(body, CharsetOf(header));
        body.append(kEmptyLine);
        break;
      case kPartMessage: DecodeEmbeddedMessage(body, context); break;
      case kPartAttachment:
        if (context.hideFileCode) body = "\r\n";
        break;
      default: break;
    }
  }
  part = std::move(header);
  part.append(body);
  return true;
}

}  // namespace mime
