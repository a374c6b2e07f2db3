// Base64 body lines cut inside a group: what each line decodes now and what it keeps for the next.
#include "codec/base64_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct JoinCase {
  const char* name;
  std::vector<std::string> lines;  // trimmed, non-empty lines of a body
  std::string decodedNow;          // what each line gives now, head and rest, as "head|rest;" per line
  std::string keptAtEnd;           // what waits after the last line
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class Base64LineJoinerTest : public testing::TestWithParam<JoinCase> {};

TEST_P(Base64LineJoinerTest, KeepsBackWhatDoesNotEndAGroup) {
  const JoinCase& c = GetParam();
  codec::Base64LineJoiner joiner;
  std::string now;
  for (const std::string& line : c.lines) {
    const codec::Base64LineJoiner::Now taken = joiner.Take(line);
    now.append(taken.head).append("|").append(taken.rest).append(";");
  }
  EXPECT_EQ(now, c.decodedNow);
  EXPECT_EQ(joiner.Holding(), !c.keptAtEnd.empty());
  EXPECT_EQ(std::string(joiner.Release()), c.keptAtEnd);
  EXPECT_FALSE(joiner.Holding());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64LineJoinerTest,
    testing::Values(
        JoinCase{"WholeGroupsStandAsTheyAre", {"QUJD", "REVGR0hJ"}, "|QUJD;|REVGR0hJ;", ""},
        JoinCase{"CutInsideAGroupJoinsTheNextLine", {"QUJDRE", "VG"}, "|QUJD;REVG|;", ""},
        JoinCase{"AHeadOfFourThenTheRest", {"QUJDR", "EVGR0hJ"}, "|QUJD;REVG|R0hJ;", ""},
        JoinCase{"ShortLinesGatherIntoAGroup", {"Q", "U", "JD"}, "|;|;QUJD|;", ""},
        JoinCase{"WhatIsLeftWaits", {"QUJDREV"}, "|QUJD;", "REV"},
        // A line that carries "=" decodes whole, with what was kept before it.
        JoinCase{"OwnPaddingDecodesWhole", {"QUI=", "Q0Q="}, "|QUI=;|Q0Q=;", ""},
        JoinCase{"PaddingAfterACut", {"QUJDQ", "Q=="}, "|QUJD;QQ==|;", ""},
        JoinCase{"PaddingInsideALineOfOddLength", {"QUI=QUJ"}, "|QUI=QUJ;", ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
