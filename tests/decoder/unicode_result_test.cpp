// The Unicode result against the Shift_JIS result: the same text, character for character, except
// where the Shift_JIS result had to give a character up. Run on every mail of tests/data and on the
// generated mails the test fixture writes (PLUMEREAD_GENERATED_MAILS), and on a few made here.
#include "decoder/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/carrier_emoji.h"
#include "mime/sender_carrier.h"


namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string WithoutCrBeforeLf(std::string_view text) {
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf.push_back(text[i]);
  return lf;
}

// A text's code points, each with the byte it starts at (the edge writes well-formed UTF-8 only).
struct CodePointsOf {
  std::string utf8;
  std::u32string chars;
  std::vector<std::size_t> starts;

  explicit CodePointsOf(std::string text) : utf8(std::move(text)) {
    for (std::size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
      for (int k = 1; k < n && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
      chars.push_back(c);
      starts.push_back(i);
      i += static_cast<std::size_t>(n);
    }
    starts.push_back(utf8.size());
  }

  // The UTF-8 of up to `count` characters from character `from`.
  std::string Around(std::size_t from, std::size_t count) const {
    const std::size_t to = std::min(from + count, chars.size());
    return utf8.substr(starts[from], starts[to] - starts[from]);
  }
};

constexpr char32_t kGeta = 0x3013;
constexpr char32_t kReplacement = 0xFFFD;
// What the cp932 codes that stand in for characters cp932 lacks read as (fullwidth tilde for the wave
// dash, parallel to, fullwidth hyphen-minus, cent, pound, not, horizontal bar for the em dash, broken
// bar), and the geta mark.
constexpr char32_t kStandIns[] = {kGeta, 0xFF5E, 0x2225, 0xFF0D, 0xFFE0, 0xFFE1, 0xFFE2, 0x2015, 0xFFE4};

bool IsStandIn(char32_t c) { return std::find(std::begin(kStandIns), std::end(kStandIns), c) != std::end(kStandIns); }

// The UTF-8 of one code point.
std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    s += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    s += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
          static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return s;
}

// The carrier of a mail whose Unicode result shows carrier emoji, as the decoder reads its header.
codec::Carrier CarrierOf(const std::string& source) {
  mime::DecodeOptions unicode;
  unicode.resultCode = mime::ResultCode::Unicode;
  return mime::EmojiCarrierOfHeader(source, unicode);
}

// The Unicode result with the carrier's emoji written back as the private-use characters that cp932
// gives the carrier's Shift_JIS codes (U+E000 on from F040), which is what the Shift_JIS result holds.
std::string WithCarrierCodes(const std::string& utf8, codec::Carrier carrier) {
  if (carrier == codec::Carrier::None) return utf8;
  std::vector<std::pair<std::string, std::string>> sequences;  // longest first
  for (unsigned lead = 0xF0; lead <= 0xF9; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const codec::CarrierEmoji* emoji = codec::FindCarrierEmoji(carrier, static_cast<std::uint16_t>(lead << 8 | trail));
      if (emoji == nullptr) continue;
      std::string sequence;
      for (std::uint8_t k = 0; k < emoji->length; ++k) sequence += Utf8Of(emoji->points[k]);
      const unsigned index = (lead - 0xF0) * 188 + (trail < 0x80 ? trail - 0x40 : trail - 0x41);
      sequences.emplace_back(sequence, Utf8Of(0xE000 + index));
    }
  }
  std::stable_sort(sequences.begin(), sequences.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto match = std::find_if(sequences.begin(), sequences.end(),
                                    [&](const auto& s) { return utf8.compare(i, s.first.size(), s.first) == 0; });
    if (match != sequences.end()) {
      out += match->second;
      i += match->first.size();
    } else {
      out.push_back(utf8[i++]);
    }
  }
  return out;
}

