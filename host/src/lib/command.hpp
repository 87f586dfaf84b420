#pragma once
// The contract between the dispatcher and every command: own commands and service operations alike.
// Nothing here knows about GTK or WebKit, so commands are unit-tested without a window.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace tavik {

using Json = nlohmann::json;

// A command's failure: the text is what the page's call rejects with.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The page's receiving end of a channel. send() may be called from any thread;
// messages reach the page in the order of the send() calls.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void send(const Json& message) = 0;
};
using ChannelPtr = std::shared_ptr<Channel>;

// What a handler may use besides its arguments.
struct CallContext {
  // Turns a channel argument of the call into a Channel; throws CommandError when the value is not one.
  std::function<ChannelPtr(const Json& value)> channel;
};

// Reads the arguments (throwing CommandError with the reader's texts), does the work and returns the answer.
using Handler = std::function<Json(const Json& args, const CallContext& context)>;

enum class RunsOn {
  MainThread,  // before the call returns, blocking the event loop
  TaskPool,    // on a worker thread; may block for as long as it needs
};

}  // namespace tavik
