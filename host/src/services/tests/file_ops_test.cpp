// File-system operations and the shell-open rule on a real temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <functional>

#include "services/file_ops.hpp"
#include "services/open_rule.hpp"
#include "services/tests/failure_text.hpp"
#include "services/tests/temp_folder.hpp"

namespace tavik::services {
namespace {

// Exercises the file operations and the open rule against a fresh temporary folder per test, so
// results come from the real file system. Where an operation is the subject, state is often set up
// and checked through the folder helper's own write and read, so a fault in one operation is not
// hidden by its counterpart. Flushes are observed or made to fail by passing in a FlushToDevice
// callback. Failures are compared as the text failureText takes from a CommandError; an exception
// of another type escapes it and fails the test. The open-rule test uses one rule from start to
// end, because the remembered export folder is state that later steps depend on.
TEST(FileOps, WritesReadsAndListsTextFiles) {
  TempFolder dir;
  makeFolder(dir / "vellora/cards", true);
  makeFolder(dir / "vellora/cards", true);  // an existing folder is fine
  // Fifteen bytes, replaced below by three, so a write that failed to cut the old content off
  // would leave a visible tail.
  writeFile(dir / "vellora/cards/a.md", "卡片\n內容\r\n");
  writeFile(dir / "vellora/cards/a.md", "短");  // replaces, does not append
  writeFile(dir / "vellora/cards/empty.md", "");
  // The parent exists by now, so the non-recursive form is enough. The leading dot checks that
  // hidden entries are listed too.
  makeFolder(dir / "vellora/cards/.versions", false);

  EXPECT_EQ(readTextFile(dir / "vellora/cards/a.md"), "短");
  EXPECT_EQ(readTextFile(dir / "vellora/cards/empty.md"), "");
  EXPECT_TRUE(pathExists(dir / "vellora/cards/a.md"));
  EXPECT_TRUE(pathExists(dir / "vellora/cards"));
  EXPECT_FALSE(pathExists(dir / "vellora/cards/missing.md"));
  // a.md is a plain file, so nothing can lie below it. The answer has to be false here, not an
  // error.
  EXPECT_FALSE(pathExists(dir / "vellora/cards/a.md/below"));

  Json entries = listFolder(dir / "vellora/cards");
  // Sorting frees the comparison from the order in which the folder is read; '.' sorts before 'a',
  // so .versions comes first.
  std::sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) { return a["name"] < b["name"]; });
  EXPECT_EQ(entries, Json::parse(R"([
    {"name":".versions","isFile":false,"isDirectory":true,"isSymlink":false},
    {"name":"a.md","isFile":true,"isDirectory":false,"isSymlink":false},
    {"name":"empty.md","isFile":true,"isDirectory":false,"isSymlink":false}])"));
}

TEST(FileOps, RefusesTextThatIsNotUtf8AndLeavesTheFileAlone) {
  TempFolder dir;
  dir.write("big5.md", "\xA5\x64\xA4\xF9");  // "卡片" in Big5
  EXPECT_EQ(failureText([&] { readTextFile(dir / "big5.md"); }),
            "read " + (dir / "big5.md") + " failed: stream did not contain valid UTF-8");
  EXPECT_EQ(dir.read("big5.md"), "\xA5\x64\xA4\xF9");
  // readFile hands out the raw bytes with no UTF-8 check; only the text variant refuses them.
  EXPECT_EQ(readFile(dir / "big5.md"), "\xA5\x64\xA4\xF9");
}

TEST(FileOps, ListsNamesThatAreNotUtf8WithReplacementCharacters) {
  TempFolder dir;
  dir.write("x\xFFy.md", "");
  // The single byte FF becomes U+FFFD, three bytes in UTF-8. The listed name no longer equals the
  // name on disk, so a path built from it would not reach this file.
  EXPECT_EQ(listFolder(dir.str())[0]["name"], "x\xEF\xBF\xBDy.md");
}

TEST(FileOps, RenamesAndCopiesOverExistingTargets) {
  TempFolder dir;
  dir.write("index.json.tmp", "new");
  dir.write("index.json", "old");
  renamePath(dir / "index.json.tmp", dir / "index.json");
  EXPECT_EQ(dir.read("index.json"), "new");
  EXPECT_FALSE(pathExists(dir / "index.json.tmp"));

  dir.write("backup/index.json", "stale");
  copyFile(dir / "index.json", dir / "backup/index.json");
  EXPECT_EQ(dir.read("backup/index.json"), "new");
  EXPECT_EQ(dir.read("index.json"), "new");
}

