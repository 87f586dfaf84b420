/*
 * Checks where claude and codex are found, using folder trees built in temporary directories and
 * settings passed in a ToolEnv. The codex tests need files that look like real binaries, so they
 * copy the head of the running test program and alter its machine number to get a foreign one.
 * CodexPackage lays out an npm install for the tests that go from a launcher link to the binary.
 * Table rows build their own directories, so the files of one row can't decide the result of
 * another.
 */
#include "ask_cli/locate.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ask_cli/tests/temp_dir.hpp"

namespace tavik::ask_cli {
namespace {
namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

// An environment that sees only the temporary home, so the machine's own tools never interfere.
ToolEnv homeOnly(const fs::path& home) { return ToolEnv{home.string(), std::nullopt, std::nullopt, std::nullopt, ""}; }

TEST(Locate, KnownFoldersAreTriedInOrderAndOnlyFilesCount) {
  struct Row {
    const char* name;
    std::vector<std::string> files;  // relative to home
    std::vector<std::string> folders;
    std::string expected;  // relative to home, or the bare name
  };
  // The second and third rows list the losing file first, so it is also created first: the winner
  // comes from the order of the folders, not from the age of the files.
  for (const auto& row : std::vector<Row>{
           {"nothing installed", {}, {}, "claude"},
           {"first folder wins", {".bun/bin/claude", ".local/bin/claude"}, {}, ".local/bin/claude"},
           {"npm-global before volta", {".volta/bin/claude", ".npm-global/bin/claude"}, {}, ".npm-global/bin/claude"},
           {"pnpm's default folder", {".local/share/pnpm/claude"}, {}, ".local/share/pnpm/claude"},
           {"a folder of that name is passed over", {".volta/bin/claude"}, {".local/bin/claude"}, ".volta/bin/claude"},
       }) {
    TempDir home;
    for (const auto& file : row.files) writeFile(home.path() / file, "#!/bin/sh\n", true);
    for (const auto& folder : row.folders) fs::create_directories(home.path() / folder);
    // The bare name is what a failed search returns, so it must not be joined to the home folder.
    const auto expected = row.expected == "claude" ? row.expected : (home.path() / row.expected).string();
    EXPECT_EQ(findClaude(homeOnly(home.path())), expected) << row.name;
  }
}

TEST(Locate, PnpmAndNpmPrefixComeFromTheirSettings) {
  TempDir home;
  TempDir pnpm;
  TempDir prefix;
  auto env = homeOnly(home.path());
  env.pnpmHome = pnpm.path().string();
  env.npmPrefix = prefix.path().string();
  // The pnpm folder is used as it stands, while the npm prefix gets "bin" added. Both come after
  // the four fixed folders under home.
  EXPECT_EQ(knownToolDirs(env), (std::vector<fs::path>{home.path() / ".local/bin", home.path() / ".npm-global/bin",
                                                       home.path() / ".volta/bin", home.path() / ".bun/bin",
                                                       pnpm.path(), prefix.path() / "bin"}));

  // With the direct settings gone, the fallbacks decide: pnpm's folder comes from the XDG data
  // folder and the npm prefix from .npmrc.
  env.pnpmHome.reset();
  env.npmPrefix.reset();
  env.xdgDataHome = "/data";
  // The prefix comes after a comment and another key and has spaces around its equals sign. Its ~
  // stands for the home folder, giving home/.npm-packages and then its bin folder.
  writeFile(home.path() / ".npmrc", "; comment\ncolor=false\nprefix = ~/.npm-packages\n");
  const auto dirs = knownToolDirs(env);
  // Stops the test here when the count is off, because the next lines index entries 4 and 5.
  ASSERT_EQ(dirs.size(), 6u);
  EXPECT_EQ(dirs[4], fs::path("/data/pnpm"));
  EXPECT_EQ(dirs[5], home.path() / ".npm-packages/bin");
}

TEST(Locate, NpmPrefixDefaultsToTheFolderAboveNode) {
  TempDir root;
  writeFile(root.path() / "node-install/bin/node", "#!/bin/sh\n", true);
  fs::create_directories(root.path() / "links");
  // The link must be followed before going up two folders: links/node leads to
  // node-install/bin/node and so to node-install. Going up from the link itself would give the
  // root folder.
  fs::create_symlink(root.path() / "node-install/bin/node", root.path() / "links/node");
  // No home is set, so no .npmrc can supply the prefix and it has to come from node on the search
  // path.
  ToolEnv env{std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              "relative/dir:" + (root.path() / "links").string()};
  EXPECT_EQ(npmGlobalPrefix(env), root.path() / "node-install");
  env.path = "";
  EXPECT_EQ(npmGlobalPrefix(env), std::nullopt);
}

TEST(Locate, NothingSetGivesTheBareNames) {
  // Finding nothing is not an error here; the caller gets the plain name back.
  const ToolEnv none{};
  EXPECT_EQ(findClaude(none), "claude");
  EXPECT_EQ(findCodex(none), "codex");
}

// The head of a binary built for this machine, and the same head for another machine.
std::string nativeBinary() {
  // The running test program is a binary for this machine, whichever that is. 64 bytes are the
  // size of a 64-bit ELF header.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string head(64, '\0');
  self.read(head.data(), static_cast<std::streamsize>(head.size()));
  return head;
}

std::string foreignBinary() {
  auto head = nativeBinary();
  // XOR with a non-zero value changes the byte whatever it was, so the result differs from this
  // machine's number. On x86-64, for example, 0x3E becomes 0x41.
  head[18] = static_cast<char>(head[18] ^ 0x7F);  // e_machine
  return head;
}

TEST(Locate, NativeCodexIsSearchedDepthFirstWithinNineLevels) {
  struct Row {
    const char* name;
    std::vector<std::string> files;  // relative to the package folder
    std::vector<std::string> folders;
    std::string expected;                   // relative to the package folder, empty for none
    std::vector<std::string> foreign = {};  // binaries for other machines
  };
  // The package folder is level 0, so a file in folder 8 sits on the ninth level and is still
  // found, while one in folder 9 is not.
  const std::string eight = "1/2/3/4/5/6/7/8/";
  // In the row with "a/b/codex" and "codex", a search that went into folders first would return
  // the deeper file. In the row with foreign binaries, a match for another machine doesn't end the
  // search, even at the top.
  for (const auto& row : std::vector<Row>{
           {"eight levels down", {eight + "codex"}, {}, eight + "codex"},
           {"nine levels down", {eight + "9/codex"}, {}, ""},
           {"ASCII case ignored", {"vendor/CoDeX"}, {}, "vendor/CoDeX"},
           {"other names do not count", {"bin/codex.js", "codex-x"}, {}, ""},
           {"a folder named codex is searched", {"codex/codex"}, {}, "codex/codex"},
           {"own entries before sub-folders", {"a/b/codex", "codex"}, {"a", "z"}, "codex"},
           {"other machines' binaries are passed over",
            {"vendor/this-machine/codex/codex"},
            {},
            "vendor/this-machine/codex/codex",
            {"codex", "vendor/other-machine/codex/codex"}},
           {"only other machines' binaries", {}, {}, "", {"vendor/other-machine/codex/codex"}},
       }) {
    TempDir package;
    for (const auto& folder : row.folders) fs::create_directories(package.path() / folder);
    for (const auto& file : row.files) writeFile(package.path() / file, nativeBinary(), true);
    for (const auto& file : row.foreign) writeFile(package.path() / file, foreignBinary(), true);
    const auto found = findNativeExe(package.path(), 0);
    if (row.expected.empty())
      EXPECT_EQ(found, std::nullopt) << row.name;
    else
      EXPECT_EQ(found, package.path() / row.expected) << row.name;
  }
  // A missing folder gives no result and doesn't throw.
  EXPECT_EQ(findNativeExe("/no/such/folder", 0), std::nullopt);
}

TEST(Locate, CodexPrefersTheNativeBinaryThenTheWrapperThenKnownFolders) {
  struct Row {
    const char* name;
    std::vector<std::string> files;  // relative to home; the npm prefix is home/prefix
    std::string expected;
  };
  const std::string native = "prefix/lib/node_modules/@openai/codex/vendor/x86_64-unknown-linux-musl/codex/codex";
  // In the second row prefix/bin wins over .local/bin, although knownToolDirs() lists the prefix
  // last: codex looks at the npm prefix before it goes through the known folders.
  for (const auto& row : std::vector<Row>{
           {"native binary", {native, "prefix/bin/codex", ".local/bin/codex"}, native},
           {"wrapper before known folders", {"prefix/bin/codex", ".local/bin/codex"}, "prefix/bin/codex"},
           {"known folder", {".bun/bin/codex"}, ".bun/bin/codex"},
           {"bare name", {}, "codex"},
       }) {
    TempDir home;
    // Only the native path gets a binary head. The others are scripts, which can be found as
    // launchers but not as native binaries.
    for (const auto& file : row.files)
      writeFile(home.path() / file, file == native ? nativeBinary() : "#!/bin/sh\n", true);
    auto env = homeOnly(home.path());
    env.npmPrefix = (home.path() / "prefix").string();
    const auto expected = row.expected == "codex" ? row.expected : (home.path() / row.expected).string();
    EXPECT_EQ(findCodex(env), expected) << row.name;
  }
}

// codex as npm installs it: <prefix>/bin/codex links to the package's Node launcher, and the package
// carries the native binaries of every platform deep below it.
struct CodexPackage {
  fs::path folder;  // <prefix>/lib/node_modules/@openai/codex
  fs::path native;  // this machine's binary

