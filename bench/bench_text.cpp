// Deterministic test texts and mails for the benchmarks (see bench_text.h).
#include "bench/bench_text.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#include "charset/unicode_conversion.h"

namespace bench {

namespace {

// Sentences the filler text is made of (UTF-8 here, converted once to Shift_JIS).
constexpr std::array<std::string_view, 12> kSentences = {
    "会議室の予約を確認しました。", "新しい計画の見積書を送ります。", "東京の支店から連絡がありました。",
    "開発部は仕様を検討しています (ver 2.1)。", "山田さん、資料をありがとうございます。",
    "来月の予定を共有します。", "試験結果をまとめました。", "お客様の要望を記録しました。",
    "文字コードの変換は正しく動いています。", "次回の打合せは 10:30 からです。",
    "サーバーの設定を変更しました。", "念のため、メールでもお知らせします。"};

// A small deterministic generator (xorshift), so that every run builds the same texts.
class Sequence {
 public:
  // The seed must not be zero, as zero would only yield zero again; from any other state these
  // steps never reach it. Each new Sequence starts at the same seed, so two of them give the same
  // numbers.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  std::uint32_t state_ = 2463534242u;
};

// The gap between the two ranges, A0 to DF, holds the half-width katakana, which are single bytes.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// JIS X 0208 row and cell bytes (21..7E) of a Shift_JIS double-byte character.
void SjisToJisPair(unsigned char s1, unsigned char s2, unsigned char& j1, unsigned char& j2) {
  // Each first byte covers two rows, and a second byte of 9F or more means the later one. For 88
  // 9F the row starts as 7 * 2 + 21 hex = 2F, becomes 30, and the cell is 21. First bytes up to EF
  // keep the row within 7E.
  unsigned row = (s1 >= 0xE0 ? s1 - 0xC1u : s1 - 0x81u) * 2u + 0x21u;
  unsigned cell = s2;
  if (cell >= 0x9F) {
    ++row;
    cell = cell - 0x9Fu + 0x21u;
  } else {
    // 7F is not used as a second byte, so those from 80 on move down one to close the gap: 7E
    // gives cell 5F and 80 gives 60.
    if (cell >= 0x80) --cell;
    cell = cell - 0x40u + 0x21u;
  }
  j1 = static_cast<unsigned char>(row);
  j2 = static_cast<unsigned char>(cell);
}

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as an addition because size() - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16 |
                                                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                                       static_cast<unsigned char>(bytes[i + 2]));
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  // One or two bytes are left over; the missing ones count as zero bits and show as '='. The
  // single byte 41 hex gives the indexes 16 and 16, so "QQ==".
  if (i < bytes.size()) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16);
    if (i + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// `contentLines` must end with CR LF, since the line break added after it makes the empty line
// that closes the header.
std::string Header(std::string_view contentLines) {
  std::string h =
      "Return-Path: <sender@example.jp>\r\n"
      "From: " + Iso2022JpWord(*unicode::Utf8ToCp932("性能試験の送り主", charset::Unmappable::Substitute)) + " <sender@example.jp>\r\n"
      "To: recipient@example.com\r\n"
      "Subject: " + Iso2022JpWord(*unicode::Utf8ToCp932("性能試験のメール", charset::Unmappable::Substitute)) + "\r\n"
      "Date: Mon, 1 Jan 2024 09:00:00 +0900\r\n"
      "MIME-Version: 1.0\r\n";
  h.append(contentLines);
  h.append("\r\n");
  return h;
}

// Every call starts the same sequence, so equal lengths give equal bytes and a shorter result is
// the beginning of a longer one.
std::string RandomBytes(std::size_t n) {
  Sequence seq;
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(seq.Next() >> 24);
  return out;
}

// The "=_" cannot occur in a quoted-printable body, where '=' comes before hex digits or a line
// break, and Base64 has neither '-' nor '_'.
constexpr std::string_view kBoundary = "----=_Part_Bench_0123456789";

}  // namespace

