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

const std::string kHint =
    "\n提示:這支 CLI 是 Node 程式,但系統找不到 node。請安裝 Node.js(https://nodejs.org/)後重開Tavik再試。";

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
  EXPECT_EQ(channel.output(), "[-p][--tools][]" + prompt);
  EXPECT_EQ(channel.events().back(), done());
}

TEST_F(RunTest, ExitIsReportedWithTrimmedStandardErrorAndTheNodeHint) {
  struct Row {
    const char* name;
    std::string body;
    Json last;
  };
  for (const auto& row : std::vector<Row>{
           {"exit 0", "exit 0", done()},
           {"exit 2", R"(printf '  boom \n' >&2; exit 2)", error("claude exit Some(2); stderr=boom")},
           {"node missing", R"(echo "/usr/bin/env: 'node': No such file or directory" >&2; exit 127)",
            error("claude exit Some(127); stderr=/usr/bin/env: 'node': No such file or directory" + kHint)},
           {"127 without node", R"(echo 'Node missing' >&2; exit 127)",
            error("claude exit Some(127); stderr=Node missing")},
           {"node with another code", R"(echo node >&2; exit 1)", error("claude exit Some(1); stderr=node")},
           {"blank stderr", R"(printf ' \n\t' >&2; exit 3)", error("claude exit Some(3); stderr=<empty>")},
           {"stderr not UTF-8", R"(printf 'bad \377' >&2; exit 3)", error("claude exit Some(3); stderr=<empty>")},
           {"ended by a signal", "kill -TERM $$", error("claude exit Some(143); stderr=<empty>")},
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
    EXPECT_EQ(runCli({row.provider, std::nullopt, "p", "r1"}, channel), row.expected) << row.name;
    EXPECT_TRUE(channel.events().empty()) << row.name;
  };
  for (const auto& row : std::vector<Row>{
           {"letter case differs", "Claude", "unknown cli provider: Claude"},
           {"another tool", "gpt", "unknown cli provider: gpt"},
           {"empty", "", "unknown cli provider: "},
           {"tool not installed", "claude", "spawn claude failed: No such file or directory (tried claude)"},
           {"dangling launcher", "codex", "spawn codex failed: No such file or directory (tried codex)"},
       }) {
    run(row);
  }
  env().set("TMPDIR", (home() / "not-a-folder").string());
  writeFile(home() / "not-a-folder", "");
  for (const auto& row : std::vector<Row>{
           {"codex work folder", "codex", "create codex workdir failed: Not a directory"},
           {"claude work folder", "claude", "create claude workdir failed: Not a directory"},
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
  EXPECT_EQ(runCli({"claude", std::nullopt, std::string(1 << 20, 'p'), "r1"}, channel),
            "write stdin failed: Broken pipe");
  EXPECT_TRUE(channel.events().empty());
  expectNoChildren();
}

TEST_F(RunTest, AToolThatReadsNoInputAndWritesNothingCanStillBeCancelledAndIsReaped) {
  // Neither reads its input nor exits: the prompt write blocks until the cancel kills the tool.
  installTool("claude", "echo $$ > \"$HOME/tool.pid\"; exec sleep 1000");
  RecordingChannel channel;
  auto run = startRun({"claude", std::nullopt, std::string(1 << 20, 'p'), "stuck"}, channel);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home() / "tool.pid"); }));
  const pid_t tool = readPid(home() / "tool.pid");
  // A cancel that comes before the run has registered finds nothing, so it is repeated.
  ASSERT_TRUE(eventually([&] {
    EXPECT_EQ(cancelAskCli("stuck"), std::nullopt);
    return processGone(tool);
  }));
  EXPECT_EQ(run.get(), "write stdin failed: Broken pipe");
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
  EXPECT_EQ(channel.events(),
            (std::vector<Json>{chunk("ok"), error("claude exit Some(5); stderr=" + std::string(1 << 20, 'e'))}));
}

TEST_F(RunTest, SeveralRunsAtOnceKeepTheirOwnOutput) {
  installTool("claude", "cat");
  constexpr int kRuns = 8;
  std::vector<RecordingChannel> channels(kRuns);
  std::vector<std::future<std::optional<std::string>>> runs;
  std::vector<std::string> prompts;
  for (int i = 0; i < kRuns; ++i) {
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