// Where the Unicode result, taken to cp932 with the product's own mapping, parts from the Shift_JIS
// result, character by character (cp932's duplicate codes of one character count as that character),
// other than where the Shift_JIS result holds a stand-in (the geta mark or a best fit), or raw bytes
// that are no character (U+FFFD at the edge, which cp932 holds as the geta mark). The emoji of the
// sender's carrier count as its Shift_JIS codes. Empty when they agree.
std::string Disagreement(const std::string& sjisResult, const std::string& unicodeResult, codec::Carrier carrier) {
  const CodePointsOf expected(decoder::ShiftJisToUtf8(WithoutCrBeforeLf(decoder::ClipboardText(sjisResult))));
  const CodePointsOf back(decoder::ShiftJisToUtf8(decoder::Utf8ToShiftJis(
      WithCarrierCodes(decoder::ClipboardText(unicodeResult, decoder::ResultCode::Unicode), carrier))));
  const std::size_t n = std::min(expected.chars.size(), back.chars.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t e = expected.chars[i];
    const char32_t b = back.chars[i];
    if (e == b || IsStandIn(e) || (e == kReplacement && b == kGeta)) continue;
    const std::size_t from = i > 30 ? i - 30 : 0;
    return "at character " + std::to_string(i) + " of the Shift_JIS result: " + expected.Around(from, 60) +
           "\n  Unicode result there: " + back.Around(from, 60);
  }
  if (expected.chars.size() != back.chars.size()) return "the results end at different places";
  return {};
}

// Decodes a source both ways (as a file and as pasted text) and checks the two results agree.
void ExpectSameText(const std::string& name, const std::string& source) {
  for (const bool pasted : {false, true}) {
    decoder::DecodeOptions sjis;
    decoder::DecodeOptions unicode;
    unicode.resultCode = decoder::ResultCode::Unicode;
    const auto fileBytes = pasted ? std::nullopt : std::optional<std::string_view>(source);
    const auto s = decoder::DecodeSource(source, fileBytes, sjis);
    const auto u = decoder::DecodeSource(source, fileBytes, unicode);
    ASSERT_EQ(s.status, u.status) << name;
    if (s.status != decoder::DecodeStatus::Decoded) continue;
    EXPECT_EQ(Disagreement(s.text, u.text, CarrierOf(source)), "") << name << (pasted ? " (pasted)" : "");
    // The streamed form is the same text, as Copy Result gives it.
    std::string streamed;
    mime::StringSink sink(streamed);
    const auto status = pasted ? decoder::DecodePastedSourceTo(source, unicode, sink)
                               : decoder::DecodeFileSourceTo(source, unicode, sink);
    ASSERT_EQ(status, decoder::DecodeStatus::Decoded) << name;
    EXPECT_EQ(streamed, decoder::ClipboardText(u.text, decoder::ResultCode::Unicode)) << name;
  }
}

std::vector<fs::path> MailsIn(const fs::path& folder) {
  std::vector<fs::path> mails;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".eml" || ext == ".txt")) mails.push_back(entry.path());
  }
  std::sort(mails.begin(), mails.end());
  return mails;
}

TEST(UnicodeResultTest, AgreesWithTheShiftJisResultOnEveryFixture) {
  const auto mails = MailsIn(PLUMEREAD_TEST_DATA);
  ASSERT_GT(mails.size(), 10u);
  for (const auto& path : mails) ExpectSameText(path.filename().string(), ReadFile(path));
}

TEST(UnicodeResultTest, AgreesWithTheShiftJisResultOnGeneratedMails) {
  const char* folder = std::getenv("PLUMEREAD_GENERATED_MAILS");
  if (folder == nullptr) GTEST_SKIP() << "PLUMEREAD_GENERATED_MAILS is not set (ctest sets it)";
  const auto mails = MailsIn(folder);
  ASSERT_GE(mails.size(), 2000u) << folder;
  for (const auto& path : mails) ExpectSameText(path.filename().string(), ReadFile(path));
}

