/*
 * Checks cancelling by request id and the host's exit against real processes. The tests with a
 * tool install a shell script as claude, start a run on the side and wait for its output before
 * they act, so the tool is known to be running. The outcome is read from the run's result, its
 * recorded events and the processes left over.
 */
#include "ask_cli/cancel.hpp"

#include <gtest/gtest.h>

#include "ask_cli/commands.hpp"
#include "ask_cli/tests/fake_tools.hpp"

namespace tavik::ask_cli {
namespace {
using namespace testing;
using CancelTest = FakeToolTest;

// A tool with one grandchild in its group and one that left for a session of its own; both hold
// the output pipe open, so the run ends only when the whole tree is gone.
const char* kToolWithGrandchildren = R"(sleep 1000 &
echo $! > "$HOME/grandchild.pid"
setsid sleep 1000 &
echo $! > "$HOME/detached.pid"
echo $$ > "$HOME/tool.pid"
echo started
wait)";

TEST_F(CancelTest, CancelKillsTheWholeTreeAndTheRunReportsTheKilledToolsExit) {
  installTool("claude", kToolWithGrandchildren);
  RecordingChannel channel;
  auto run = startRun({"claude", std::nullopt, "p", "req"}, channel);
  ASSERT_TRUE(eventually([&] { return channel.output() == "started\n"; }));
  // All three pid files are written before "started" is printed, so they are complete by now.
  const std::vector<pid_t> tree{readPid(home() / "tool.pid"), readPid(home() / "grandchild.pid"),
                                readPid(home() / "detached.pid")};

  EXPECT_EQ(cancelAskCli("req"), std::nullopt);
  ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(run.get(), std::nullopt);
  // A cancelled run is no failure: it ends with an ordinary exit event, 137 being 128 plus
  // SIGKILL's 9.
  EXPECT_EQ(channel.events(), (std::vector<Json>{chunk("started\n"), exited(137, "")}));
  for (pid_t pid : tree) EXPECT_TRUE(eventually([&] { return processGone(pid); })) << pid;
  EXPECT_EQ(cancelAskCli("req"), std::nullopt);
  expectNoChildren();
}

TEST_F(CancelTest, CancellingAnIdWithoutARunDoesNothing) { EXPECT_EQ(cancelAskCli("never-used"), std::nullopt); }

TEST_F(CancelTest, ALaterRunWithTheSameIdTakesOverItsCancelAndTheHostsExitKillsBoth) {
  installTool("claude", "echo started; exec sleep 1000");
  RecordingChannel first;
  RecordingChannel second;
  auto firstRun = startRun({"claude", std::nullopt, "", "same"}, first);
  ASSERT_TRUE(eventually([&] { return first.output() == "started\n"; }));
  auto secondRun = startRun({"claude", std::nullopt, "", "same"}, second);
  ASSERT_TRUE(eventually([&] { return second.output() == "started\n"; }));

  // The second run took the first one's place under this id, so only the second tool is killed.
  EXPECT_EQ(cancelAskCli("same"), std::nullopt);
  ASSERT_EQ(secondRun.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(second.events().back(), exited(137, ""));
  EXPECT_EQ(firstRun.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

  // The first entry is out of the id map but still tracked, which is how the host's exit reaches
  // it.
  stopAskCliRuns();
  ASSERT_EQ(firstRun.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(first.events().back(), exited(137, ""));
  expectNoChildren();
}

}  // namespace
}  // namespace tavik::ask_cli