  // With an empty head the native file is not written, but its path is still set, so the package
  // holds only the foreign binary.
  CodexPackage(const fs::path& prefix, const std::string& nativeHead) {
    folder = prefix / "lib/node_modules/@openai/codex";
    writeFile(folder / "package.json", R"({"name":"@openai/codex","bin":{"codex":"bin/codex.js"}})");
    writeFile(folder / "bin/codex.js", "#!/usr/bin/env node\n", true);
    // The altered head makes this binary foreign, since the test machine may be of any kind.
    writeFile(folder / "node_modules/@openai/codex-linux-arm64/vendor/aarch64-unknown-linux-musl/bin/codex",
              foreignBinary(), true);
    native = folder / "node_modules/@openai/codex-linux-x64/vendor/x86_64-unknown-linux-musl/bin/codex";
    if (!nativeHead.empty()) writeFile(native, nativeHead, true);
  }

  // The launcher link in a folder, relative as npm makes it.
  fs::path linkFrom(const fs::path& dir) const {
    fs::create_directories(dir);
    // For home/.local/bin with the package under home/.local, the link reads
    // ../lib/node_modules/@openai/codex/bin/codex.js. It has to be resolved from its own folder,
    // not from the working directory.
    fs::create_symlink(fs::relative(folder / "bin/codex.js", dir), dir / "codex");
    return dir / "codex";
  }
};

TEST(Locate, ACodexLauncherGivesWayToItsPackagesNativeBinaryInEveryKnownFolder) {
  for (const bool npmrc : {false, true}) {
    for (const char* dir : {".local/bin", ".npm-global/bin", ".volta/bin", ".bun/bin", ".local/share/pnpm"}) {
      TempDir home;
      // Node is not on the search path, and an .npmrc prefix, when there is one, holds no codex.
      if (npmrc) writeFile(home.path() / ".npmrc", "prefix=~/.npm-packages\n");
      // The prefix is the parent of the known folder, so .local/bin gets its package in
      // .local/lib/node_modules, and .local/share/pnpm in .local/share/lib/node_modules.
      const CodexPackage package(home.path() / dir / "..", nativeBinary());
      package.linkFrom(home.path() / dir);
      // The expected path still contains "..", so it is made canonical before it is compared with
      // the resolved result.
      EXPECT_EQ(findCodex(homeOnly(home.path())), fs::canonical(package.native).string())
          << dir << (npmrc ? " with .npmrc" : "");
    }
  }
  // The prefix recorded in .npmrc leads there as well.
  TempDir home;
  writeFile(home.path() / ".npmrc", "prefix=~/.npm-global\n");
  const CodexPackage package(home.path() / ".npm-global", nativeBinary());
  package.linkFrom(home.path() / ".npm-global/bin");
  EXPECT_EQ(findCodex(homeOnly(home.path())), package.native.string());
}

TEST(Locate, TheLauncherStaysWhenNoNativeBinaryFits) {
  struct Row {
    const char* name;
    std::string nativeHead;  // empty: only the other platform's binary
    bool executable;
  };
  // Each row spoils one condition: the native file is missing, has no binary head, or lacks the
  // execute permission.
  for (const auto& row : std::vector<Row>{
           {"only another machine's binary", "", true},
           {"not a binary", "#!/bin/sh\n", true},
           {"not executable", nativeBinary(), false},
       }) {
    TempDir home;
    const CodexPackage package(home.path() / ".npm-global", row.nativeHead);
    if (!row.executable)
      fs::permissions(package.native, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::remove);
    const auto launcher = package.linkFrom(home.path() / ".npm-global/bin");
    // The result is the path of the link itself, not the codex.js it points to.
    EXPECT_EQ(findCodex(homeOnly(home.path())), launcher.string()) << row.name;
  }

  // A launcher outside any package, a dangling link and a link loop.
  TempDir home;
  // A plain file with no package around it: there is no binary to find beside it, so the script is
  // used.
  const auto script = writeFile(home.path() / ".local/bin/codex", "#!/bin/sh\n", true);
  EXPECT_EQ(findNativeBesideLauncher(script), std::nullopt);
  EXPECT_EQ(findCodex(homeOnly(home.path())), script.string());
  // The name must be free before a link can be made there, as create_symlink fails on an existing
  // path.
  fs::remove(script);
  // The link's target doesn't exist, so it counts neither as a launcher nor as a file in a known
  // folder, and the bare name is left.
  fs::create_symlink(home.path() / "gone/codex.js", script);
  EXPECT_EQ(findNativeBesideLauncher(script), std::nullopt);
  EXPECT_EQ(findCodex(homeOnly(home.path())), "codex");
  fs::remove(script);
  // The two links point at each other, so resolving either one fails. The lookup must take that as
  // not found and not throw.
  fs::create_symlink(home.path() / ".local/bin/loop", script);
  fs::create_symlink(script, home.path() / ".local/bin/loop");
  EXPECT_EQ(findNativeBesideLauncher(script), std::nullopt);
  EXPECT_EQ(findCodex(homeOnly(home.path())), "codex");
}

TEST(Locate, BareNamesAreResolvedOnAbsoluteSearchPathEntriesOnly) {
  TempDir root;
  writeFile(root.path() / "plain/tool", "not executable");
  writeFile(root.path() / "bin/tool", "#!/bin/sh\n", true);
  // Ahead of the right folder come a relative entry, a folder whose tool is not executable and an
  // empty entry. The search has to pass over all three.
  const auto path = "relative:" + (root.path() / "plain").string() + "::" + (root.path() / "bin").string();
  EXPECT_EQ(resolveProgram("tool", path), (root.path() / "bin/tool").string());
  EXPECT_EQ(resolveProgram("missing", path), std::nullopt);
  EXPECT_EQ(resolveProgram("tool", std::nullopt), std::nullopt);
  // A name that is already a path comes back unchanged, without a search path and without a check
  // that the file exists.
  EXPECT_EQ(resolveProgram("/given/path", std::nullopt), "/given/path");
}

}  // namespace
}  // namespace tavik::ask_cli