// What the Unicode result shows that the Shift_JIS result cannot, in headers and bodies of every
// code; in every case the Shift_JIS result holds the geta mark, a best fit or nothing there.
TEST(UnicodeResultTest, KeepsWhatShiftJisGivesUp) {
  struct Case {
    const char* what;
    std::string source;
    std::string shown;  // a line the Unicode result must hold
  };
  const std::string utf8Body = "\xEF\xBB\xBF\xF0\x9F\x98\x80 \xED\x95\x9C\xEA\xB8\x80 caf\xC3\xA9 \xE2\x80\x94 a\xE2\x80\x8D" "b";
  const Case cases[] = {
      {"UTF-8 body: emoji, Hangul, an accent, em dash, a zero-width joiner; the leading byte-order mark goes",
       "Subject: x\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + utf8Body + "\r\n",
       "\xF0\x9F\x98\x80 \xED\x95\x9C\xEA\xB8\x80 caf\xC3\xA9 \xE2\x80\x94 a\xE2\x80\x8D" "b\n"},
      {"UTF-8 B word with an emoji",
       "Subject: =?UTF-8?B?8J+YgCDtlZzquIA=?=\r\n\r\nbody\r\n",
       "Subject: \xF0\x9F\x98\x80 \xED\x95\x9C\xEA\xB8\x80\n"},
      {"EUC-JP JIS X 0212 kanji",
       "Subject: x\r\nContent-Type: text/plain; charset=EUC-JP\r\n\r\n\xB4\xC1\x8F\xB0\xA1 end\r\n",
       "\xE6\xBC\xA2\xE4\xB8\x82 end\n"},
      {"ISO-2022-JP ESC $ ( D",
       "Subject: x\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1b$B4A\x1b$(D0!\x1b(B end\r\n",
       "\xE6\xBC\xA2\xE4\xB8\x82 end\n"},
      {"UTF-7 body with Hangul",
       "Subject: x\r\nContent-Type: text/plain; charset=UTF-7\r\n\r\n+1VzAAA- end\r\n",
       "\xED\x95\x9C\xEC\x80\x80 end\n"},
      {"base64 UTF-8 attachment name in a kept header",
       "Subject: x\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
       "--b\r\nContent-Type: application/pdf; name=\"=?UTF-8?B?7ZWc6riALnBkZg==?=\"\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n--b--\r\n",
       "name=\"\xED\x95\x9C\xEA\xB8\x80.pdf\""},
  };
  for (const Case& c : cases) {
    decoder::DecodeOptions unicode;
    unicode.resultCode = decoder::ResultCode::Unicode;
    const auto u = decoder::DecodeSource(c.source, std::string_view(c.source), unicode);
    ASSERT_EQ(u.status, decoder::DecodeStatus::Decoded) << c.what;
    const std::string copied = decoder::ClipboardText(u.text, decoder::ResultCode::Unicode);
    EXPECT_NE(copied.find(c.shown), std::string::npos) << c.what << "\n" << copied;
    EXPECT_EQ(u.text.find('\r'), std::string::npos) << c.what;
    EXPECT_EQ(u.text.find("\xEF\xBB\xBF"), std::string::npos) << c.what;
    ExpectSameText(c.what, c.source);
  }
}

// Raw bytes that are no character of their code become U+FFFD in the Unicode result.
TEST(UnicodeResultTest, BytesThatAreNoCharacterBecomeTheReplacementCharacter) {
  const std::string source = "Subject: x\r\n\r\nab\x80\xA0" "cd\r\n";
  decoder::DecodeOptions unicode;
  unicode.resultCode = decoder::ResultCode::Unicode;
  const auto u = decoder::DecodeSource(source, std::string_view(source), unicode);
  ASSERT_EQ(u.status, decoder::DecodeStatus::Decoded);
  EXPECT_NE(u.text.find("ab\xEF\xBF\xBD"), std::string::npos) << u.text;
  ExpectSameText("raw bytes", source);
}

}  // namespace
