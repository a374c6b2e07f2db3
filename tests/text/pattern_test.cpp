// Tests of Perl-style matching and substitution: the flags, Shift_JIS mode, the substitution loop,
// the result text, and calls from several threads at once.
#include "text/pattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// The trail byte of this character and the next is 5C, the ASCII backslash, so a walk over a
// command or target byte by byte would see an escape in the middle of a character.
const std::string kHyo = "\x95\x5C";          // 表
const std::string kSo = "\x83\x5C";           // ソ
// All four bytes lie above 7F, so a header name written with them fits [\w\-]+ only if \w reaches
// beyond ASCII.
const std::string kKenmei = "\x8C\x8F\x96\xBC";  // 件名

// The text after a substitution, or "(none)" when none was made.
std::string Subst(const std::string& command, const std::string& target) {
  // The marker keeps "no substitution made" apart from a substitution whose result is empty, so no
  // case may use "(none)" as a real result.
  return pattern::RegSubst(command, target).value_or("(none)");
}

TEST(PatternInitialiseTest, Succeeds) {
  std::string error = "untouched";
  EXPECT_TRUE(pattern::Initialise(&error));
  EXPECT_EQ(error, "untouched");
}

// ---------------------------------------------------------------------------------------------
// Anchors and "." with and without m; the places are shown by substituting a marker.

struct SubstCase {
  // Becomes the suffix of the test name, so gtest needs it to be unique within its instantiation
  // and made of letters, digits and underscores.
  const char* name;
  // The C++ literal halves the backslashes first: "\\/" in a case reaches the parser as \/, an
  // escaped slash.
  std::string command;
  // Being a std::string, it can hold bytes after a NUL. TargetEndsAtNul passes four bytes, and
  // only the two before the NUL appear in the result.
  std::string target;
  std::string expected;
};
// gtest finds this overload by argument-dependent lookup and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const SubstCase& c, std::ostream* os) { *os << c.name; }

class SubstTest : public ::testing::TestWithParam<SubstCase> {};

// With g, an empty match is allowed right after a non-empty one. StarEverywhere on "baaac" matches
// nothing at 0, copies b, takes aaa, matches nothing again at 4, copies c and matches nothing at
// the end: "-b--c-". After an empty match a non-empty one is tried at the same place before a
// character is copied, so LazyStar gives two markers for each x of "xxa", then one before and one
// after the a.
TEST_P(SubstTest, GivesPerlsResult) {
  const SubstCase& c = GetParam();
  EXPECT_EQ(Subst(c.command, c.target), c.expected);
}

// The text ends with a line break, which gives "$" without m two places: before the last LF at
// offset 11 and at the very end, 12.
const std::string kLines = "ab\r\ncd\r\nef\r\n";

// Only LF counts as a line end, so a CR is ordinary text: "." takes it and the "$" marker lands
// after it. Under m, "^" matches at 0, 4 and 8 of kLines but not at 12, since no text follows the
// last LF.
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
  // The captured text itself holds "$B$3$s". It must be copied as it stands: expanding it a second
  // time would lose the "$3". The i flag is what lets the lower-case label match too.
  EXPECT_EQ(Subst(command, "Subject: =?ISO-2202-JP?Q?=1B$B$3$s=1B(B?= x =?iso-2202-jp?q?abc?=\r\n"),
            "Subject: =1B$B$3$s=1B(B x abc\r\n");
  // The correctly spelt label differs only in the order of its digits and must stay untouched.
  EXPECT_EQ(Subst(command, "Subject: =?ISO-2022-JP?Q?abc?=\r\n"), "(none)");
  EXPECT_EQ(Subst(command, ""), "(none)");
}

TEST(RegSubstTest, ResultBelongsToTheCall) {
  const auto first = pattern::RegSubst("s/a/b/", "a");
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(pattern::RegSubst("s/z/b/", "a").has_value());
  // An expression that does not compile gives no value, just like one that finds nothing, so the
  // return value alone does not tell the two apart.
  EXPECT_FALSE(pattern::RegSubst("s/(/b/", "a").has_value());
  EXPECT_EQ(pattern::RegSubst("s/a/c/", "aa").value_or("(none)"), "ca");
  EXPECT_EQ(*first, "b");  // later calls leave an earlier result alone
  EXPECT_EQ(pattern::RegSubst("s/a//", "a").value_or("(none)"), "");  // an empty result is still one
}

