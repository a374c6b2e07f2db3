// Tests of the Shift_JIS text helpers, the line walker and the replace operations, including a
// randomised comparison of the one-pass ReplaceAll with the rescan-from-the-start loop it stands for.
#include "text/text_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "charset/sjis_char.h"
#include "text/line_reader.h"

namespace {

using namespace std::string_literals;

const std::string kHyo = "\x95\x5C";  // 表: trail byte is a backslash
const std::string kSo = "\x83\x5C";   // ソ
const std::string kA = "\x83\x41";    // ア: trail byte is "A"
const std::string kXa = "\x83\x40";   // ァ: trail byte is "@"

// ---------------------------------------------------------------------------------------------
// Searching

struct FindCase {
  const char* name;
  std::string haystack;
  std::string needle;
  std::size_t from;
  std::size_t expected;
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FindsOnlyAtCharacterStarts) {
  const FindCase& c = GetParam();
  EXPECT_EQ(text::Find(c.haystack, c.needle, c.from), c.expected);
}

constexpr auto npos = std::string::npos;

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTest,
    ::testing::Values(
        FindCase{"Plain", "abcabc", "bc", 0, 1}, FindCase{"FromLaterPosition", "abcabc", "bc", 2, 4},
        FindCase{"EmptyNeedleNeverFound", "abc", "", 0, npos},
        FindCase{"NeedleLongerThanText", "ab", "abc", 0, npos},
        FindCase{"FromPastTheEnd", "abc", "a", 7, npos},
        FindCase{"BackslashTrailOfHyoSkipped", kHyo + kSo + "\\", "\\", 0, 4},
        FindCase{"OnlyTrailBackslashes", kHyo + kSo, "\\", 0, npos},
        FindCase{"TrailAOfKatakanaA", kA + "xA", "A", 0, 3},
        FindCase{"TrailAtOfSmallA", kXa + "@", "@", 0, 2},
        FindCase{"DoubleByteNeedle", "x" + kHyo + kHyo, kHyo, 0, 1},
        // 81 81 is one character, so "81 40" at position 1 straddles two characters.
        FindCase{"NeedleAcrossCharacters", "\x81\x81\x40"s, "\x81\x40", 0, npos},
        // A lead byte before LF stands alone, so the LF is found.
        FindCase{"LeadByteBeforeLineFeed", "\x82\nx"s, "\n", 0, 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ContainsTest, UsesCharacterStarts) {
  EXPECT_TRUE(text::Contains("Content-Type", "Type"));
  EXPECT_FALSE(text::Contains(kHyo, "\\"));
  EXPECT_FALSE(text::Contains("abc", ""));
  EXPECT_TRUE(text::StartsWith("Subject: x", "Subject:"));
  EXPECT_FALSE(text::StartsWith("Sub", "Subject"));
  EXPECT_TRUE(text::StartsWith("abc", ""));
}

// ---------------------------------------------------------------------------------------------
// Case mapping and trimming

TEST(CaseTest, MapsSingleByteAsciiLettersOnly) {
  const std::string s = "Abc-" + kA + "z" + kSo + "\xB1";  // \xB1: half-width katakana
  EXPECT_EQ(text::ToUpper(s), "ABC-" + kA + "Z" + kSo + "\xB1");
  // 83 61 is one character whose trail byte is "a": it must not become 83 41 (ア).
  EXPECT_EQ(text::ToUpper("\x83\x61q"), "\x83\x61Q");
  EXPECT_EQ(text::ToUpper("\x83\x41q"), "\x83\x41Q");
  // A lead byte before a space stands alone; the letter after it is mapped.
  EXPECT_EQ(text::ToUpper("\x82 a"), "\x82 A");
}

TEST(TrimTest, RemovesBytesUpToSpaceAtEachEnd) {
  const std::string s = "\x01\t\r\n x y \x1F\0 "s;
  EXPECT_EQ(text::TrimLeft(s), "x y \x1F\0 "s);
  EXPECT_EQ(text::TrimRight(s), "\x01\t\r\n x y"s);
  EXPECT_EQ(text::Trim(s), "x y");
  EXPECT_EQ(text::Trim(" \x7F\x81\x40 "), "\x7F\x81\x40");  // DEL and double-byte space stay
  EXPECT_EQ(text::Trim(" \r\n"), "");
  EXPECT_EQ(text::Trim(""), "");
}

// ---------------------------------------------------------------------------------------------
// Line lists

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class LineReaderTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineReaderTest, Splits) {
  std::vector<std::string> lines;
  text::LineReader reader(GetParam().text);
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoBreak", "abc", {"abc"}},
                      SplitCase{"EndsWithBreak", "a\r\n", {"a", ""}},
                      SplitCase{"AllThreeBreaks", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"EmptyLines", "\r\n\r\n", {"", "", ""}},
                      SplitCase{"EndsAtNul", "a\r\nb\0c\r\nd"s, {"a", "b"}},
                      SplitCase{"LeadByteBeforeBreak", "\x82\r\nx"s, {"\x82", "x"}},
                      SplitCase{"KanjiKept", kHyo + "\r\n" + kSo, {kHyo, kSo}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A closed text reads as the text followed by CR LF, without the copy; positions and ranges of lines
// cover it exactly, and writing lines with CR LF gives each line followed by CR LF.
TEST(LineCursorTest, ClosedTextReadsAsTextAndCrLf) {
  std::mt19937 random(8);
  const std::string alphabet = "ab\r\n\x82";
  for (int n = 0; n < 3000; ++n) {
    std::string s(random() % 9, 'a');
    for (char& ch : s) ch = alphabet[random() % alphabet.size()];
    for (const bool closed : {false, true}) {
      const std::string whole = closed ? s + "\r\n" : s;
      std::vector<std::string> expected;
      text::LineReader reader(whole);
      std::string_view view;
      while (reader.Next(view)) expected.emplace_back(view);

      const text::SourceText source{s, closed};
      std::vector<std::string> lines;
      std::vector<std::size_t> starts;
      text::LineCursor cursor(source);
      text::Line line;
      std::size_t next = 0;
      while (cursor.Next(line)) {
        EXPECT_EQ(line.start, next);
        next = line.next;
        lines.emplace_back(line.text);
        starts.push_back(line.start);
      }
      ASSERT_EQ(lines, expected) << testing::PrintToString(s) << closed;
      EXPECT_EQ(cursor.Position(), text::EndOfLines(source));

      std::string joined;
      for (const auto& l : expected) joined += l + "\r\n";
      std::string written;
      text::WriteLinesWithCrLf(source, 0, text::EndOfLines(source), [&](std::string_view piece) { written += piece; });
      EXPECT_EQ(written, joined);
      std::string trimmed;
      const bool any = text::WriteLinesWithCrLfTrimmed(source, 0, text::EndOfLines(source),
                                                       [&](std::string_view piece) { trimmed += piece; });
      EXPECT_EQ(trimmed, text::TrimRight(joined));
      EXPECT_EQ(any, !text::TrimRight(joined).empty());
      // A range of lines from any line start reads the lines from there on.
      if (!starts.empty()) {
        const std::size_t k = random() % starts.size();
        std::string rest;
        text::WriteLinesWithCrLf(source, starts[k], text::EndOfLines(source), [&](std::string_view piece) { rest += piece; });
        std::string expectedRest;
        for (std::size_t i = k; i < expected.size(); ++i) expectedRest += expected[i] + "\r\n";
        EXPECT_EQ(rest, expectedRest);
      }
    }
  }
}

TEST(NormaliseLineBreaksTest, EveryBreakBecomesCrLf) {
  EXPECT_EQ(text::NormaliseLineBreaks("a\rb\nc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
  EXPECT_EQ(text::NormaliseLineBreaks("\r\r\n\n"), "\r\n\r\n\r\n");
  EXPECT_EQ(text::NormaliseLineBreaks("\x82\n" + kHyo + "\r"), "\x82\r\n" + kHyo + "\r\n");
  EXPECT_EQ(text::NormaliseLineBreaks("no break"), "no break");
}

// ---------------------------------------------------------------------------------------------
// Replace operations

TEST(ReplaceFirstTest, ReplacesOnlyTheFirstOccurrence) {
  std::string s = "a-b-c";
  EXPECT_TRUE(text::ReplaceFirst(s, "-", "+="));
  EXPECT_EQ(s, "a+=b-c");
  EXPECT_FALSE(text::ReplaceFirst(s, "x", "y"));
  EXPECT_EQ(s, "a+=b-c");
}

TEST(ReplaceFirstTest, SkipsTrailBytes) {
  std::string s = kHyo + "\\";
  EXPECT_TRUE(text::ReplaceFirst(s, "\\", "/"));
  EXPECT_EQ(s, kHyo + "/");
}

TEST(ReplaceTest, EmptySearchTextChangesNothing) {
  for (auto op : {text::ReplaceFirst, text::ReplaceAll, text::ReplaceFirstNoCase, text::ReplaceAllNoCase}) {
    std::string s = "abc";
    EXPECT_FALSE(op(s, "", "x"));
    EXPECT_EQ(s, "abc");
  }
}

TEST(ReplaceAllTest, ReplacementHoldingTheSearchTextIsRefused) {
  std::string s = "banana";
  EXPECT_FALSE(text::ReplaceAll(s, "a", "ab"));
  EXPECT_EQ(s, "banana");
}

TEST(ReplaceAllTest, ReplacesEveryTab) {
  std::string s = "\tSubject:\tx\t\ty\t";
  EXPECT_TRUE(text::ReplaceAll(s, "\t", " "));
  EXPECT_EQ(s, " Subject: x  y ");
}

TEST(ReplaceAllTest, RescanCollapsesRunsOfEmptyLines) {
  std::string s = "a\r\n\r\n\r\n\r\n\r\nb\r\n\r\nc\r\n";
  EXPECT_TRUE(text::ReplaceAll(s, "\r\n\r\n", "\r\n"));
  EXPECT_EQ(s, "a\r\nb\r\nc\r\n");
}

TEST(ReplaceAllTest, CollapsesALongRun) {
  std::string s = "x";
  for (int i = 0; i < 200000; ++i) s += "\r\n";
  s += "y";
  EXPECT_TRUE(text::ReplaceAll(s, "\r\n\r\n", "\r\n"));
  EXPECT_EQ(s, "x\r\ny");
}

TEST(ReplaceAllTest, ReturnsFalseWithoutAnOccurrence) {
  std::string s = kHyo + kSo;
  EXPECT_FALSE(text::ReplaceAll(s, "\\", "/"));
  EXPECT_EQ(s, kHyo + kSo);
}

TEST(ReplaceAllTest, LongerReplacementJoinsWithWhatFollows) {
  // The replacement ends with "?", which starts the next occurrence.
  std::string s = "=?UTF-8?UTF-8?=";
  EXPECT_TRUE(text::ReplaceAll(s, "?UTF-8?", "?ISO-2022-JP?"));
  EXPECT_EQ(s, "=?ISO-2022-JP?ISO-2022-JP?=");
}

TEST(ReplaceNoCaseTest, FoldsAsciiLettersOfTextAndSearch) {
  std::string s = "=?utf-8?B?x?= =?Utf-8?b?y?=";
  EXPECT_TRUE(text::ReplaceAllNoCase(s, "?UTF-8?", "?ISO-2022-JP?"));
  EXPECT_EQ(s, "=?ISO-2022-JP?B?x?= =?ISO-2022-JP?b?y?=");

  std::string first = "aXbxc";
  EXPECT_TRUE(text::ReplaceFirstNoCase(first, "x", "-"));
  EXPECT_EQ(first, "a-bxc");
}

TEST(ReplaceNoCaseTest, TrailBytesAreNotFolded) {
  // 83 61 upper-cased stays 83 61, so ア (83 41) is not found in it.
  std::string s = "\x83\x61";
  EXPECT_FALSE(text::ReplaceFirstNoCase(s, kA, "x"));
  EXPECT_FALSE(text::ReplaceAllNoCase(s, kA, "x"));
  EXPECT_EQ(s, "\x83\x61");
}

TEST(ReplaceNoCaseTest, ContainmentIsTestedUpperCased) {
  std::string s = "abc";
  EXPECT_FALSE(text::ReplaceAllNoCase(s, "b", "xB"));
  EXPECT_EQ(s, "abc");
}

// ---------------------------------------------------------------------------------------------
// The one-pass ReplaceAll against the literal loop: find the first occurrence from the start,
// replace it, start again.

std::string RefUpper(const std::string& s) {
  std::string out = s;
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = charset::sjis_char_length(out, i);
    if (len == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
    i += len;
  }
  return out;
}

std::size_t RefFind(const std::string& s, const std::string& key) {
  if (key.empty()) return npos;
  for (std::size_t i = 0; i + key.size() <= s.size(); i += charset::sjis_char_length(s, i))
    if (s.compare(i, key.size(), key) == 0) return i;
  return npos;
}

// nullopt when the loop runs away (some rules grow the text without end).
std::optional<std::pair<bool, std::string>> RefReplaceAll(std::string s, const std::string& search,
                                                          const std::string& repl, bool fold) {
  const std::string key = fold ? RefUpper(search) : search;
  if (key.empty() || RefFind(fold ? RefUpper(repl) : repl, key) != npos) return std::make_pair(false, s);
  bool any = false;
  for (int rounds = 0;; ++rounds) {
    const std::size_t p = RefFind(fold ? RefUpper(s) : s, key);
    if (p == npos) break;
    s.replace(p, search.size(), repl);
    any = true;
    if (rounds > 2000 || s.size() > 2000) return std::nullopt;
  }
  return std::make_pair(any, s);
}

// Random bytes from the first `symbols` entries of `alphabet`: few symbols make repeats likely.
std::string RandomText(std::mt19937& rng, std::size_t max_len, const std::string& alphabet, std::size_t symbols) {
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::uniform_int_distribution<std::size_t> pick(0, std::min(symbols, alphabet.size()) - 1);
  std::string s(len(rng), ' ');
  for (char& c : s) c = alphabet[pick(rng)];
  return s;
}

// Letters in both cases, line-break bytes, lead bytes (81 9F E0 are valid trail bytes too), trail bytes.
const std::string kAlphabet = "aAb\r\n\x81\x40\x5C\x9F\xE0 "s;

std::string RandomText(std::mt19937& rng, std::size_t max_len) { return RandomText(rng, max_len, kAlphabet, 99); }

// Replaces every occurrence in one left-to-right pass, never looking at replaced text again: what
// ReplaceAll would give without its rescan. Used to show that the random cases exercise the rescan.
std::string SinglePass(const std::string& s, const std::string& search, const std::string& repl, bool fold) {
  const std::string key = fold ? RefUpper(search) : search;
  const std::string folded = fold ? RefUpper(s) : s;
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + key.size() <= s.size() && folded.compare(i, key.size(), key) == 0) {
      out += repl;
      i += key.size();
    } else {
      const std::size_t len = charset::sjis_char_length(s, i);
      out.append(s, i, len);
      i += len;
    }
  }
  return out;
}

TEST(ReplaceAllEquivalenceTest, MatchesTheRescanningLoopOnRandomInput) {
  std::mt19937 rng(20240531);
  int compared = 0;
  int rescan_mattered = 0;
  for (int iter = 0; iter < 30000; ++iter) {
    const bool fold = iter % 2 == 1;
    std::string alphabet = kAlphabet;
    std::shuffle(alphabet.begin(), alphabet.end(), rng);
    const std::size_t symbols = 2 + static_cast<std::size_t>(iter % 5);
    const std::string search = RandomText(rng, 3, alphabet, symbols);
    const std::string repl = RandomText(rng, 4, alphabet, symbols);
    const std::string input = RandomText(rng, 40, alphabet, symbols);
    const auto expected = RefReplaceAll(input, search, repl, fold);
    if (!expected) continue;
    std::string actual = input;
    const bool changed = fold ? text::ReplaceAllNoCase(actual, search, repl) : text::ReplaceAll(actual, search, repl);
    ASSERT_EQ(changed, expected->first) << "iteration " << iter;
    ASSERT_EQ(actual, expected->second) << "iteration " << iter;
    ++compared;
    if (expected->first && expected->second != SinglePass(input, search, repl, fold)) ++rescan_mattered;
  }
  EXPECT_GT(compared, 25000);
  RecordProperty("rescan_mattered", rescan_mattered);
  EXPECT_GT(rescan_mattered, 1000);  // the comparison really covered replacements found again
}

TEST(ReplaceAllEquivalenceTest, MatchesTheLoopOnCollapsingRules) {
  // Rules whose replacement can combine with what stands before it.
  std::mt19937 rng(7);
  const std::vector<std::pair<std::string, std::string>> rules = {
      {"\r\n\r\n", "\r\n"}, {"aa", "a"}, {"ab", "b"}, {"\x81\x40", "\x81"}, {"\x40\x40", "\x40"},
      {"\\\\", "\\"},       {"a\r", "\r"}};
  for (int iter = 0; iter < 5000; ++iter) {
    const auto& [search, repl] = rules[static_cast<std::size_t>(iter) % rules.size()];
    const std::string input = RandomText(rng, 60);
    const auto expected = RefReplaceAll(input, search, repl, false);
    ASSERT_TRUE(expected.has_value());
    std::string actual = input;
    ASSERT_EQ(text::ReplaceAll(actual, search, repl), expected->first);
    ASSERT_EQ(actual, expected->second) << "iteration " << iter;
  }
}

}  // namespace

namespace {

// The in-place form rewrites the text backwards in its own buffer; it must give the copying form's text.
// The test of CR LF breaks reads eight bytes at a time; it must say whether normalising changes nothing.
TEST(NormaliseInPlaceTest, AgreesWithTheCopyingForm) {
  std::mt19937 random(5);
  const std::string alphabet = "ab\r\n\x82\xa0";
  for (int n = 0; n < 5000; ++n) {
    std::string s(random() % (n % 2 ? 12 : 40), 'a');
    for (char& ch : s) ch = alphabet[random() % alphabet.size()];
    std::string inPlace = s;
    text::NormaliseLineBreaksInPlace(inPlace);
    EXPECT_EQ(inPlace, text::NormaliseLineBreaks(s)) << testing::PrintToString(s);
    EXPECT_EQ(text::HasOnlyCrLfBreaks(s), inPlace == s) << testing::PrintToString(s);
  }
}

}  // namespace

namespace {

TEST(StartsWithNoCaseTest, FoldsSingleByteLettersOnly) {
  EXPECT_TRUE(text::StartsWithNoCase("CONTENT-Type: x", "content-type:"));
  EXPECT_FALSE(text::StartsWithNoCase("Content", "content-type:"));
  EXPECT_TRUE(text::StartsWithNoCase("\x83\x41" "b", "\x83\x41" "B"));
  EXPECT_FALSE(text::StartsWithNoCase("\x83\x61", "\x83\x41"));  // the trail byte of a kanji is not a letter
}

}  // namespace

namespace {

// The quick byte test may say yes where the character-aware search says no, never the other way.
TEST(MayContainNoCaseTest, NeverMissesWhatTheSearchFinds) {
  std::mt19937 random(23);
  const std::string alphabet = "cChHaArRsSeEtT=\"\x82\x83 ";
  for (int n = 0; n < 5000; ++n) {
    std::string s(random() % 30, 'a');
    for (char& ch : s) ch = alphabet[random() % alphabet.size()];
    for (const char* needle : {"charset=", "ch", "c", "set=\""}) {
      if (text::ContainsNoCase(s, needle)) {
        EXPECT_TRUE(text::MayContainNoCase(s, needle)) << testing::PrintToString(s);
      }
    }
  }
  EXPECT_TRUE(text::MayContainNoCase("x; CharSet=UTF-8", "charset=utf-8"));
  EXPECT_FALSE(text::MayContainNoCase("x; charset=utf-7", "charset=utf-8"));
  EXPECT_FALSE(text::MayContainNoCase("charse", "charset"));
}

// 16 MB where every eighth byte starts the needle in upper case and lower case never comes: a test that
// looked afresh for each case from every failed candidate would read the rest of the text each time,
// some 10^13 bytes, far past the test's time limit; one forward walk reads it once.
TEST(MayContainNoCaseTest, ManyFailedCandidatesAreReadOnce) {
  std::string text(16 << 20, 'x');
  for (std::size_t i = 0; i < text.size(); i += 8) text[i] = 'C';
  EXPECT_FALSE(text::MayContainNoCase(text, "charset="));
  text.append("cHARSET=");
  EXPECT_TRUE(text::MayContainNoCase(text, "charset="));
}

}  // namespace
