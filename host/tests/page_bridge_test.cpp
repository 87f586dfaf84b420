/*
 * Drives PageBridge as the page would: a JSON message goes in, a JSON reply comes out, and channel
 * messages come back as scripts calling window.__TAVIK__.deliver. Pool jobs and main-thread posts
 * wait in lists, so a test picks the order, usually call, then runAll(spawned), then
 * runAll(posted). Besides the replies, the tests cover lifetime: when the page is told to forget a
 * channel, what a reset silences, and on which thread a reply callback is called and destroyed.
 * The last two check channel arguments and the bootstrap script.
 */
#include "lib/page_bridge.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lib/args.hpp"
#include "lib/bootstrap.hpp"

namespace tavik {
namespace {

// The bridge with a dispatcher whose pool jobs, and the posts to the main thread, wait in lists
// until the test runs them.
struct Fixture {
  std::vector<std::function<void()>> spawned;
  std::vector<std::function<void()>> posted;
  std::vector<std::string> scripts;
  Dispatcher dispatcher{[this](std::function<void()> job) { spawned.push_back(std::move(job)); }};
  PageBridge bridge{dispatcher, "s3cret", [this](std::function<void()> job) { posted.push_back(std::move(job)); },
                    [this](const std::string& script) { scripts.push_back(script); }};
  // Keeps the stream's channel alive after its command has answered, as a listener would. Being
  // declared after bridge, it is destroyed before it.
  ChannelPtr kept;

  Fixture() {
    dispatcher.addOwn("echo", RunsOn::MainThread, [](const Json& args, const CallContext&) { return args; });
    dispatcher.addOwn("bad_text", RunsOn::MainThread, [](const Json&, const CallContext&) {
      // The byte FF never occurs in UTF-8, so the reply must carry U+FFFD in its place. The
      // literal is split because "\xffb" would read b as another hex digit.
      return Json(
          std::string("a\xff"
                      "b"));
    });
    dispatcher.addOwn("stream", RunsOn::TaskPool, [this](const Json& json, const CallContext& context) {
      Args args("stream", json, context);
      kept = args.channel("onEvent");
      for (int i = 0; i < 3; ++i) kept->send({{"i", i}});
      return Json(nullptr);
    });
  }

  std::vector<std::string> replies;

  // The reply, or "(none)" while the command still runs.
  std::string call(const std::string& message, bool fromAppPage = true) {
    // The count tells a new reply from an older one; replies.back() alone could return the answer
    // to an earlier call.
    std::size_t before = replies.size();
    bridge.handleMessage(message, fromAppPage, [this](std::string text) { replies.push_back(std::move(text)); });
    return replies.size() > before ? replies.back() : "(none)";
  }

