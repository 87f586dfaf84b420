// The walk of a folder picked for import and the reads that follow it, on real folders with the
// faults a user's disk can hold: link loops, links out of the folder, odd names, unreadable and
// vanishing files, and folders too large to take whole.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "services/folder_import.hpp"
#include "services/tests/temp_folder.hpp"

namespace tavik::services {
namespace {

namespace fs = std::filesystem;
const std::vector<std::string> kMarkdown = {"md", "markdown"};

std::vector<std::string> paths(const FolderListing& listing) {
  std::vector<std::string> shown;
  for (const auto& file : listing.files) shown.push_back(file.path);
  return shown;
}

std::vector<std::pair<std::string, std::string>> skips(const FolderListing& listing) {
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& entry : listing.skipped) shown.emplace_back(entry.path, entry.reason);
  return shown;
}

std::string readAt(const FolderListing& listing, size_t index, const ImportLimits& limits = {}) {
  const auto outcome = readListedFile(listing, listing.files.at(index), limits);
  return outcome.bytes ? *outcome.bytes : "skipped: " + outcome.reason;
}

// Root reads a file whatever its mode. This thread gives that power up (capabilities belong to a
// thread), so that a file of mode 000 is unreadable as it is for anyone else.
template <typename Body>
void withoutFileOverride(Body body) {
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
    body();
  }).join();
}

class FolderImportWalk : public testing::Test {
 protected:
  std::string root() const { return dir_ / "筆記 2024"; }
  FolderListing walk(const ImportLimits& limits = {}) const { return listFolderToImport(root(), kMarkdown, limits); }
  void link(const std::string& target, const std::string& relative) const {
    fs::create_symlink(target, fs::path(root()) / relative);
  }
  TempFolder dir_;
};

TEST_F(FolderImportWalk, ListsEachFoldersMarkdownByNameBeforeItsSubFoldersUnderThePickedFoldersName) {
  dir_.write("筆記 2024/b.md", "B");
  dir_.write("筆記 2024/A.MARKDOWN", "A");
  dir_.write("筆記 2024/讀書/書單.md", "書");
  dir_.write("筆記 2024/讀書/深/x.Md", "x");
  dir_.write("筆記 2024/.obsidian/app.json", "{}");
  dir_.write("筆記 2024/photo.png", "png");
  dir_.write("筆記 2024/notes.txt", "txt");
  dir_.write("筆記 2024/名字\n換行.md", "line feed");
  dir_.write("筆記 2024/bad\xff.md", "not UTF-8");
  const auto listing = walk();
  EXPECT_EQ(paths(listing),
            (std::vector<std::string>{"筆記 2024/A.MARKDOWN", "筆記 2024/b.md", "筆記 2024/bad\uFFFD.md",
                                      "筆記 2024/名字\n換行.md", "筆記 2024/讀書/書單.md", "筆記 2024/讀書/深/x.Md"}));
  EXPECT_TRUE(listing.skipped.empty());
  // Names that are no valid UTF-8 or hold a line feed are read from their real place all the same.
  EXPECT_EQ(readAt(listing, 2), "not UTF-8");
  EXPECT_EQ(readAt(listing, 3), "line feed");
}

TEST_F(FolderImportWalk, FollowsNoLinkAndSaysWhatEachOneWas) {
  dir_.write("筆記 2024/a.md", "A");
  dir_.write("筆記 2024/sub/b.md", "B");
  dir_.write("secret.md", "outside");
  fs::create_directories(dir_ / "outside");
  link("..", "sub/up");          // a loop back to the picked folder
  link("sub", "alias");          // a second way into a folder the walk reads anyway
  link("loop2.md", "loop1.md");  // a loop between two links
  link("loop1.md", "loop2.md");
  link("a.md", "same.md");            // a file link inside
  link("../secret.md", "secret.md");  // out of the folder
  link(dir_ / "outside", "elsewhere");
  link("gone.md", "dangling.md");
  link("a.md", "ignored.txt");  // a link to a file of no interest says nothing
  ASSERT_EQ(::mkfifo((root() + "/pipe.md").c_str(), 0600), 0);
  const auto listing = walk();
  EXPECT_EQ(paths(listing), (std::vector<std::string>{"筆記 2024/a.md", "筆記 2024/sub/b.md"}));
  EXPECT_EQ(skips(listing), (std::vector<std::pair<std::string, std::string>>{
                                {"筆記 2024/alias", "是資料夾連結,已略過(連到的資料夾照常匯入)"},
                                {"筆記 2024/dangling.md", "連結指向的檔案不存在,已略過"},
                                {"筆記 2024/elsewhere", "連結指向所選資料夾以外的地方,已略過"},
                                {"筆記 2024/loop1.md", "連結繞成迴圈,已略過"},
                                {"筆記 2024/loop2.md", "連結繞成迴圈,已略過"},
                                {"筆記 2024/pipe.md", "不是一般檔案,已略過"},
                                {"筆記 2024/same.md", "是連結,已略過"},
                                {"筆記 2024/secret.md", "連結指向所選資料夾以外的地方,已略過"},
                                {"筆記 2024/sub/up", "連結繞回上層資料夾,已略過"},
                            }));
}

