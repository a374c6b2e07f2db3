// Tests of Perl-style matching and substitution: the flags, Shift_JIS mode, the substitution loop
// and the result text.
#include "text/pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

const std::string kHyo = "\x95\x5C";          // 表
const std::string kSo = "\x83\x5C";           // ソ
const std::string kKenmei = "\x8C\x8F\x96\xBC";  // 件名

// The text after a substitution, or "(none)" when none was made.
std::string Subst(const std::string& command, const std::string& target) {
  return pattern::RegSubst(command, target) ? pattern::RegResult() : "(none)";
}

TEST(PatternInitialiseTest, Succeeds) {
  std::string error = "untouched";
  EXPECT_TRUE(pattern::Initialise(&error));
  EXPECT_EQ(error, "untouched");
}

// ---------------------------------------------------------------------------------------------
// Anchors and "." with and without m; the places are shown by substituting a marker.

struct SubstCase {
  const char* name;
  std::string command;
  std::string target;
  std::string expected;
};
void PrintTo(const SubstCase& c, std::ostream* os) { *os << c.name; }

class SubstTest : public ::testing::TestWithParam<SubstCase> {};

TEST_P(SubstTest, GivesPerlsResult) {
  const SubstCase& c = GetParam();
  EXPECT_EQ(Subst(c.command, c.target), c.expected);
}

const std::string kLines = "ab\r\ncd\r\nef\r\n";

