// The mbox split and the mbox file reader: where mails start, what of the separator lines is dropped, ">From " unquoting, and
// that the pieces the bytes arrive in make no difference.
#include "cli/mbox_splitter.h"

#include "cli/mbox_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks that mbox text is cut into the right mails, first from memory and then through a file.
// Split feeds a splitter in pieces of a chosen size and gathers the mails its callback hands over;
// Finish must follow the last Feed, before the list is returned. The table cases run through Split
// at five piece sizes against one expected list, so a result that depends on where a piece ends
// fails. The reader tests cover recognising an mbox, a file past one read, and a failed open.
std::vector<std::string> Split(std::string_view mbox, std::size_t pieceSize) {
  std::vector<std::string> mails;
  cli::MboxSplitter splitter([&](std::string mail) { mails.push_back(std::move(mail)); });
  // pieceSize must be above zero, or the loop would not advance. substr shortens the last piece to
  // what is left, and an empty text goes straight to Finish.
  for (std::size_t at = 0; at < mbox.size(); at += pieceSize) splitter.Feed(mbox.substr(at, pieceSize));
  splitter.Finish();
  return mails;
}

struct SplitCase {
  const char* name;
  std::string_view mbox;
  std::vector<std::string> mails;
};

// One line break before a separator or the end belongs to the mbox, not the mail: "body 1\n\n"
// becomes "body 1\n", and "Subject: 2\n" at the end becomes "Subject: 2". A CR LF goes as a pair.
const SplitCase kCases[] = {
    {"two mails, each followed by the writer's empty line",
     "From a@example.jp Mon Jan  1 00:00:00 2024\nSubject: 1\n\nbody 1\n\n"
     "From b@example.jp Mon Jan  1 00:00:01 2024\nSubject: 2\n\nbody 2\n\n",
     {"Subject: 1\n\nbody 1\n", "Subject: 2\n\nbody 2\n"}},
    {"quoted From lines lose one '>'; look-alikes stay",
     "From a\nSubject: q\n\n>From here\n>>From there\n>Fromage\n From x\nFrom: y\n>From\n\n",
     {"Subject: q\n\nFrom here\n>From there\n>Fromage\n From x\nFrom: y\n>From\n"}},
    {"a last mail without a final line break",
     "From a\nSubject: 1\n\nfirst\n\nFrom b\nSubject: 2\n\nlast line",
     {"Subject: 1\n\nfirst\n", "Subject: 2\n\nlast line"}},
    {"Content-Length is not trusted: too short and too long",
     "From a\nContent-Length: 2\n\nlonger body\n\nFrom b\nContent-Length: 5000\n\nshort\n\nFrom c\nSubject: 3\n\n",
     {"Content-Length: 2\n\nlonger body\n", "Content-Length: 5000\n\nshort\n", "Subject: 3\n"}},
    {"CR LF line ends",
     "From a\r\nSubject: 1\r\n\r\nx\r\n\r\nFrom b\r\nSubject: 2\r\n\r\ny\r\n\r\n",
     {"Subject: 1\r\n\r\nx\r\n", "Subject: 2\r\n\r\ny\r\n"}},
    {"an empty mail keeps its number", "From a\nFrom b\nSubject: 2\n", {"", "Subject: 2"}},
    {"\"From \" inside a line or a body line starting with From: no split",
     "From a\nSubject: From me\n\nFrom: not a separator\nFrom\n\n",
     {"Subject: From me\n\nFrom: not a separator\nFrom\n"}},
    {"ends inside what could have been a quoted From line", "From a\nSubject: 1\n\n>>Fro", {"Subject: 1\n\n>>Fro"}},
    {"a From line without its line break at the end", "From a\nSubject: 1\n\nFrom b", {"Subject: 1\n", ""}},
    {"nothing at all", "", {}},
};

TEST(MboxSplitter, SplitsAtFromLinesWhateverThePieces) {
  for (const SplitCase& c : kCases) {
    // Size 1 cuts every "From " and CR LF apart, while 1 << 20 exceeds all the texts and so feeds
    // them whole.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
      EXPECT_EQ(Split(c.mbox, piece), c.mails) << c.name << ", fed in pieces of " << piece;
    }
  }
}

TEST(MboxReader, KnowsAnMboxByItsFirstFiveBytes) {
  const std::pair<std::string_view, bool> cases[] = {
      {"From a@example.jp Mon Jan  1 00:00:00 2024\n", true}, {"From ", true}, {"From", false},
      {"From: a@example.jp\n", false}, {">From a\n", false}, {"from a\n", false}, {"", false},
  };
  for (const auto& [start, isMbox] : cases) EXPECT_EQ(cli::StartsLikeMbox(start), isMbox) << start;
}

TEST(MboxReader, ReadsAFileLargerThanOnePieceWithAFromLineAcrossPieces) {
  // The reader takes 1 MiB at a time; the second mail's From line straddles the first boundary.
  const std::string first = "Subject: 1\n\n" + std::string((1 << 20) - 40, 'x') + "\n";
  std::string mbox = "From a\n" + first + "\n";
  // This lengthens the text by 16 bytes to 1048573. The two line breaks then take offsets 1048573
  // and 1048574, so the F of "From b" is the last byte of the first MiB and "rom b" opens the next
  // piece.
  mbox.resize((1 << 20) - 3, 'y');
  mbox += "\n\nFrom b\nSubject: 2\n\n>From quoted\n\nFrom c\nSubject: 3\n\nend";
  const std::string path = ::testing::TempDir() + "/reader.mbox";
  {
    // The inner block closes the stream, so all bytes are written out before ReadMbox opens the
    // file.
    std::ofstream file(path, std::ios::binary);
    file << mbox;
  }
  std::vector<std::string> mails;
  std::string error;
  ASSERT_TRUE(cli::ReadMbox(path, [&](std::string mail) { mails.push_back(std::move(mail)); }, error)) << error;
  ASSERT_EQ(mails.size(), 3u);
  // The 7 skipped bytes are "From a\n". Of the two line breaks after the y's, the first ends the
  // mail's last line and the second is dropped.
  EXPECT_EQ(mails[0], mbox.substr(7, (1 << 20) - 3 - 7) + "\n");
  EXPECT_EQ(mails[1], "Subject: 2\n\nFrom quoted\n");
  EXPECT_EQ(mails[2], "Subject: 3\n\nend");
  std::remove(path.c_str());
}

TEST(MboxReader, NamesTheFileItCannotOpen) {
  std::string error;
  EXPECT_FALSE(cli::ReadMbox("/nonexistent/box.mbox", [](std::string) {}, error));
  EXPECT_NE(error.find("/nonexistent/box.mbox"), std::string::npos) << error;
}

}  // namespace
