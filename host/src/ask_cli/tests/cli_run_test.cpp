/*
 * Drives whole runs against fake tools and checks what the page would receive: text chunks in
 * order, then one closing event, either done or an exit code with a line from standard error. A
 * run that cannot start, or cannot deliver its prompt, returns a message instead and sends no
 * event. The megabyte prompts and error output are sized to overfill a pipe, which brings out
 * blocking and deadlock. One table feeds lastMeaningfulLine directly, without a process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask_cli/cancel.hpp"
#include "ask_cli/cli_run.hpp"
#include "ask_cli/tests/fake_tools.hpp"

namespace tavik::ask_cli {
namespace {
using namespace testing;
using RunTest = FakeToolTest;

// The character 中 is the bytes 344 270 255 in octal. Two of them come first, so only "a" may go
// out, and the held bytes join the next read to give "中b".
TEST_F(RunTest, OutputSplitInsideACharacterArrivesWholeAndInOrderThenOneDone) {
  // The second printf comes later, so the character's bytes reach the host in two reads.
  installTool("claude", R"(cat >/dev/null; printf 'a\344\270'; sleep 0.2; printf '\255b')");
  RecordingChannel channel;
  EXPECT_EQ(runCli({"claude", std::nullopt, "hi", "r1"}, channel), std::nullopt);
  EXPECT_EQ(channel.events(), (std::vector<Json>{chunk("a"), chunk("中b"), done()}));
  expectNoChildren();
}

TEST_F(RunTest, ClaudeGetsItsArgumentsAndTheWholePromptOnStandardInput) {
  installTool("claude", R"(printf '[%s]' "$@"; cat)");
  const std::string prompt = "第一行\n二 \"引號\" $HOME";
  RecordingChannel channel;
  EXPECT_EQ(runCli({"claude", "ignored-model", prompt, "r1"}, channel), std::nullopt);
  // The empty brackets are a real, empty argument after --tools. The model appears nowhere, as
  // claude's arguments leave it out, and the prompt's quotes and $HOME arrive as typed because no
  // shell expands them.
  EXPECT_EQ(channel.output(), "[-p][--tools][]" + prompt);
  EXPECT_EQ(channel.events().back(), done());
}

TEST(LastMeaningfulLine, KeepsTheToolsOwnWordsAndCutsTraces) {
  struct Row {
    const char* name;
    std::string stderrText;
    std::string line;
  };
  // The rows pull against each other: codex and node print the message before the trace, python
  // after it. "12: main" is a frame but "12:30" is not. In the last row the limit of 300 bytes
  // falls inside 中, whose three bytes start after 299 others, so the whole character goes.
  for (const auto& row : std::vector<Row>{
           {"codex before its backtrace",
            "Error: Not logged in\n\nStack backtrace:\n   0: <unknown>\n   1: <unknown>\n  12: main\n",
            "Error: Not logged in"},
           {"rust panic with its note",
            "thread 'main' panicked at src/main.rs:3:5:\nboom\nnote: run with `RUST_BACKTRACE=1` environment "
            "variable\n",
            "boom"},
           {"node frames after the message",
            "Error: connect ECONNREFUSED\n    at TCPConnectWrap.afterConnect (node:net:1595:16)\n    at "
            "node:internal/x:3:4\n",
            "Error: connect ECONNREFUSED"},
           {"python's message after its traceback",
            "Traceback (most recent call last):\n  File \"x.py\", line 1, in <module>\nValueError: bad\n",
            "ValueError: bad"},
           {"a time is no frame", "12:30 quota reset\n", "12:30 quota reset"},
           {"blank", " \n\t\n", ""},
           {"a long line is cut on a character", std::string(299, 'e') + "中", std::string(299, 'e')},
       }) {
    EXPECT_EQ(lastMeaningfulLine(row.stderrText), row.line) << row.name;
  }
}

TEST_F(RunTest, AFailedToolIsReportedWithItsExitCodeAndLastMeaningfulLine) {
  struct Row {
    const char* name;
    std::string body;
    Json last;
  };
  // Every row yields exactly one event, with the text trimmed, as in "  boom " giving "boom".
  // Standard error that is blank or not valid UTF-8 leaves the text empty, while the exit code is
  // still reported. The shell that signals itself with SIGTERM, 15, reports 128 + 15 = 143.
  for (const auto& row : std::vector<Row>{
           {"exit 0", "exit 0", done()},
           {"exit 2", R"(printf '  boom \n' >&2; exit 2)", exited(2, "boom")},
           {"node missing", R"(echo "/usr/bin/env: 'node': No such file or directory" >&2; exit 127)",
            exited(127, "/usr/bin/env: 'node': No such file or directory")},
           {"codex's not-logged-in text",
            R"(printf 'Error: Not logged in\n\nStack backtrace:\n   0: <unknown>\n' >&2; exit 1)",
            exited(1, "Error: Not logged in")},
           {"blank stderr", R"(printf ' \n\t' >&2; exit 3)", exited(3, "")},
           {"stderr not UTF-8", R"(printf 'bad \377' >&2; exit 3)", exited(3, "")},
           {"ended by a signal", "kill -TERM $$", exited(143, "")},
       }) {
    installTool("claude", row.body);
    RecordingChannel channel;
    EXPECT_EQ(runCli({"claude", std::nullopt, "", "r1"}, channel), std::nullopt) << row.name;
    EXPECT_EQ(channel.events(), std::vector<Json>{row.last}) << row.name;
  }
  expectNoChildren();
}

TEST_F(RunTest, RunsThatCannotStartSendNoEvent) {
  struct Row {
    const char* name;
    std::string provider;
    std::string expected;
  };
  // A launcher whose link leads nowhere is passed over; the error names the file it tried instead.
  std::filesystem::create_directories(home() / ".local/bin");
  std::filesystem::create_symlink(home() / "gone/codex.js", home() / ".local/bin/codex");
  const auto run = [](const Row& row) {
    RecordingChannel channel;
    auto failure = runCli({row.provider, std::nullopt, "p", "r1"}, channel).value_or("(none)");
    // Only the start is compared, since a missing tool's message goes on with the folders
    // searched.
    EXPECT_EQ(failure.substr(0, row.expected.size()), row.expected) << row.name << ": " << failure;
    EXPECT_TRUE(channel.events().empty()) << row.name;
    return failure;
  };
  for (const auto& row : std::vector<Row>{
           {"letter case differs", "Claude", "unknown cli provider: Claude"},
           {"another tool", "gpt", "unknown cli provider: gpt"},
           {"empty", "", "unknown cli provider: "},
       }) {
    run(row);
  }
  // A missing tool names what was looked for and where, the user's own folders and the search path.
  env().set("PATH", "/nowhere/bin:relative/bin");
  for (const auto& row : std::vector<Row>{
           {"tool not installed", "claude", "找不到 claude 命令列工具:在這些資料夾找過名為「claude」的程式:"},
           {"dangling launcher", "codex", "找不到 codex 命令列工具:在這些資料夾找過名為「codex」的程式:"},
       }) {
    const auto failure = run(row);
    // The separator after the folder shows that more follow it; the search path's entry must come
    // last, right before the advice.
    EXPECT_NE(failure.find((home() / ".local/bin").string() + "、"), std::string::npos) << failure;
    EXPECT_NE(failure.find("/nowhere/bin。請先安裝 " + row.provider + " 並在終端機登入一次,再回來試。"),
              std::string::npos)
        << failure;
    // Entries of PATH that are not absolute are not searched, so they must not be listed either.
    EXPECT_EQ(failure.find("relative"), std::string::npos) << failure;
  }
  // The temporary folder now is a plain file, so creating a folder below it fails with ENOTDIR.
  // Neither tool can be found here, so getting this message shows that the work folder is made
  // before the tool is started.
  env().set("TMPDIR", (home() / "not-a-folder").string());
  writeFile(home() / "not-a-folder", "");
  for (const auto& row : std::vector<Row>{
           {"codex work folder", "codex", "無法建立 codex 的工作資料夾:Not a directory"},
           {"claude work folder", "claude", "無法建立 claude 的工作資料夾:Not a directory"},
       }) {
    run(row);
  }
}

TEST_F(RunTest, ClaudeRunsInItsOwnWorkFolderNeverTheHosts) {
  installTool("claude", R"(cat >/dev/null; pwd)");
  RecordingChannel channel;
  EXPECT_EQ(runCli({"claude", std::nullopt, "p", "r1"}, channel), std::nullopt);
  const auto workDir = home() / "tmp/tavik-claude";
  EXPECT_EQ(channel.output(), workDir.string() + "\n");
  EXPECT_NE(workDir, std::filesystem::current_path());
  EXPECT_TRUE(std::filesystem::is_directory(workDir));
}

TEST_F(RunTest, CodexFoundAsANodeLauncherRunsItsPackagesNativeBinary) {
  // The launcher fails as it does without Node on the search path; the native binary is a real one.
  const auto package = home() / ".npm-global/lib/node_modules/@openai/codex";
  writeFile(package / "package.json", "{}");
  writeFile(package / "bin/codex.js", "#!/bin/sh\necho 'node: No such file or directory' >&2\nexit 127\n", true);
  const auto native = package / "node_modules/@openai/codex-linux-x64/vendor/x86_64-unknown-linux-musl/bin/codex";
  std::filesystem::create_directories(native.parent_path());
  // A shell script would not do here: the search accepts only ELF files built for the host's own
  // machine. The copy's folder lies six levels below the package, within the search's eight.
  std::filesystem::copy_file(TAVIK_NATIVE_TOOL, native);
  std::filesystem::create_directories(home() / ".npm-global/bin");
  std::filesystem::create_symlink("../lib/node_modules/@openai/codex/bin/codex.js", home() / ".npm-global/bin/codex");
  RecordingChannel channel;
  EXPECT_EQ(runCli({"codex", std::nullopt, "p", "r1"}, channel), std::nullopt);
  EXPECT_EQ(channel.output(), "native:p");
  EXPECT_EQ(channel.events().back(), done());
}

TEST_F(RunTest, CodexRunsInItsWorkFolderWithTheModelAndWithoutTheKeys) {
  // The fake reports its arguments, its folder and which of the watched variables it received.
  installTool("codex", R"(printf '[%s]' "$@"; printf '\n%s\n' "$PWD"
env | grep -E '^(CODEX_API_KEY|OPENAI_API_KEY|ANTHROPIC_API_KEY|CLAUDE_CODE_OAUTH_TOKEN|KEEP_ME)=' | sort; cat)");
  // The four keys must be gone from the child's environment, while KEEP_ME shows that other
  // variables are passed on.
  for (const char* name :
       {"CODEX_API_KEY", "OPENAI_API_KEY", "ANTHROPIC_API_KEY", "CLAUDE_CODE_OAUTH_TOKEN", "KEEP_ME"})
    env().set(name, "secret");
  const auto workDir = (home() / "tmp/tavik-codex").string();
  const std::string head = "[-a][never][-s][read-only][-C][" + workDir + "]";
  const std::string tail =
      "[exec][--json][--ephemeral][--skip-git-repo-check][--ignore-user-config][--ignore-rules][-]\n" + workDir +
      "\nKEEP_ME=secret\nprompt";
  struct Row {
    std::optional<std::string> model;
    std::string modelArgs;
  };
  // A missing, empty or blank model adds no -m at all; "  gpt-5\t" is trimmed to gpt-5. The pair
  // stands before exec, between head and tail.
  for (const auto& row : std::vector<Row>{
           {std::nullopt, ""},
           {"", ""},
           {" \t ", ""},
           {"  gpt-5\t", "[-m][gpt-5]"},
       }) {
    RecordingChannel channel;
    EXPECT_EQ(runCli({"codex", row.model, "prompt", "r1"}, channel), std::nullopt);
    EXPECT_EQ(channel.output(), std::string(head).append(row.modelArgs).append(tail)) << row.model.value_or("(none)");
    EXPECT_EQ(channel.events().back(), done());
  }
}

TEST_F(RunTest, AToolThatExitsWithoutReadingAMegabytePromptFailsTheWrite) {
  installTool("claude", "exit 0");
  RecordingChannel channel;
  // A megabyte is more than a pipe holds by default, so the write cannot finish into the buffer
  // and meets the closed read end. A short prompt could fit, and the write would then succeed.
  EXPECT_EQ(runCli({"claude", std::nullopt, std::string(1 << 20, 'p'), "r1"}, channel),
            "無法把問題交給 claude:Broken pipe");
  EXPECT_TRUE(channel.events().empty());
  expectNoChildren();
}

TEST_F(RunTest, AToolThatReadsNoInputAndWritesNothingCanStillBeCancelledAndIsReaped) {
  // Neither reads its input nor exits: the prompt write blocks until the cancel kills the tool.
  installTool("claude", "echo $$ > \"$HOME/tool.pid\"; exec sleep 1000");
  RecordingChannel channel;
  auto run = startRun({"claude", std::nullopt, std::string(1 << 20, 'p'), "stuck"}, channel);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home() / "tool.pid"); }));
  // exec keeps the shell's pid, so the file names the sleeping process itself.
  const pid_t tool = readPid(home() / "tool.pid");
  // A cancel that comes before the run has registered finds nothing, so it is repeated.
  ASSERT_TRUE(eventually([&] {
    EXPECT_EQ(cancelAskCli("stuck"), std::nullopt);
    return processGone(tool);
  }));
  // The kill closes the last read end, which wakes the blocked write with EPIPE; the run then
  // reports the undelivered prompt, not an exit code.
  EXPECT_EQ(run.get(), "無法把問題交給 claude:Broken pipe");
  EXPECT_TRUE(channel.events().empty());
  EXPECT_TRUE(processGone(tool));
  expectNoChildren();
}

TEST_F(RunTest, AMegabyteOnStandardErrorDoesNotDeadlockAMegabytePrompt) {
  // Without a reader draining standard error, the tool and the host would each wait on a full pipe.
  installTool("claude", R"(head -c 1048576 /dev/zero | tr '\0' e >&2; cat >/dev/null; printf ok; exit 5)");
  RecordingChannel channel;
  auto run = startRun({"claude", std::nullopt, std::string(1 << 20, 'p'), "r1"}, channel);
  ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(run.get(), std::nullopt);
  // The error text is one line of 1048576 letters, cut to 300 bytes; the tool reads its prompt
  // only after writing all of it.
  EXPECT_EQ(channel.events(), (std::vector<Json>{chunk("ok"), exited(5, std::string(300, 'e'))}));
}

TEST_F(RunTest, SeveralRunsAtOnceKeepTheirOwnOutput) {
  installTool("claude", "cat");
  constexpr int kRuns = 8;
  std::vector<RecordingChannel> channels(kRuns);
  std::vector<std::future<std::optional<std::string>>> runs;
  std::vector<std::string> prompts;
  for (int i = 0; i < kRuns; ++i) {
    // Each run has its own letter and its own length, from 100000 to 100049 letters plus the final
    // character, so mixed, swapped or cut output shows up.
    prompts.push_back(std::string(100000 + i * 7, static_cast<char>('a' + i)) + "終");
    runs.push_back(startRun({"claude", std::nullopt, prompts.back(), "run-" + std::to_string(i)}, channels[i]));
  }
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(runs[i].get(), std::nullopt);
    EXPECT_EQ(channels[i].output(), prompts[i]);
    EXPECT_EQ(channels[i].events().back(), done());
  }
  expectNoChildren();
}

}  // namespace
}  // namespace tavik::ask_cli