TEST(RegSubstTest, LoneLeadByteAtTheEndStaysInsideTheText) {
  // A negated class takes a final lone lead byte as a character that reaches one past the end.
  EXPECT_EQ(Subst("s/b[^\\n]*/X/k", "ab\x82"), "aX");
  // The text has three bytes. If the lone 82 counted as two, the group would end at offset 4; the
  // expected "[b\x82]" pins its end to 3.
  EXPECT_EQ(Subst("s/(b[^\\r\\n]*)/[$1]/k", "ab\x82"), "a[b\x82]");
  EXPECT_EQ(Subst("s/[^a]/-/gk", "a\x82"), "a-");
  // A single marker also shows that the g loop stops after the lone byte and finds no further
  // match at the end.
  EXPECT_EQ(Subst("s/\\W/-/gk", "\x82"), "-");
}

// A lead byte that ends the target without its second byte is one character under k: "." and classes
// take it, "$" matches after it, and every offset stays inside the text.
INSTANTIATE_TEST_SUITE_P(
    LoneLeadByteAtTheEnd, SubstTest,
    ::testing::Values(
        SubstCase{"DotTakesIt", "s/./x/gk", "a\x90", "xx"},
        SubstCase{"DotTakesItAlone", "s/./x/gk", "\x90", "x"},
        SubstCase{"AfterAKanji", "s/./x/gk", kHyo + "\x90", "xx"},
        SubstCase{"OddRunOfLeadBytes", "s/./x/gk", "\x88\x88\x9F", "xx"},
        SubstCase{"EvenRunIsWholeKanji", "s/./x/gk", "\x88\x88\x9F\x9F", "xx"},
        SubstCase{"GroupEndsAtTheText", "s/(.)$/[$1]/k", "a\x90", "a[\x90]"},
        SubstCase{"DollarAfterIt", "s/$/;/k", "a\x90", "a\x90;"},
        SubstCase{"DollarAfterItMultiLine", "s/$/;/gkm", "a\r\nb\x90", "a\r;\nb\x90;"},
        SubstCase{"EmptyMatchesStepOverIt", "s/x*/-/gk", "a\x90", "-a-\x90-"},
        SubstCase{"AddedByteIsNeverMatched", "s/\\x7F/X/gk", "a\x90", "(none)"},
        SubstCase{"NoKanjiStartsWithIt", "s/\x90\x40/X/gk", "a\x90", "(none)"},
        SubstCase{"LeadBeforeLineEndIsNotAlone", "s/x$/X/km", "x\x82\n", "(none)"},
        SubstCase{"ByteModeUnchanged", "s/./x/g", "a\x90", "xx"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// Matching

struct MatchCase {
  const char* name;
  std::string pattern;
  std::string target;
  // False covers both "no match" and "not a valid match command"; the Malformed cases rely on the
  // second.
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

// Many cases come in pairs that differ mainly in k: bytewise, the trail bytes of kTrails match as
// ASCII, and under k they do not. EmptyFieldNeedsText is false because a CR stands between the
// space and the place where "$" matches. The name= pattern can cross one LF through its single
// \n?, so a blank line in between puts name= out of reach.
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

// In EndsAtFirstNul the only b stands after the NUL, and the s suffix is needed to get that b into
// the string at all.
INSTANTIATE_TEST_SUITE_P(
    Targets, MatchTest,
    ::testing::Values(MatchCase{"EmptyTarget", "/^From:/kmi", "", false},
                      // A pasted header line whose value is a lone lead byte is a header line.
                      MatchCase{"HeaderValueIsALoneLeadByte", "/^[\\w\\-]+: .+/kmi", "X-B: \x90", true},
                      MatchCase{"HeaderValueIsALoneLeadByteNoK", "/^[\\w\\-]+: .+/mi", "X-B: \x90", true},
                      MatchCase{"LoneLeadByteIsNoAsciiByte", "/: \\x7F/k", "X-B: \x90", false},
                      MatchCase{"EmptyTargetHeaderShape", "/^[\\w\\-]+: .+/kmi", "", false},
                      MatchCase{"EndsAtFirstNul", "/b/", "a\0b"s, false},
                      MatchCase{"EscapedSlash", "/a\\/b/", "xa/b", true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Each call must return false without throwing. Several targets would match if the command were
// taken loosely: "(" for the open group, "abc" for the command without slashes.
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
  // The order of the first three calls matters: the third repeats the first after the i form has
  // been used. A cache keyed on the expression alone would hand back the case-insensitive pattern
  // and match.
  EXPECT_FALSE(pattern::RegMatch("/abc/", "ABC"));
  EXPECT_TRUE(pattern::RegMatch("/abc/i", "ABC"));
  EXPECT_FALSE(pattern::RegMatch("/abc/", "ABC"));  // from the cache, still case-sensitive
  // The target does contain abc, so only the form of the command can make this call fail.
  EXPECT_FALSE(pattern::RegSubst("/abc/", "abc"));  // a pattern is not a substitution
  EXPECT_TRUE(pattern::RegSubst("s/abc/x/", "abc"));
  EXPECT_FALSE(pattern::RegMatch("s/abc/x/", "abc"));  // nor the other way round
}

// ---------------------------------------------------------------------------------------------
// Threads

// Several threads match and substitute at once, with the commands every decode uses and with enough
// commands of their own to make the cache empty itself while the others search.
TEST(PatternThreadsTest, CallsAtOnceGiveTheirOwnResults) {
  constexpr int kThreads = 8;
  // Each token goes into three different commands, so a full run uses 8 x 150 x 3 = 3600 of them
  // beside the shared ones.
  constexpr int kOwnCommands = 150;  // 8 x 150 commands outgrow the cache several times
  // Later rounds repeat the commands of the first, so a result must be the same whether its
  // pattern is still cached or has to be compiled again.
  constexpr int kRounds = 3;
  // The workers only count mismatches here; the one assertion on the count runs in the main thread
  // after they have ended.
  std::atomic<int> wrong{0};
  std::atomic<int> ready{0};
  // The lambda refers to the local counters, so every thread must be joined before the test body
  // returns.
  auto work = [&](int id) {
    // Each worker reports in and then waits for all the others, so that the calls overlap. The
    // number of threads started must equal kThreads, or this wait would not end.
    ++ready;
    while (ready.load() < kThreads) std::this_thread::yield();
    const std::string misspelt = "Subject: =?ISO-2202-JP?Q?=1B$B$3$s=1B(B?= x =?iso-2202-jp?q?abc?=\r\n";
    for (int round = 0; round < kRounds; ++round) {
      for (int n = 0; n < kOwnCommands; ++n) {
        std::string token = "t";  // built by appending: g++ 12 warns wrongly on "t" + std::to_string()
        token.append(std::to_string(id)).append("n").append(std::to_string(n));
        // For id 3 and n 17 this is "a t3n17 b t3n17" followed by 表. A result holding another
        // thread's token would differ from the expected text.
        const std::string target = "a " + token + " b " + token + kHyo;
        // An empty optional compares unequal to any string, so a missing result is counted as
        // well.
        if (pattern::RegSubst("s/" + token + "/<$&>/g", target) != "a <" + token + "> b <" + token + ">" + kHyo)
          ++wrong;
        // The second pattern must fail because the target starts with "a ", not with the token.
        if (!pattern::RegMatch("/^a " + token + " /k", target) || pattern::RegMatch("/^" + token + "/k", target))
          ++wrong;
        // All the threads use this same command, so they share one expression while their own
        // commands fill the cache.
        if (pattern::RegSubst("s/=\\?ISO-2202-JP\\?Q\\?([^\\?]*)\\?=/$1/gi", misspelt) !=
            "Subject: =1B$B$3$s=1B(B x abc\r\n")
          ++wrong;
        if (!pattern::RegMatch("/^[\\w\\-]+: .+/kmi", "X-B: \x90") ||
            pattern::RegMatch("/^[\\w\\-]+: ?$/kmi", "Subject: \r\n"))
          ++wrong;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) threads.emplace_back(work, id);
  // Joining also makes the increments of each worker visible to the load below.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