std::string SjisText(std::size_t bytes) {
  // Converted on the first call and then shared. If a conversion throws, the array stays
  // uninitialised and the next call tries again.
  static const std::array<std::string, kSentences.size()> sjis = [] {
    std::array<std::string, kSentences.size()> out;
    for (std::size_t i = 0; i < kSentences.size(); ++i) {
      auto converted = unicode::Utf8ToCp932(kSentences[i], charset::Unmappable::Substitute);
      if (!converted) throw std::runtime_error("benchmark text does not convert");
      out[i] = *converted;
    }
    return out;
  }();
  Sequence seq;
  std::string text;
  text.reserve(bytes + 256);
  // Lines are added whole, so the text ends with CR LF and may run somewhat past `bytes`, which
  // the extra reserve allows for; zero gives an empty text.
  while (text.size() < bytes) {
    const std::uint32_t n = 1 + seq.Next() % 3;
    for (std::uint32_t k = 0; k < n; ++k) text += sjis[seq.Next() % sjis.size()];
    text += "\r\n";
  }
  return text;
}

// Bytes outside a pair are copied unchanged, which is right for ASCII; half-width katakana would
// need a prefix byte in EUC-JP, so the input should hold none.
std::string SjisToEuc(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (IsLead(b) && i + 1 < sjis.size()) {
      unsigned char j1 = 0, j2 = 0;
      // The increment takes the second byte here, so it is never examined as a character of its
      // own. The result 30 21 for 88 9F becomes B0 A1 in EUC.
      SjisToJisPair(b, static_cast<unsigned char>(sjis[++i]), j1, j2);
      out += static_cast<char>(j1 | 0x80);
      out += static_cast<char>(j2 | 0x80);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string SjisToJis(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 4);
  // Tracks which set the output is in, so that an escape is written only on a change. CR and LF
  // are single bytes, so every line break is written in ASCII.
  bool kanji = false;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (IsLead(b) && i + 1 < sjis.size()) {
      if (!kanji) out += "\x1b$B";
      kanji = true;
      unsigned char j1 = 0, j2 = 0;
      SjisToJisPair(b, static_cast<unsigned char>(sjis[++i]), j1, j2);
      out += static_cast<char>(j1);
      out += static_cast<char>(j2);
    } else {
      if (kanji) out += "\x1b(B";
      kanji = false;
      out += static_cast<char>(b);
    }
  }
  // A text that ends in a double-byte character must still return to ASCII, or whatever is
  // appended next would be read as kanji.
  if (kanji) out += "\x1b(B";
  return out;
}

std::string SjisToUtf8(std::string_view sjis) { return unicode::Cp932ToUtf8(sjis, unicode::KeptCharacters::Raw); }

std::string Base64Lines(std::string_view bytes) {
  const std::string flat = Base64(bytes);
  std::string out;
  // Two bytes of line break for every 76 characters is one in 38; the last 2 cover a short final
  // line.
  out.reserve(flat.size() + flat.size() / 38 + 2);
  for (std::size_t i = 0; i < flat.size(); i += 76) out.append(flat, i, 76).append("\r\n");
  return out;
}

std::string QuotedPrintableLines(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t lineLength = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Only a CR LF pair is a line break here; a CR or LF on its own is encoded as =0D or =0A.
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "\r\n";
      ++i;
      lineLength = 0;
      continue;
    }
    char token[3];
    std::size_t length = 1;
    if ((b >= 33 && b <= 126 && b != '=') || b == ' ') {
      token[0] = static_cast<char>(b);
    } else {
      token[0] = '=';
      token[1] = kHex[b >> 4];
      token[2] = kHex[b & 15];
      length = 3;
    }
    // The limit of 75 leaves room for the '=' of a soft break within 76 columns. The check comes
    // before the append, so an encoded byte is never split: at column 73 a three-character token
    // moves to the next line.
    if (lineLength + length > 75) {
      out += "=\r\n";
      lineLength = 0;
    }
    out.append(token, length);
    lineLength += length;
  }
  return out;
}

// SjisToJis starts and ends in ASCII, so each word can be decoded by itself.
std::string Iso2022JpWord(std::string_view sjis) { return "=?ISO-2022-JP?B?" + Base64(SjisToJis(sjis)) + "?="; }

