// Which Japanese phone carrier a message comes from, by the domain of its sender's address: the one
// whose emoji codes its Shift_JIS text uses.
#pragma once
#include <string_view>
#include <vector>

#include "codec/carrier_emoji.h"
#include "mime/charset.h"
#include "mime/decode_options.h"
#include "mime/header_block.h"

namespace mime {

// The carrier of an address domain (any letter case): docomo.ne.jp; ezweb.ne.jp and its subdomains,
// au.com; softbank.ne.jp and its subdomains, i.softbank.jp, disney.ne.jp, subdomains of vodafone.ne.jp.
codec::Carrier CarrierOfDomain(std::string_view domain);

// The domain of the address in a From: or Return-Path: value ("Name <a@b>", "a@b (Name)", "<a@b>"), or
// empty when it holds none.
std::string_view AddressDomain(std::string_view value);

// The carrier of a message by its header: the From: address's domain, or the Return-Path: one's when
// From: holds no address. Carrier::None for a Shift_JIS result, which keeps the carriers' codes.
codec::Carrier EmojiCarrierOf(const std::vector<HeaderEntry>& entries, const DecodeOptions& options);
// The same for a header text (an embedded message's).
codec::Carrier EmojiCarrierOfHeader(std::string_view header, const DecodeOptions& options);

// Where the carrier's codes become emoji: its Shift_JIS text. A header line decoded from UTF-8 or
// UTF-7 (words or raw text) shows them only for docomo, whose private-use emoji are the code points
// that code page 932 gives its Shift_JIS codes; other carriers' private-use code points differ.
void ShowCarrierEmojiInHeaderLine(std::string_view source, std::string& decoded, codec::Carrier carrier);
// The same for a body read as `readAs`.
bool BodyShowsCarrierEmoji(CharsetCode readAs, codec::Carrier carrier);

}  // namespace mime