INSTANTIATE_TEST_SUITE_P(
    Anchors, SubstTest,
    ::testing::Values(
        SubstCase{"CaretOnlyAtStart", "s/^/|/g", kLines, "|" + kLines},
        SubstCase{"CaretAfterEveryInnerLf", "s/^/|/gm", kLines, "|ab\r\n|cd\r\n|ef\r\n"},
        SubstCase{"DollarBeforeFinalLfAndAtEnd", "s/$/|/g", kLines, "ab\r\ncd\r\nef\r|\n|"},
        SubstCase{"DollarBeforeEveryLf", "s/$/|/gm", kLines, "ab\r|\ncd\r|\nef\r|\n|"},
        SubstCase{"DotSkipsLf", "s/./x/g", "a\r\nb", "xx\nx"},
        SubstCase{"DotSkipsLfInMultiLine", "s/./x/gm", "a\nb", "x\nx"},
        SubstCase{"SFlagDotTakesLf", "s/./x/gs", "a\nb", "xxx"},
        SubstCase{"KanjiIsOneCharacter", "s/./x/gk", kHyo + "a", "xx"},
        SubstCase{"BytesWithoutK", "s/./x/g", kHyo + "a", "xxx"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// The substitution loop, against Perl.

INSTANTIATE_TEST_SUITE_P(
    Loop, SubstTest,
    ::testing::Values(
        SubstCase{"StarEverywhere", "s/a*/-/g", "baaac", "-b--c-"},
        SubstCase{"LazyStar", "s/x*?/-/g", "xxa", "-----a-"},
        SubstCase{"EmptyAlternative", "s/|x/-/g", "xxa", "-----a-"},
        SubstCase{"DollarMultiLine", "s/$/;/gm", "one\r\ntwo\r\n", "one\r;\ntwo\r;\n;"},
        SubstCase{"FirstOnlyWithoutG", "s/o/0/", "foo", "f0o"},
        SubstCase{"EveryWithG", "s/o/0/g", "foo", "f00"},
        SubstCase{"DollarGroups", "s/(a)(b)/$2$1/g", "abxab", "baxba"},
        SubstCase{"BackslashGroups", "s/(a)(b)/\\2\\1/", "abxab", "baxab"},
        SubstCase{"BracedGroupAndWholeMatch", "s/(a)(b)/${2}[$&]/", "xab", "xb[ab]"},
        SubstCase{"GroupThatTookNoPart", "s/(x)?a/[$1]/", "a", "[]"},
        SubstCase{"GroupBeyondTheLast", "s/a/[$7]/", "a", "[]"},
        SubstCase{"EscapesInReplacement", "s/,/\\t\\/\\$\\n/", "a,b", "a\t/$\nb"},
        SubstCase{"LoneDollarIsLiteral", "s/a/$/", "a", "$"},
        SubstCase{"EscapedSlashInPattern", "s/\\//-/g", "a/b/c", "a-b-c"},
        SubstCase{"KanjiBeforeClosingSlash", "s/" + kHyo + "/X/gk", "a" + kHyo + "b" + kHyo, "aXbX"},
        SubstCase{"KanjiInReplacementBeforeSlash", "s/a/" + kSo + "/gk", "aba", kSo + "b" + kSo},
        SubstCase{"NoMatch", "s/z/y/g", "abc", "(none)"},
        SubstCase{"TargetEndsAtNul", "s/b/x/g", "ab\0b"s, "ax"},
        SubstCase{"EmptyTargetEmptyMatch", "s/$/;/", "", ";"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(RegSubstTest, MisspeltIso2022Label) {
  const std::string command = "s/=\\?ISO-2202-JP\\?Q\\?([^\\?]*)\\?=/$1/gi";
  EXPECT_EQ(Subst(command, "Subject: =?ISO-2202-JP?Q?=1B$B$3$s=1B(B?= x =?iso-2202-jp?q?abc?=\r\n"),
            "Subject: =1B$B$3$s=1B(B x abc\r\n");
  EXPECT_EQ(Subst(command, "Subject: =?ISO-2022-JP?Q?abc?=\r\n"), "(none)");
  EXPECT_EQ(Subst(command, ""), "(none)");
}

TEST(RegSubstTest, ResultIsEmptiedByEveryCall) {
  ASSERT_TRUE(pattern::RegSubst("s/a/b/", "a"));
  EXPECT_EQ(pattern::RegResult(), "b");
  EXPECT_FALSE(pattern::RegSubst("s/z/b/", "a"));
  EXPECT_EQ(pattern::RegResult(), "");
  ASSERT_TRUE(pattern::RegSubst("s/a/b/", "a"));
  EXPECT_FALSE(pattern::RegSubst("s/(/b/", "a"));
  EXPECT_EQ(pattern::RegResult(), "");
}

TEST(RegSubstTest, LoneLeadByteAtTheEndStaysInsideTheText) {
  // A negated class takes a final lone lead byte as a character that reaches one past the end.
  EXPECT_EQ(Subst("s/b[^\\n]*/X/k", "ab\x82"), "aX");
  EXPECT_EQ(Subst("s/(b[^\\r\\n]*)/[$1]/k", "ab\x82"), "a[b\x82]");
  EXPECT_EQ(Subst("s/[^a]/-/gk", "a\x82"), "a-");
  EXPECT_EQ(Subst("s/\\W/-/gk", "\x82"), "-");
}

// ---------------------------------------------------------------------------------------------
// Matching

struct MatchCase {
  const char* name;
  std::string pattern;
  std::string target;
  bool expected;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, Matches) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(pattern::RegMatch(c.pattern, c.target), c.expected);
}

// Every trail byte of these characters is an ASCII special: 5C 5C 5B 5D 41 40 60 5E 7B 7C 7E.
const std::string kTrails = kHyo + kSo + "\x83\x5B\x83\x5D\x83\x41\x83\x40\x83\x60\x83\x5E\x83\x7B\x81\x7C\x83\x7E";

INSTANTIATE_TEST_SUITE_P(
    Flags, MatchTest,
    ::testing::Values(
        MatchCase{"CaseMattersWithoutI", "/^content-type:/km", "Content-TYPE: a", false},
        MatchCase{"IgnoreCase", "/^content-type:/kmi", "Content-TYPE: a", true},
        MatchCase{"CaretNeedsMForLaterLines", "/^From:/k", "X: y\r\nFrom: z", false},
        MatchCase{"CaretWithM", "/^From:/km", "X: y\r\nFrom: z", true},
        MatchCase{"DollarStandsBeforeLfNotCr", "/b$/km", "ab\r\n", false},
        MatchCase{"CrBeforeDollar", "/b\\r$/km", "ab\r\n", true},
        MatchCase{"EmptyFieldNeedsText", "/^[\\w\\-]+: ?$/kmi", "Subject: \r\n", false},
        MatchCase{"ContentTypeNameOnNextLine", "/^Content-Type:.*\\n?.*name=/kmi",
                  "Content-Type: a/b;\r\n\tname=\"x\"\r\n", true},
        MatchCase{"ContentTypeNameTwoLinesOn", "/^Content-Type:.*\\n?.*name=/kmi",
                  "Content-Type: a/b;\r\n\r\nname=\"x\"\r\n", false},
        MatchCase{"WordIsAscii", "/^[\\w\\-]+: .+/kmi", kKenmei + ": x", false},
        MatchCase{"WordAsciiHeader", "/^[\\w\\-]+: .+/kmi", "X-Mailer: x", true},
        MatchCase{"FullWidthNotFolded", "/\x82\x81/ki", "\x82\x60", false},  // ａ vs Ａ
        MatchCase{"BackslashNotOnTrailK", "/\\\\/k", kTrails, false},
        MatchCase{"BackslashOnTrailBytes", "/\\\\/", kTrails, true},
        MatchCase{"HexBackslashNotOnTrailK", "/\\x5c/k", kTrails, false},
        MatchCase{"ClassNotOnTrailK", "/[\\\\@\\[\\]A^`{|~]/ki", kTrails, false},
        MatchCase{"ClassOnTrailBytes", "/[\\\\@\\[\\]A^`{|~]/", kTrails, true},
        MatchCase{"LetterNotOnTrailK", "/a/ki", kTrails, false},
        MatchCase{"LetterOnTrailBytes", "/a/i", kTrails, true},
        MatchCase{"KanjiPattern", "/" + kHyo + "/k", "x" + kSo + kHyo, true},
        MatchCase{"KanjiPatternInClass", "/[" + kHyo + "]/k", kSo, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Targets, MatchTest,
    ::testing::Values(MatchCase{"EmptyTarget", "/^From:/kmi", "", false},
                      MatchCase{"EmptyTargetHeaderShape", "/^[\\w\\-]+: .+/kmi", "", false},
                      MatchCase{"EndsAtFirstNul", "/b/", "a\0b"s, false},
                      MatchCase{"EscapedSlash", "/a\\/b/", "xa/b", true}),
    [](const auto& tc) { return std::string(tc.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Malformed, MatchTest,
    ::testing::Values(MatchCase{"OpenGroup", "/(/", "(", false},
                      MatchCase{"NoSlashes", "abc", "abc", false},
                      MatchCase{"NoClosingSlash", "/abc", "abc", false},
                      MatchCase{"EscapedClosingSlash", "/abc\\/", "abc/", false},
                      MatchCase{"UnknownFlag", "/abc/q", "abc", false},
                      MatchCase{"SubstitutionGivenToMatch", "s/a/b/", "a", false},
                      MatchCase{"BadQuantifier", "/a**+{/", "a", false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(RegMatchTest, SameExpressionWithOtherFlagsIsAnotherPattern) {
  EXPECT_FALSE(pattern::RegMatch("/abc/", "ABC"));
  EXPECT_TRUE(pattern::RegMatch("/abc/i", "ABC"));
  EXPECT_FALSE(pattern::RegMatch("/abc/", "ABC"));  // from the cache, still case-sensitive
  EXPECT_FALSE(pattern::RegSubst("/abc/", "abc"));  // a pattern is not a substitution
}

}  // namespace
