// The walk of a run's inputs: nested folders and Maildir's cur/new/tmp, mboxes told from mails, links
// to folders not followed, the results folder left out wherever it lies, and names of what fails.
#include "cli/input_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// "mail archive/Maildir/cur/1", "mbox archive/box.mbox", "unreadable archive/broken": what the walk
// found, sorted (a folder lists its files in no set order).
std::vector<std::string> Walk(const std::vector<std::string>& inputs, const std::optional<cli::FolderIdentity>& results) {
  std::vector<std::string> found;
  cli::WalkInputs(inputs, results, [&](cli::FoundInput input) {
    const char* kind = input.kind == cli::FoundInput::Kind::Mail ? "mail " :
                       input.kind == cli::FoundInput::Kind::Mbox ? "mbox " : "unreadable ";
    found.push_back(kind + input.mirror.string());
  });
  std::sort(found.begin(), found.end());
  return found;
}

class InputWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("walk-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    const fs::path archive = root_ / "archive";
    WriteFile(archive / "Maildir/cur/1:2,S", "Subject: 1\n\n");
    WriteFile(archive / "Maildir/new/2", "Subject: 2\n\n");
    WriteFile(archive / "Maildir/tmp/3", "Subject: 3\n\n");
    WriteFile(archive / "a/b/c/deep.eml", "Subject: deep\n\n");
    WriteFile(archive / "box.mbox", "From a\nSubject: 1\n\n");
    WriteFile(archive / "results/old.txt", "an earlier result\n");
    fs::create_directory_symlink(archive / "a", archive / "link-to-a");
    fs::create_symlink(archive / "a/b/c/deep.eml", archive / "link-to-deep.eml");
    fs::create_symlink(archive / "nowhere", archive / "broken");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(InputWalkTest, FindsEveryFileButNotThroughFolderLinksNorInTheResultsFolder) {
  const fs::path archive = root_ / "archive";
  const std::vector<std::string> expected = {
      "mail archive/Maildir/cur/1:2,S", "mail archive/Maildir/new/2", "mail archive/Maildir/tmp/3",
      "mail archive/a/b/c/deep.eml",    "mail archive/link-to-deep.eml", "mbox archive/box.mbox",
      "unreadable archive/broken",
  };
  EXPECT_EQ(Walk({archive.string()}, cli::IdentityOfFolder(archive / "results")), expected);
  // Reached by another path, the results folder is still left out.
  EXPECT_EQ(Walk({(archive / "a/../.").string()}, cli::IdentityOfFolder(archive / "link-to-a/../results")), expected);
}

TEST_F(InputWalkTest, AMaildirFileIsAMailEvenWithAnEnvelopeFromLine) {
  const fs::path archive = root_ / "archive";
  const std::string envelope = "From a@example.jp Mon Jan  1 00:00:00 2024\nSubject: 1\n\n";
  for (const char* folder : {"cur", "new", "tmp"}) WriteFile(archive / "Maildir" / folder / "from", envelope);
  // A copy of a Maildir without its tmp/ is a Maildir still.
  WriteFile(archive / "copy/cur/from", envelope);
  fs::create_directories(archive / "copy/new");
  // Outside a Maildir, the same file is an mbox: a lone folder named cur, a Maildir's own folder.
  WriteFile(archive / "lone/cur/from", envelope);
  WriteFile(archive / "Maildir/from", envelope);
  const auto found = Walk({archive.string()}, std::nullopt);
  for (const char* mail : {"mail archive/Maildir/cur/from", "mail archive/Maildir/new/from", "mail archive/Maildir/tmp/from",
                           "mail archive/copy/cur/from", "mbox archive/lone/cur/from", "mbox archive/Maildir/from"})
    EXPECT_NE(std::find(found.begin(), found.end(), mail), found.end()) << mail;
  // Named on its own, too.
  EXPECT_EQ(Walk({(archive / "Maildir/cur/from").string()}, std::nullopt), std::vector<std::string>{"mail from"});
  EXPECT_EQ(Walk({(archive / "lone/cur/from").string()}, std::nullopt), std::vector<std::string>{"mbox from"});
}

TEST_F(InputWalkTest, WalksTheResultsFolderLikeAnyOtherWhenResultsGoElsewhere) {
  const auto found = Walk({(root_ / "archive").string()}, cli::IdentityOfFolder(root_));
  EXPECT_NE(std::find(found.begin(), found.end(), "mail archive/results/old.txt"), found.end());
}

TEST_F(InputWalkTest, NamedInputsKeepTheirOwnNames) {
  const fs::path archive = root_ / "archive";
  const std::vector<std::string> expected = {"mail deep.eml", "mail new/2", "mbox box.mbox", "unreadable missing"};
  EXPECT_EQ(Walk({(archive / "a/b/c/deep.eml").string(), (archive / "Maildir/new/").string(),
                  (archive / "box.mbox").string(), (archive / "missing").string()},
                 std::nullopt),
            expected);
  // A link to a folder named on the command line is walked: the user asked for it.
  EXPECT_EQ(Walk({(archive / "link-to-a").string()}, std::nullopt), std::vector<std::string>{"mail link-to-a/b/c/deep.eml"});
}

TEST_F(InputWalkTest, MessagesNameWhatCannotBeRead) {
  std::vector<std::string> errors;
  cli::WalkInputs({(root_ / "archive/broken").string(), (root_ / "missing.eml").string()}, std::nullopt,
                  [&](cli::FoundInput input) { errors.push_back(input.error); });
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("archive/broken'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("missing.eml'"), std::string::npos) << errors[1];
}

TEST(MirrorName, IsTheLastPartOfTheInput) {
  const std::pair<std::string, std::string> cases[] = {
      {"Maildir", "Maildir"}, {"Maildir/", "Maildir"}, {"/home/u/mail/inbox.mbox", "inbox.mbox"},
      {"a/b/..", "a"},        {"./x/./y/", "y"},
  };
  for (const auto& [input, name] : cases) EXPECT_EQ(cli::MirrorName(input).string(), name) << input;
  EXPECT_EQ(cli::MirrorName("."), fs::current_path().filename());
}

}  // namespace
