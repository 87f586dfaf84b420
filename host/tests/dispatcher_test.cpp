/*
 * Checks how Dispatcher turns a command name and JSON arguments into an Answer. The fixture swaps
 * the task pool for a list, so MainThread commands answer inside dispatch, while a TaskPool
 * command answers when the test runs its stored job. Commands from addOwn can be called by name
 * alone; those from addService need a grant too. A handler fails by throwing, and the caller sees
 * that as an Answer with ok false and an error text.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavik {
namespace {

struct Fixture {
  std::vector<std::function<void()>> spawned;
  // The callback captures this, so a fixture must stay where it was built; a copy's dispatcher
  // would still fill the old list.
  Dispatcher dispatcher{[this](std::function<void()> job) { spawned.push_back(std::move(job)); }};

  std::optional<Answer> call(const std::string& name, Json args = Json::object()) {
    // The callback writes to this local by reference, so the helper suits only commands that
    // answer before dispatch returns. A TaskPool job run later would write to a variable that is
    // gone.
    std::optional<Answer> answer;
    dispatcher.dispatch(name, std::move(args), {}, [&answer](Answer a) { answer = std::move(a); });
    return answer;
  }
};

Handler returning(Json value) {
  return [value](const Json&, const CallContext&) { return value; };
}

TEST(Dispatcher, RoutesByNameAndChecksServiceOperationsAgainstThePermissionSet) {
  Fixture f;
  f.dispatcher.addOwn("system_accent", RunsOn::MainThread, returning(nullptr));
  f.dispatcher.addService("fs.exists", RunsOn::MainThread, returning(true));
  f.dispatcher.addService("window.minimize", RunsOn::MainThread, returning(true));
  f.dispatcher.grant("fs.exists");
  // Granted but not registered, which separates the two refusals: app.version passes the
  // permission check and is then "not found", while window.hide, neither granted nor registered,
  // already stops at the permission check.
  f.dispatcher.grant("app.version");

  struct Row {
    const char* name;
    bool ok;
    Json value;
    const char* error;
  };
  for (const Row& row : {
           Row{"system_accent", true, nullptr, ""},
           Row{"fs.exists", true, true, ""},
           Row{"window.minimize", false, nullptr, "Command window.minimize not allowed by ACL"},
           Row{"window.hide", false, nullptr, "Command window.hide not allowed by ACL"},
           Row{"app.version", false, nullptr, "Command app.version not found"},
           Row{"no_such_command", false, nullptr, "Command no_such_command not found"},
           Row{"", false, nullptr, "Command  not found"},
       }) {
    auto answer = f.call(row.name);
    ASSERT_TRUE(answer) << row.name;
    EXPECT_EQ(answer->ok, row.ok) << row.name;
    EXPECT_EQ(answer->value, row.value) << row.name;
    EXPECT_EQ(answer->error, row.error) << row.name;
  }
}

TEST(Dispatcher, AnyFailureOfACommandBecomesItsRejectionText) {
  Fixture f;
  f.dispatcher.addOwn("command_error", RunsOn::MainThread,
                      [](const Json&, const CallContext&) -> Json { throw CommandError("write a failed: disk full"); });
  f.dispatcher.addOwn("std_error", RunsOn::MainThread,
                      [](const Json&, const CallContext&) -> Json { throw std::out_of_range("index 3"); });
  // An int carries no message, so the rejection text has to be made from the command name.
  f.dispatcher.addOwn("odd_throw", RunsOn::MainThread, [](const Json&, const CallContext&) -> Json { throw 42; });
  f.dispatcher.addOwn("json_error", RunsOn::MainThread,
                      [](const Json& args, const CallContext&) -> Json { return args.at("missing"); });
  EXPECT_EQ(f.call("command_error")->error, "write a failed: disk full");
  EXPECT_EQ(f.call("std_error")->error, "index 3");
  EXPECT_EQ(f.call("odd_throw")->error, "command odd_throw failed");
  // Only the flag is compared, because the wording comes from the JSON library.
  EXPECT_FALSE(f.call("json_error")->ok);
}

TEST(Dispatcher, TaskPoolCommandsAnswerFromTheSpawnedJob) {
  Fixture f;
  f.dispatcher.addOwn("ask_cli_stream", RunsOn::TaskPool,
                      [](const Json& args, const CallContext&) { return args.at("reqId"); });
  std::optional<Answer> answer;
  f.dispatcher.dispatch("ask_cli_stream", {{"reqId", "r1"}}, {}, [&](Answer a) { answer = std::move(a); });
  // dispatch has only queued the job; the same callback is called once spawned[0] runs.
  EXPECT_FALSE(answer);
  ASSERT_EQ(f.spawned.size(), 1u);
  f.spawned[0]();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value, "r1");
}

TEST(Dispatcher, RefusesNamesOfTheWrongKindAndRepeatedNames) {
  Fixture f;
  // The dot tells the kinds apart: addOwn refuses a name like fs.exists, and addService refuses
  // one without a dot.
  EXPECT_THROW(f.dispatcher.addOwn("fs.exists", RunsOn::MainThread, returning(1)), std::logic_error);
  EXPECT_THROW(f.dispatcher.addService("exists", RunsOn::MainThread, returning(1)), std::logic_error);
  f.dispatcher.addOwn("system_accent", RunsOn::MainThread, returning(1));
  EXPECT_THROW(f.dispatcher.addOwn("system_accent", RunsOn::MainThread, returning(1)), std::logic_error);
}

}  // namespace
}  // namespace tavik