TEST_F(FolderImportWalk, TakesNoMoreThanTheLimitsAndSaysWhatItLeftOut) {
  for (int i = 0; i < 6; ++i) dir_.write("筆記 2024/f" + std::to_string(i) + ".md", std::string(100, 'x'));
  dir_.write("筆記 2024/big.md", std::string(3 << 20, 'x'));
  ImportLimits limits{.maxFiles = 4, .maxFileBytes = 2 << 20, .maxTotalBytes = 250, .maxEntries = 100};
  auto listing = walk(limits);
  EXPECT_EQ(paths(listing), (std::vector<std::string>{"筆記 2024/f0.md", "筆記 2024/f1.md"}));
  EXPECT_EQ(skips(listing), (std::vector<std::pair<std::string, std::string>>{
                                {"筆記 2024/big.md", "檔案太大(超過 2 MB),已略過"},
                                {"筆記 2024/f2.md", "超過一次匯入 0 MB 的總量上限,已略過"},
                                {"筆記 2024/f3.md", "超過一次匯入 0 MB 的總量上限,已略過"},
                                {"筆記 2024/f4.md", "超過一次匯入 0 MB 的總量上限,已略過"},
                                {"筆記 2024/f5.md", "超過一次匯入 0 MB 的總量上限,已略過"},
                            }));

  limits.maxTotalBytes = 100u << 20;
  listing = walk(limits);
  EXPECT_EQ(paths(listing).size(), 4u);
  ASSERT_EQ(listing.skipped.size(), 2u);
  EXPECT_EQ(listing.skipped[1].reason, "超過一次匯入 4 個檔案的上限,另外 2 個檔案沒有讀取");
  EXPECT_EQ(listing.skipped[1].files, 2u);

  limits.maxEntries = 3;
  listing = walk(limits);
  EXPECT_EQ(paths(listing).size(), 2u);  // big.md was the first of the three
  EXPECT_EQ(skips(listing).back(),
            std::make_pair(std::string("筆記 2024"), std::string("資料夾裡的項目超過 3 個,其餘的沒有讀取")));

  // A file that grew past the limit after the walk is not read whole.
  limits = {.maxFileBytes = 200};
  listing = walk(limits);
  dir_.write("筆記 2024/f0.md", std::string(300, 'y'));
  EXPECT_EQ(readAt(listing, 0, limits), "skipped: 檔案太大(超過 0 MB),已略過");
}

TEST_F(FolderImportWalk, ReportsUnreadableVanishedAndMovedFilesByThemselvesAndReadsTheRest) {
  dir_.write("筆記 2024/a.md", "A");
  dir_.write("筆記 2024/locked.md", "L");
  dir_.write("筆記 2024/sub/gone.md", "G");
  dir_.write("筆記 2024/sub2/swapped.md", "S");
  dir_.write("secret.md", "outside");
  ::chmod((root() + "/locked.md").c_str(), 0);
  const auto listing = walk();
  ASSERT_EQ(listing.files.size(), 4u);
  fs::remove_all(root() + "/sub");
  fs::remove(root() + "/sub2/swapped.md");
  fs::create_symlink(dir_ / "secret.md", root() + "/sub2/swapped.md");
  withoutFileOverride([&] {
    EXPECT_EQ(readAt(listing, 0), "A");
    EXPECT_EQ(readAt(listing, 1), "skipped: 沒有讀取權限,已略過");
  });
  EXPECT_EQ(readAt(listing, 2), "skipped: 檔案不見了(可能已被移走或刪除),已略過");
  EXPECT_EQ(readAt(listing, 3), "skipped: 檔案在匯入途中換成了連結,已略過");

  // A folder on the way swapped for a link out of the picked folder.
  dir_.write("筆記 2024/sub3/c.md", "C");
  dir_.write("elsewhere/c.md", "outside");
  const auto again = walk();
  fs::remove_all(root() + "/sub3");
  fs::create_symlink(dir_ / "elsewhere", root() + "/sub3");
  EXPECT_EQ(readAt(again, again.files.size() - 1), "skipped: 檔案已不在所選的資料夾裡,已略過");
}

TEST_F(FolderImportWalk, AFolderThatVanishesIsSkippedAndAPickedFolderThatIsGoneIsRefused) {
  dir_.write("筆記 2024/a.md", "A");
  dir_.write("筆記 2024/sub/b.md", "B");
  const auto listing = walk();
  fs::remove_all(root());
  EXPECT_EQ(readAt(listing, 0), "skipped: 檔案不見了(可能已被移走或刪除),已略過");
  EXPECT_EQ(readAt(listing, 1), "skipped: 檔案不見了(可能已被移走或刪除),已略過");
  EXPECT_THROW(walk(), CommandError);
  dir_.write("plain.md", "x");
  EXPECT_THROW(listFolderToImport(dir_ / "plain.md", kMarkdown, {}), CommandError);

  // A sub-folder that cannot be opened while the walk reads it: skipped, its siblings read.
  dir_.write("筆記 2024/a.md", "A");
  dir_.write("筆記 2024/closed/b.md", "B");
  ::chmod((root() + "/closed").c_str(), 0);
  withoutFileOverride([&] {
    const auto partial = walk();
    EXPECT_EQ(paths(partial), std::vector<std::string>{"筆記 2024/a.md"});
    EXPECT_EQ(skips(partial),
              (std::vector<std::pair<std::string, std::string>>{{"筆記 2024/closed", "讀不到這個資料夾,已略過"}}));
  });
}

}  // namespace
}  // namespace tavik::services
