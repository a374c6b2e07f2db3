// Deterministic test texts and mails for the benchmarks: Japanese lines in every code the decoder
// reads, their transfer encodings, encoded header words and whole mails built from them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// Japanese lines (JIS X 0208 characters and some ASCII) with CR LF, about `bytes` bytes of Shift_JIS.
std::string SjisText(std::size_t bytes);

// The same text in other codes. ISO-2022-JP switches back to ASCII before every line break.
std::string SjisToEuc(std::string_view sjis);
std::string SjisToJis(std::string_view sjis);
std::string SjisToUtf8(std::string_view sjis);

// Transfer encodings, in lines of at most 76 characters with CR LF.
std::string Base64Lines(std::string_view bytes);
std::string QuotedPrintableLines(std::string_view bytes);

// One RFC 2047 B word holding an ISO-2022-JP text given in Shift_JIS.
std::string Iso2022JpWord(std::string_view sjis);

// A Subject field of `words` encoded words, one per folded line.
std::string FoldedSubject(std::size_t words);

// Whole mails of about `bytes` bytes.
std::string SinglePartBase64Utf8Mail(std::size_t bytes);
std::string SinglePartIso2022JpMail(std::size_t bytes);
// Multipart: an ISO-2022-JP text part, a base64 UTF-8 text part and two base64 attachments, each a
// quarter of `bytes`.
std::string MultipartMail(std::size_t bytes);
// Multipart of `parts` small text parts cycling ISO-2022-JP, base64 UTF-8, quoted-printable
// Shift_JIS and 8bit EUC-JP.
std::string ManyPartsMail(std::size_t parts);

}  // namespace bench