  void runAll(std::vector<std::function<void()>>& jobs) {
    // The list is taken before it runs, since a job may queue further jobs. Those land in the
    // emptied list, not in the one being walked, and wait for the next runAll.
    auto taken = std::move(jobs);
    jobs.clear();
    for (auto& job : taken) job();
  }
};

TEST(PageBridge, AnswersEveryMessageWithAnEnvelope) {
  Fixture f;
  struct Row {
    const char* message;
    bool fromAppPage;
    const char* reply;
  };
  // Missing args count as an empty object. A wrong token, no token, a foreign page and a message
  // that isn't an object all get the same refusal. The command name is looked at only after that,
  // so cmd 7 with the right token is reported as malformed.
  for (const Row& row : {
           Row{R"({"token":"s3cret","cmd":"echo","args":{"a":"卡"}})", true, R"({"ok":{"a":"卡"}})"},
           Row{R"({"token":"s3cret","cmd":"echo"})", true, R"({"ok":{}})"},
           Row{R"({"token":"s3cret","cmd":"nope","args":{}})", true, R"({"error":"Command nope not found"})"},
           Row{R"({"token":"s3cret","cmd":"fs.remove","args":{}})", true,
               R"({"error":"Command fs.remove not allowed by ACL"})"},
           Row{R"({"token":"s3cret","cmd":"bad_text"})", true,
               "{\"ok\":\"a\xEF\xBF\xBD"
               "b\"}"},
           Row{R"({"token":"guess","cmd":"echo"})", true,
               R"({"error":"command refused: the call did not come from the app's page"})"},
           Row{R"({"cmd":"echo"})", true, R"({"error":"command refused: the call did not come from the app's page"})"},
           Row{R"({"token":"s3cret","cmd":"echo"})", false,
               R"({"error":"command refused: the call did not come from the app's page"})"},
           Row{R"(["s3cret","echo"])", true,
               R"({"error":"command refused: the call did not come from the app's page"})"},
           Row{R"({"token":"s3cret","cmd":7})", true, R"({"error":"malformed command message: no command name"})"},
       }) {
    EXPECT_EQ(f.call(row.message, row.fromAppPage), row.reply) << row.message;
  }
  // The JSON breaks off, and only the start of the reply is compared because the rest depends on
  // the parser's message.
  EXPECT_TRUE(f.call(R"({"token":"s3cret","cmd":)").starts_with(R"({"error":"malformed command message: )"));
}

TEST(PageBridge, ChannelMessagesReachThePageInOneOrderedBatch) {
  Fixture f;
  EXPECT_EQ(f.call(R"({"token":"s3cret","cmd":"stream","args":{"onEvent":"__CHANNEL__:7"}})"), "(none)");
  f.runAll(f.spawned);
  // The answer is there before any post has run, because the job ran on the test's own thread.
  // When a worker runs it, the answer is posted as well, as a later test shows.
  EXPECT_EQ(f.replies.back(), R"({"ok":null})");
  ASSERT_EQ(f.posted.size(), 1u);  // one flush for the whole burst
  f.runAll(f.posted);
  EXPECT_EQ(f.scripts, std::vector<std::string>{R"(window.__TAVIK__.deliver([[7,{"i":0}],[7,{"i":1}],[7,{"i":2}]]))"});
}

TEST(PageBridge, ReleasesAChannelOnceTheCallHasAnsweredAndNoListenerHoldsIt) {
  Fixture f;
  // Answered at once, refused, or not found: the page may forget the channels the call named.
  f.call(R"({"token":"s3cret","cmd":"echo","args":{"deep":[{"c":"__CHANNEL__:1"}],"not":"__CHANNEL__:x"}})");
  f.call(R"({"token":"s3cret","cmd":"fs.remove","args":{"c":"__CHANNEL__:2"}})");
  f.call(R"({"token":"s3cret","cmd":"nope","args":{"c":"__CHANNEL__:3"}})");
  f.runAll(f.posted);
  // The second list holds the released ids, gathered from three calls into one script. Id 1 was
  // found inside a nested array, while "__CHANNEL__:x" has no number and is passed over.
  EXPECT_EQ(f.scripts, std::vector<std::string>{"window.__TAVIK__.deliver([],[1,2,3])"});

  // A stream answered while its channel is still held: released after its last message.
  f.scripts.clear();
  f.call(R"({"token":"s3cret","cmd":"stream","args":{"onEvent":"__CHANNEL__:7"}})");
  f.runAll(f.spawned);
  f.runAll(f.posted);
  f.kept->send("last");
  // Drops the last reference with "last" still unsent. The message and the release of 7 then
  // travel in one script, so the page gets the message before it forgets the channel.
  f.kept.reset();
  f.runAll(f.posted);
  EXPECT_EQ(f.scripts, (std::vector<std::string>{R"(window.__TAVIK__.deliver([[7,{"i":0}],[7,{"i":1}],[7,{"i":2}]]))",
                                                 R"(window.__TAVIK__.deliver([[7,"last"]],[7]))"}));
}

TEST(PageBridge, AfterAResetOldChannelsFallSilent) {
  Fixture f;
  f.call(R"({"token":"s3cret","cmd":"stream","args":{"onEvent":"__CHANNEL__:7"}})");
  f.runAll(f.spawned);
  // The flush is already queued at this point, so it must find nothing to deliver when it runs.
  f.bridge.reset();  // the page reloaded before the batch went out
  f.runAll(f.posted);
  // A holder may outlive the reset and still send; that must neither fail nor reach the new page.
  f.kept->send("late");
  f.runAll(f.posted);
  EXPECT_TRUE(f.scripts.empty());
}

TEST(PageBridge, AnswersAndLetsGoOfTheReplyOnTheMainThreadWhenAWorkerAnswers) {
  Fixture f;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id calledOn;
  std::thread::id letGoOn;
  {
    // The deleter notes the thread on which the last copy of the reply callback goes, since the
    // callback holds the witness. A default thread id means that it is still alive.
    std::shared_ptr<int> witness(new int(0), [&letGoOn](const int* value) {
      delete value;
      letGoOn = std::this_thread::get_id();
    });
    f.bridge.handleMessage(R"({"token":"s3cret","cmd":"stream","args":{"onEvent":"__CHANNEL__:7"}})", true,
                           [&f, &calledOn, witness](std::string text) {
                             calledOn = std::this_thread::get_id();
                             f.replies.push_back(std::move(text));
                           });
  }
  // The worker runs the command, then keeps its job (and the copies it holds) until the main thread
  // has answered: its copy is the last, as happens when the main thread is quicker.
  std::promise<void> ran;
  std::promise<void> answered;
  auto jobs = std::move(f.spawned);
  // The worker refers to the test's jobs list, so the test leaves that list alone until the join.
  std::thread worker([&jobs, &ran, answered = answered.get_future()] {
    for (auto& job : jobs) job();
    ran.set_value();
    answered.wait();
    jobs.clear();
  });
  ran.get_future().wait();
  // The command has run, yet the reply was not called on the worker; it waits in posted.
  EXPECT_TRUE(f.replies.empty());
  EXPECT_EQ(f.posted.size(), 2u);  // the channel batch, then the answer
  f.runAll(f.posted);
  EXPECT_EQ(f.replies, std::vector<std::string>{R"({"ok":null})"});
  EXPECT_EQ(calledOn, mainThread);
  // Lets the worker clear its jobs only now, which makes its copies the last ones in use.
  answered.set_value();
  worker.join();
  EXPECT_EQ(letGoOn, std::thread::id());  // not on the worker
  // Letting go of the callback was itself posted, so the witness dies only when this runs.
  f.runAll(f.posted);
  EXPECT_EQ(letGoOn, mainThread);
}

TEST(PageBridge, ReadsChannelArguments) {
  EXPECT_EQ(channelId("__CHANNEL__:12"), 12u);
  // The sixteen-digit number would fit in 64 bits and is refused all the same, so ids have a
  // tighter limit than their type.
  for (const Json& bad : {Json("__CHANNEL__:"), Json("__CHANNEL__:1x"), Json("__CHANNEL__:-1"), Json("12"), Json(12),
                          Json("__CHANNEL__:1234567890123456"), Json::object()}) {
    EXPECT_THROW(channelId(bad), CommandError) << bad;
  }
}

TEST(Bootstrap, CarriesTheHandlerNameAndSecret) {
  // The quote in the token checks the escaping; put in raw, it would end the script's string
  // early.
  std::string script = bootstrapScript("t0k\"en", "tavik");
  EXPECT_NE(script.find(R"(window.webkit.messageHandlers["tavik"])"), std::string::npos);
  EXPECT_NE(script.find(R"(token: "t0k\"en")"), std::string::npos);
  EXPECT_EQ(script.find("__TAVIK_HANDLER__"), std::string::npos);
  EXPECT_EQ(script.find("__TAVIK_TOKEN__"), std::string::npos);
}

}  // namespace
}  // namespace tavik
