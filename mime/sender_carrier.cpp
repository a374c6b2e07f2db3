// Which Japanese phone carrier a message comes from.
#include "mime/sender_carrier.h"

#include <optional>
#include <string>

#include "charset/utf8_converter.h"
#include "text/text_operations.h"

namespace mime {

namespace {

// Finds the phone carrier from the sender's address and decides from it where carrier codes are
// turned into emoji. A header text is first split into entries; the field's value is then cut down
// to a domain, which is matched against fixed names. The resulting carrier is handed back to the
// caller, who passes it to the two functions at the end, one for header lines and one for bodies.
// No state is kept between calls.
bool IsDomainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// The domain is `name` or ends in "." + `name`.
bool IsOrUnder(std::string_view domain, std::string_view name) {
  // The size test comes first so that the index of the byte before the suffix cannot wrap. That
  // byte must be a dot: "a.ezweb.ne.jp" matches, "myezweb.ne.jp" does not.
  return domain == name || (domain.size() > name.size() && domain.ends_with(name) && domain[domain.size() - name.size() - 1] == '.');
}

// The value of a field named `field` (with its colon, any letter case), or nullopt.
std::optional<std::string_view> FieldValue(const std::vector<HeaderEntry>& entries, std::string_view field) {
  // The first entry that matches decides; later ones of the same name are not looked at.
  for (const HeaderEntry& entry : entries)
    if (text::StartsWithNoCase(entry.Text(), field)) return entry.Text().substr(field.size());
  return std::nullopt;
}

}  // namespace

codec::Carrier CarrierOfDomain(std::string_view domainAnyCase) {
  std::string domain(domainAnyCase);
  for (char& c : domain)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Compared whole, so a subdomain such as "x.docomo.ne.jp" gives None.
  if (domain == "docomo.ne.jp") return codec::Carrier::Docomo;
  if (IsOrUnder(domain, "ezweb.ne.jp") || domain == "au.com") return codec::Carrier::Au;
  // ".vodafone.ne.jp" is 15 bytes long, so something must stand before its dot; the bare
  // "vodafone.ne.jp" does not match.
  if (IsOrUnder(domain, "softbank.ne.jp") || domain == "i.softbank.jp" || domain == "disney.ne.jp" ||
      (domain.ends_with(".vodafone.ne.jp") && domain.size() > 15))
    return codec::Carrier::SoftBank;
  return codec::Carrier::None;
}

std::string_view AddressDomain(std::string_view value) {
  // The address in angle brackets when there is one, else the first word with an "@".
  const std::size_t open = value.rfind('<');
  std::string_view address = value;
  if (open != std::string_view::npos) {
    const std::size_t close = value.find('>', open);
    // Without a closing bracket, everything after "<" is taken.
    address = value.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  }
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos) return {};
  // Stops at the first byte outside the domain set, so "a@b (Name)" gives "b". An "@" with nothing
  // usable after it gives an empty view.
  std::size_t end = at + 1;
  while (end < address.size() && IsDomainChar(address[end])) ++end;
  return address.substr(at + 1, end - at - 1);
}

codec::Carrier EmojiCarrierOf(const std::vector<HeaderEntry>& entries, const DecodeOptions& options) {
  if (options.resultCode != ResultCode::Unicode) return codec::Carrier::None;
  std::string_view domain;
  if (const auto from = FieldValue(entries, "from:")) domain = AddressDomain(*from);
  // Also reached when From: is present but yields no domain. If both fail, the empty domain
  // matches no name and gives None.
  if (domain.empty())
    if (const auto returnPath = FieldValue(entries, "return-path:")) domain = AddressDomain(*returnPath);
  return CarrierOfDomain(domain);
}

codec::Carrier EmojiCarrierOfHeader(std::string_view header, const DecodeOptions& options) {
  if (options.resultCode != ResultCode::Unicode) return codec::Carrier::None;
  BoundaryList boundaries;
  // Only the text before the first zero byte is read.
  const HeaderBlock block = ReadHeaderBlock(text::SourceText{header.substr(0, header.find('\0'))}, boundaries);
  return EmojiCarrierOf(block.entries, options);
}

namespace {

// Whether a header line holds UTF-8 or UTF-7: an encoded word so labelled, or raw UTF-8.
bool HoldsUnicodeText(std::string_view line) {
  if (text::ContainsNoCase(line, "?utf-8?") || text::ContainsNoCase(line, "?utf-7?") ||
      text::ContainsNoCase(line, "?unicode-1-1-utf-7?"))
    return true;
  // Plain ASCII is valid UTF-8 too, so at least one high byte is required before validity counts
  // as a sign of raw UTF-8.
  bool high = false;
  for (const char c : line) high = high || static_cast<unsigned char>(c) >= 0x80;
  if (!high) return false;
  charset::Utf8Validator validator;
  validator.Feed(reinterpret_cast<const unsigned char*>(line.data()), line.size());
  validator.Finish();
  return validator.Valid();
}

}  // namespace

void ShowCarrierEmojiInHeaderLine(std::string_view source, std::string& decoded, codec::Carrier carrier) {
  if (carrier == codec::Carrier::None) return;
  // The check needs the undecoded line, since the charset labels stand in its encoded words.
  if (carrier != codec::Carrier::Docomo && HoldsUnicodeText(source)) return;
  (void)codec::ReplaceCarrierEmoji(decoded, carrier);
}

bool BodyShowsCarrierEmoji(CharsetCode readAs, codec::Carrier carrier) {
  if (carrier == codec::Carrier::None) return false;
  return carrier == codec::Carrier::Docomo || (readAs != CharsetCode::Utf8 && readAs != CharsetCode::Utf7);
}

}  // namespace mime
