/*
 * Runs the ask_cli commands through a Dispatcher, with shell scripts in a temporary home in place
 * of the tools. call() hands over the arguments, blocks until the command answers and then waits
 * for its channel to be let go of. Events from a test's runs gather in one log, so a table that
 * runs several tools compares only what was added since the row began.
 */
#include "ask_cli/commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "ask_cli/tests/fake_tools.hpp"
#include "lib/task_pool.hpp"

namespace tavik::ask_cli {
namespace {
using namespace testing;

// Forwards to the test's log, so the events outlive the channel that the command lets go of.
class ForwardingChannel : public Channel {
 public:
  explicit ForwardingChannel(RecordingChannel& log) : log_(log) {}
  void send(const Json& message) override { log_.send(message); }

 private:
  RecordingChannel& log_;
};

class CommandsTest : public FakeToolTest {
 protected:
  CommandsTest() { registerAskCliCommands(dispatcher_); }

  // Calls a command the way the page does; the channel argument "events" becomes a fresh channel
  // that only the command holds, so the test can see when the host lets go of it.
  Answer call(const std::string& name, Json args) {
    // The throw shows up in the answer after the prefix that names the argument, as
    // "...`ask_cli_stream`: not a channel".
    CallContext context{[this](const Json& value) -> ChannelPtr {
      if (value != "events") throw CommandError("not a channel");
      auto channel = std::make_shared<ForwardingChannel>(log_);
      // Only a weak pointer is kept, because a shared one would hold the channel open and
      // released_ could not become true.
      lastChannel_ = channel;
      return channel;
    }};
    std::promise<Answer> answer;
    dispatcher_.dispatch(name, std::move(args), context, [&answer](Answer a) { answer.set_value(std::move(a)); });
    // The command's worker may still hold its copy of the channel for a moment after answering.
    auto result = answer.get_future().get();
    // When a call fails before a channel is made, the weak pointer is still empty and counts as
    // expired, so this returns at once.
    released_ = eventually([this] { return lastChannel_.expired(); }, std::chrono::seconds(5));
    return result;
  }

  Json streamArgs(const std::string& provider) {
    return Json{{"provider", provider}, {"prompt", "p"}, {"reqId", "r"}, {"onEvent", "events"}};
  }

  // Declared before the dispatcher that submits jobs to it, so it is built first and destroyed
  // after it.
  TaskPool pool_;
  Dispatcher dispatcher_{[this](std::function<void()> job) { pool_.submit(std::move(job)); }};
  RecordingChannel log_;
  std::weak_ptr<Channel> lastChannel_;
  bool released_ = false;
};

TEST_F(CommandsTest, ArgumentsAreReadInOrderAndBadOnesRejectBeforeAnythingRuns) {
  // The script leaves a file behind when it runs, so one check after the table covers the rows
  // together.
  installTool("claude", R"(touch "$HOME/ran")");
  struct Row {
    const char* name;
    Json args;
    std::string error;
  };
  auto without = [this](const char* key) {
    auto args = streamArgs("claude");
    args.erase(key);
    return args;
  };
  auto with = [this](const char* key, Json value) {
    auto args = streamArgs("claude");
    args[key] = std::move(value);
    return args;
  };
  for (const auto& row : std::vector<Row>{
           {"no provider", without("provider"),
            "invalid args `provider` for command `ask_cli_stream`: command ask_cli_stream missing required key "
            "provider"},
           {"model not text", with("model", 5), "invalid args `model` for command `ask_cli_stream`: "},
           {"no prompt", without("prompt"), "invalid args `prompt` for command `ask_cli_stream`: "},
           {"no request id", without("reqId"), "invalid args `reqId` for command `ask_cli_stream`: "},
           {"no channel", without("onEvent"), "invalid args `onEvent` for command `ask_cli_stream`: "},
           {"not a channel", with("onEvent", "x"),
            "invalid args `onEvent` for command `ask_cli_stream`: not a channel"},
           {"unknown provider", streamArgs("CLAUDE"), "unknown cli provider: CLAUDE"},
       }) {
    const auto answer = call("ask_cli_stream", row.args);
    EXPECT_FALSE(answer.ok) << row.name;
    // Only the start is compared, since some rows leave out the detail after the colon. A shorter
    // answer still fails, as substr then returns all of it.
    EXPECT_EQ(answer.error.substr(0, row.error.size()), row.error) << row.name;
  }
  EXPECT_FALSE(std::filesystem::exists(home() / "ran"));
}

TEST_F(CommandsTest, ARunResolvesWithNullAfterItsLastEventAndReleasesTheChannel) {
  struct Row {
    const char* name;
    Json model;
    std::string body;
    std::vector<Json> events;
  };
  // Exit code 2 still gives an ok answer with null: a failing tool is reported as an event, not as
  // a rejected command.
  for (const auto& row : std::vector<Row>{
           {"done", nullptr, "cat >/dev/null; printf 答", {chunk("答"), done()}},
           {"non-zero exit travels on the channel", "m", "cat >/dev/null; exit 2", {exited(2, "")}},
       }) {
    installTool("claude", row.body);
    auto args = streamArgs("claude");
    args["model"] = row.model;
    // The log is shared by the rows. The first leaves two events, chunk and done, so the second
    // compares from index 2 on.
    const auto before = log_.events().size();
    const auto answer = call("ask_cli_stream", args);
    EXPECT_TRUE(answer.ok) << row.name << ": " << answer.error;
    EXPECT_EQ(answer.value, nullptr) << row.name;
    const auto events = log_.events();
    EXPECT_EQ(std::vector<Json>(events.begin() + static_cast<long>(before), events.end()), row.events) << row.name;
    EXPECT_TRUE(released_) << row.name;
  }
}

TEST_F(CommandsTest, CancelNeedsARequestIdAndAnswersNullWithoutARun) {
  // No run with this id was started, and cancelling it is still not an error.
  EXPECT_EQ(call("cancel_ask_cli", Json{{"reqId", "none"}}).value, nullptr);
  const auto answer = call("cancel_ask_cli", Json::object());
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error,
            "invalid args `reqId` for command `cancel_ask_cli`: command cancel_ask_cli missing required key reqId");
}

}  // namespace
}  // namespace tavik::ask_cli