// What a flush saw at the moment it was called: the kind of descriptor and what the folder then held.
struct FlushSeen {
  bool folder;
  // A descriptor carries no path, so the inode is what tells which folder was flushed.
  ino_t inode;
  std::string temporary;
  std::string target;
};

// The order matters for a crash: a rename that reached the disk before the data could leave the
// target name on incomplete text, and without the folder flush the rename itself could be lost.
TEST(FileOps, FlushesTheWrittenFileBeforeTheRenameAndTheFolderAfterIt) {
  TempFolder dir;
  dir.write("cards/a.md", "old");
  std::vector<FlushSeen> seen;
  // Runs inside writeFile and renamePath, so it records the state in mid-operation. It then does
  // the real flush and passes its result on, so the operation continues as usual.
  const FlushToDevice watch = [&](int fd) {
    struct stat info {};
    fstat(fd, &info);
    // Checked before reading, because the temporary name is gone by the time the rename flushes
    // the folder.
    const bool exists = pathExists(dir / "cards/a.md.tmp");
    seen.push_back(
        {S_ISDIR(info.st_mode), info.st_ino, exists ? dir.read("cards/a.md.tmp") : "(none)", dir.read("cards/a.md")});
    return flushWithFsync(fd);
  };
  writeFile(dir / "cards/a.md.tmp", "new text", watch);
  renamePath(dir / "cards/a.md.tmp", dir / "cards/a.md", watch);

  struct stat folder {};
  stat((dir / "cards").c_str(), &folder);
  // Fatal on mismatch, since the lines below index both entries. One flush comes from the write
  // and one from the rename: source and target share a folder, which is flushed once.
  ASSERT_EQ(seen.size(), 2u);
  // The whole new text is flushed while the old file is still in place; the folder once the rename is done.
  EXPECT_FALSE(seen[0].folder);
  EXPECT_EQ(seen[0].temporary, "new text");
  EXPECT_EQ(seen[0].target, "old");
  EXPECT_TRUE(seen[1].folder);
  EXPECT_EQ(seen[1].inode, folder.st_ino);
  EXPECT_EQ(seen[1].temporary, "(none)");
  EXPECT_EQ(seen[1].target, "new text");

  // A move between folders flushes both: the new entry and the removed one.
  seen.clear();
  // Written by the helper, which does not go through the watch, so both entries counted below come
  // from the rename.
  dir.write("staging/b.md", "b");
  renamePath(dir / "staging/b.md", dir / "cards/b.md", watch);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].folder && seen[1].folder);
  // Differing inodes show that two folders were flushed, not one twice; which goes first is left
  // open.
  EXPECT_NE(seen[0].inode, seen[1].inode);
}