std::string FoldedSubject(std::size_t words) {
  const std::string text = *unicode::Utf8ToCp932("見出し語の件名", charset::Unmappable::Substitute);
  std::string subject = "Subject:";
  for (std::size_t i = 0; i < words; ++i) {
    // The space after the line break marks a continuation line; without it the next word would be
    // read as a new header line.
    subject += i == 0 ? " " : "\r\n ";
    subject += Iso2022JpWord(text + std::to_string(i));
  }
  return subject + "\r\n";
}

// 57 bytes become 76 Base64 characters and CR LF, 78 in all, hence the ratio. It is applied to the
// Shift_JIS length, so the growth of Japanese text in UTF-8 comes on top and `bytes` is only a
// guide to the size.
std::string SinglePartBase64Utf8Mail(std::size_t bytes) {
  return Header("Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n") +
         Base64Lines(SjisToUtf8(SjisText(bytes * 57 / 78)));
}

std::string SinglePartIso2022JpMail(std::size_t bytes) {
  // The fifth held back makes room for the escape sequences, whose share depends on how often the
  // text changes between ASCII and kanji.
  return Header("Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\nContent-Transfer-Encoding: 7bit\r\n") +
         SjisToJis(SjisText(bytes * 4 / 5));
}

std::string MultipartMail(std::size_t bytes) {
  const std::string delimiter = "--" + std::string(kBoundary) + "\r\n";
  // One share for each of the two texts and two attachments; the part headers are not counted in
  // it.
  const std::size_t quarter = bytes / 4;
  std::string mail = Header("Content-Type: multipart/mixed;\r\n boundary=\"" + std::string(kBoundary) + "\"\r\n");
  mail += delimiter + "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
  // The CR LF added after a body belongs to the delimiter that follows, which has to start on a
  // new line.
  mail += SjisToJis(SjisText(quarter * 4 / 5)) + "\r\n";
  mail += delimiter + "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  mail += Base64Lines(SjisToUtf8(SjisText(quarter * 57 / 78))) + "\r\n";
  // The first attachment carries its name as an encoded word within quotes, the second in the
  // percent-encoded filename* form, so that both ways of naming a file are read.
  const std::string name = Iso2022JpWord(*unicode::Utf8ToCp932("添付資料.xls", charset::Unmappable::Substitute));
  mail += delimiter + "Content-Type: application/vnd.ms-excel;\r\n name=\"" + name +
          "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n filename=\"" + name +
          "\"\r\n\r\n";
  mail += Base64Lines(RandomBytes(quarter * 57 / 78)) + "\r\n";
  mail += delimiter +
          "Content-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
          "Content-Disposition: attachment;\r\n filename*=UTF-8''%E6%B7%BB%E4%BB%98.pdf\r\n\r\n";
  mail += Base64Lines(RandomBytes(quarter * 57 / 78)) + "\r\n";
  return mail + "--" + std::string(kBoundary) + "--\r\n";
}

std::string ManyPartsMail(std::size_t parts) {
  const std::string delimiter = "--" + std::string(kBoundary) + "\r\n";
  std::string mail = Header("Content-Type: multipart/mixed;\r\n boundary=\"" + std::string(kBoundary) + "\"\r\n");
  // The bodies are built once, before the loop, and hold the same text in four encodings; the
  // parts then cycle through them, so 6 parts give the first two kinds twice and the others once.
  const std::string text = SjisText(300);
  const std::string jis = SjisToJis(text), utf8b64 = Base64Lines(SjisToUtf8(text)),
                    qp = QuotedPrintableLines(text), euc = SjisToEuc(text);
  for (std::size_t i = 0; i < parts; ++i) {
    mail += delimiter;
    switch (i % 4) {
      case 0:
        mail += "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + jis;
        break;
      case 1:
        mail += "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + utf8b64;
        break;
      case 2:
        mail += "Content-Type: text/plain; charset=\"Shift_JIS\"\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + qp;
        break;
      default:
        mail += "Content-Type: text/plain; charset=\"EUC-JP\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + euc;
        break;
    }
    mail += "\r\n";
  }
  // The two hyphens after the boundary mark the end of the multipart; with zero parts this line
  // directly follows the header.
  return mail + "--" + std::string(kBoundary) + "--\r\n";
}

}  // namespace bench
