#pragma once
// The host's end of the page's bridge: a call arrives as the text
// {"token", "cmd", "args"} and is answered with {"ok": value} or {"error": text}; channel messages
// go back in batches, in the order they were sent, by running
// window.__TAVIK__.deliver([[channelId, message], ...], [releasedChannelId, ...]) in the page.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "lib/dispatcher.hpp"

namespace tavik {

class Outbox;

class PageBridge {
 public:
  using PostToMain = std::function<void(std::function<void()>)>;
  using Evaluate = std::function<void(const std::string& script)>;

  // `token` is the secret the injected bootstrap sends with every call; frames without the bootstrap
  // do not know it. `post` must be thread-safe and keep order; `evaluate` runs on the main thread.
  // Constructed on the main thread.
  PageBridge(const Dispatcher& dispatcher, std::string token, PostToMain post, Evaluate evaluate);

  // Main thread. `reply` gets the answer text, at once or later; it is called, and let go, on the main
  // thread only, as it answers through the web view.
  void handleMessage(const std::string& message, bool fromAppPage, std::function<void(std::string)> reply) const;
  // The page is gone: channels it made stop sending, and messages not yet delivered are dropped.
  void reset();

 private:
  const Dispatcher& dispatcher_;
  std::string token_;
  PostToMain post_;
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::shared_ptr<Outbox> outbox_;
};

// Turns a channel argument ("__CHANNEL__:<id>", as the page's Channel serialises) into its id;
// throws CommandError when the value is not one.
std::uint64_t channelId(const Json& value);

}  // namespace tavik