TEST(FileOps, ReportsAFailedFlushAsAFailedWriteOrRename) {
  TempFolder dir;
  dir.write("a.md", "old");
  const FlushToDevice failing = [](int) {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(failureText([&] { writeFile(dir / "a.md.tmp", "new", failing); }),
            "write " + (dir / "a.md.tmp") + " failed: Input/output error");
  EXPECT_EQ(dir.read("a.md"), "old");
  // The cause is EIO and not a missing file, so the temporary file outlived the failed write. The
  // folder flush follows the rename, so this error does not tell a caller that the old a.md is
  // still in place.
  EXPECT_EQ(failureText([&] { renamePath(dir / "a.md.tmp", dir / "a.md", failing); }),
            "rename " + (dir / "a.md.tmp") + " to " + (dir / "a.md") + " failed: Input/output error");
}

TEST(FileOps, RemovesFilesAndWholeFolders) {
  TempFolder dir;
  dir.write("snapshots/a/b.md", "x");
  dir.write("c.md", "x");
  removePath(dir / "c.md", false);
  EXPECT_FALSE(pathExists(dir / "c.md"));
  // Without the recursive flag a folder that holds something is refused, and its contents must
  // survive the attempt.
  EXPECT_NE(failureText([&] { removePath(dir / "snapshots", false); }), "");
  EXPECT_TRUE(pathExists(dir / "snapshots/a/b.md"));
  removePath(dir / "snapshots", true);
  EXPECT_FALSE(pathExists(dir / "snapshots"));
}

TEST(FileOps, ReportsTheFailedStepWithThePathAndTheCause) {
  TempFolder dir;
  dir.write("file", "x");
  const std::string missing = dir / "missing";
  struct Case {
    std::function<void()> run;
    std::string expected;
  };
  // Each message is the step, the path or paths as given, and the system's cause. Removing a
  // missing path fails even with the recursive flag, unlike std::filesystem::remove_all, which
  // reports zero removed.
  const std::vector<Case> cases = {
      {[&] { readTextFile(missing); }, "read " + missing + " failed: No such file or directory"},
      {[&] { readTextFile(dir.str()); }, "read " + dir.str() + " failed: Is a directory"},
      {[&] { writeFile(dir / "missing/a.md", "x"); },
       "write " + (dir / "missing/a.md") + " failed: No such file or directory"},
      {[&] { listFolder(missing); }, "read dir " + missing + " failed: No such file or directory"},
      {[&] { makeFolder(dir / "file/sub", true); }, "mkdir " + (dir / "file/sub") + " failed: Not a directory"},
      {[&] { makeFolder(dir / "file", false); }, "mkdir " + (dir / "file") + " failed: File exists"},
      {[&] { removePath(missing, false); }, "remove " + missing + " failed: No such file or directory"},
      {[&] { removePath(missing, true); }, "remove " + missing + " failed: No such file or directory"},
      {[&] { renamePath(missing, dir / "b"); },
       "rename " + missing + " to " + (dir / "b") + " failed: No such file or directory"},
      {[&] { copyFile(missing, dir / "b"); },
       "copy " + missing + " to " + (dir / "b") + " failed: No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureText(c.run), c.expected);
}

TEST(OpenRule, AdmitsLinksTheDataFolderAndTheLatestExportFolder) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "Tavik/vellora");
  std::filesystem::create_directories(dir / "export1");
  std::filesystem::create_directories(dir / "export2");
  // Has the right name but is a plain file, so the name alone must not be enough.
  dir.write("other/vellora", "a file, not a folder");
  OpenRule rule;

  struct Case {
    std::string target;
    bool admitted;
  };
  const std::vector<Case> before = {
      {"https://example.com/a?b", true},
      {"http://localhost:8080", true},
      {"mailto:someone@example.com", true},
      {"tel:0912345678", true},
      {"https://中文.tw/卡片", true},
      {"mailto:張三@example.com", true},
      {"https://_x", true},
      {"https://-x.com", false},
      {"https://。x", false},
      {"https://中", false},  // one word character and nothing after it
      {"mailto:", false},
      {"https://", false},
      {"https://x", false},  // needs one more character after the word character
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"HTTPS://example.com", false},
      {"https://exa\nmple.com", false},
      {"https:// example.com", false},
      {"data:text/html,<script>", false},
      {dir / "Tavik/vellora", true},
      {dir / "Tavik/vellora/", true},
      {dir / "Tavik/vellora/../vellora", false},
      {dir / "Tavik", false},
      {dir / "other/vellora", false},
      {dir / "missing/vellora", false},
      {dir / "export1", false},
      {"Tavik/vellora", false},
  };
  // Turns the CommandError of a refusal into false, so that admitted and refused targets share one
  // table.
  auto check = [&](const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      bool admitted = true;
      try {
        rule.admit(c.target);
      } catch (const CommandError&) {
        admitted = false;
      }
      EXPECT_EQ(admitted, c.admitted) << c.target;
    }
  };
  check(before);

  rule.rememberExportFolder(dir / "export1");
  check({{dir / "export1", true}, {dir / "export2", false}});
  // Replaces the earlier folder instead of adding to it, so export1 is refused again.
  rule.rememberExportFolder(dir / "export2");
  check({{dir / "export1", false}, {dir / "export2", true}, {dir / "export2/", true}});

  const OpenTarget folder = rule.admit(dir / "Tavik//vellora/");
  EXPECT_EQ(folder.kind, OpenTarget::Kind::Folder);
  // The value is the cleaned path, with the doubled and the trailing slash gone, not the text
  // passed in.
  EXPECT_EQ(folder.value, dir / "Tavik/vellora");
  EXPECT_EQ(rule.admit("https://a.b").kind, OpenTarget::Kind::Link);
}

}  // namespace
}  // namespace tavik::services
