/*
 * Checks event delivery and the window rules for closing, exiting and a second launch. The fakes
 * write down each call in order, so the tests compare whole sequences. A close request goes to the
 * page if it listens for the event and otherwise destroys the window. An exit request asks window
 * main to close, and quits the app only when that window is gone.
 */
#include "lib/lifecycle.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavik {
namespace {

struct Recorder : Channel {
  std::vector<Json> received;
  void send(const Json& message) override { received.push_back(message); }
};

struct FakeWindow : platform::Window {
  std::string name = "main";
  std::vector<std::string> calls;
  const std::string& label() const override { return name; }
  void requestClose() override { calls.push_back("requestClose"); }
  void destroy() override { calls.push_back("destroy"); }
  void unminimize() override { calls.push_back("unminimize"); }
  void focus() override { calls.push_back("focus"); }
};

struct FakeApp : platform::App {
  std::unique_ptr<FakeWindow> main = std::make_unique<FakeWindow>();
  bool quit_ = false;
  // Runs the job at once, so posted work is finished by the time the handler under test returns.
  void post(std::function<void()> job) override { job(); }
  // Looks at main on each call, so main.reset() in a test makes the window disappear for the
  // handlers too.
  platform::Window* window(const std::string& label) override { return label == "main" ? main.get() : nullptr; }
  void evaluateScript(const std::string&) override {}
  void run(const std::string&) override {}
  void quit() override { quit_ = true; }
  void setWindowTheme(platform::Theme) override {}
};

TEST(Events, ReachTheListenersOfTheirNameUntilTheyStop) {
  EventHub hub;
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  auto id = hub.listen("close-requested", first);
  hub.listen("theme", second);
  hub.emit("close-requested", nullptr);
  hub.emit("theme", "dark");
  hub.unlisten(id);
  // Stopping an id that nobody listens under must leave the others alone; the theme listener is
  // still there below.
  hub.unlisten(999);
  hub.emit("close-requested", 1);
  // Exactly one message: the second emit, with payload 1, came after unlisten. The id in the
  // message is the one listen returned.
  EXPECT_EQ(first->received, (std::vector<Json>{{{"event", "close-requested"}, {"id", id}, {"payload", nullptr}}}));
  EXPECT_EQ(second->received.size(), 1u);
  EXPECT_FALSE(hub.hasListeners("close-requested"));
  EXPECT_TRUE(hub.hasListeners("theme"));
  hub.clear();
  EXPECT_FALSE(hub.hasListeners("theme"));
}

TEST(CloseRule, ThePageDecidesWhileItListensOtherwiseTheWindowGoes) {
  EventHub hub;
  FakeWindow window;
  handleCloseRequest(window, hub);
  EXPECT_EQ(window.calls, std::vector<std::string>{"destroy"});

  auto guard = std::make_shared<Recorder>();
  hub.listen(kCloseRequestedEvent, guard);
  window.calls.clear();
  handleCloseRequest(window, hub);
  // With a listener present the window is left untouched; the request has become an event for the
  // page to act on.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_EQ(guard->received.size(), 1u);

  hub.clear();  // the page reloaded or its process died
  // With the listeners cleared the rule falls back to destroy, so a page that is gone can't keep
  // the window open.
  handleCloseRequest(window, hub);
  EXPECT_EQ(window.calls, std::vector<std::string>{"destroy"});
}

TEST(ExitRule, ClosesWindowMainOrEndsWhenItIsGone) {
  FakeApp app;
  handleExitRequest(app);
  EXPECT_EQ(app.main->calls, std::vector<std::string>{"requestClose"});
  EXPECT_FALSE(app.quit_);
  // From here window("main") returns null, which is the case that must end in quit.
  app.main.reset();
  handleExitRequest(app);
  EXPECT_TRUE(app.quit_);
}

TEST(SecondLaunch, RestoresThenFocusesWindowMain) {
  FakeApp app;
  handleSecondLaunch(app);
  EXPECT_EQ(app.main->calls, (std::vector<std::string>{"unminimize", "focus"}));
  app.main.reset();
  handleSecondLaunch(app);  // nothing to bring forward
}

}  // namespace
}  // namespace tavik
