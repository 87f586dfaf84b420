#include "lib/page_bridge.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "lib/args.hpp"

namespace tavik {

class Outbox : public std::enable_shared_from_this<Outbox> {
 public:
  Outbox(PageBridge::PostToMain post, PageBridge::Evaluate evaluate)
      : post_(std::move(post)), evaluate_(std::move(evaluate)) {}

  std::uint64_t generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
  }

  void push(std::uint64_t generation, std::uint64_t channel, const Json& message) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return;
    pending_.push_back(Json::array({channel, message}));
    scheduleFlush();
  }

  // The page may forget the channel once the messages queued before this are delivered.
  void release(std::uint64_t generation, std::uint64_t channel) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return;
    released_.push_back(channel);
    scheduleFlush();
  }

  void reset() {
    std::lock_guard lock(mutex_);
    ++generation_;
    pending_ = Json::array();
    released_ = Json::array();
  }

 private:
  // Called with mutex_ held.
  void scheduleFlush() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    post_([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->flush();
    });
  }

  void flush() {
    Json batch = Json::array();
    Json released = Json::array();
    {
      std::lock_guard lock(mutex_);
      std::swap(batch, pending_);
      std::swap(released, released_);
      flushScheduled_ = false;
    }
    if (batch.empty() && released.empty()) return;
    std::string script = "window.__TAVIK__.deliver(" + batch.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!released.empty()) script += "," + released.dump();
    evaluate_(script + ")");
  }

  PageBridge::PostToMain post_;
  PageBridge::Evaluate evaluate_;
  mutable std::mutex mutex_;
  Json pending_ = Json::array();
  Json released_ = Json::array();
  bool flushScheduled_ = false;
  std::uint64_t generation_ = 0;
};

namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// A page channel named in a call. The call holds it until it has answered, and so does every
// Channel made from it (an event listener's until it is removed); when the last holder lets go, the
// page is told to release the channel, after the messages sent on it.
class ChannelLease {
 public:
  ChannelLease(std::weak_ptr<Outbox> outbox, std::uint64_t generation, std::uint64_t id)
      : outbox_(std::move(outbox)), generation_(generation), id_(id) {}
  ChannelLease(const ChannelLease&) = delete;
  ChannelLease& operator=(const ChannelLease&) = delete;
  ~ChannelLease() {
    try {
      if (auto outbox = outbox_.lock()) outbox->release(generation_, id_);
    } catch (...) {
      // Out of memory: the page keeps an unused channel, which costs it nothing else.
    }
  }

  void send(const Json& message) const {
    if (auto outbox = outbox_.lock()) outbox->push(generation_, id_, message);
  }

 private:
  std::weak_ptr<Outbox> outbox_;
  std::uint64_t generation_;
  std::uint64_t id_;
};

class PageChannel : public Channel {
 public:
  explicit PageChannel(std::shared_ptr<const ChannelLease> lease) : lease_(std::move(lease)) {}

  void send(const Json& message) override { lease_->send(message); }

 private:
  std::shared_ptr<const ChannelLease> lease_;
};

using Leases = std::map<std::uint64_t, std::shared_ptr<const ChannelLease>>;

// Every channel the call's arguments name, wherever it sits in them.
void leaseChannels(const Json& value, const std::weak_ptr<Outbox>& outbox, std::uint64_t generation, Leases& leases) {
  if (value.is_structured()) {
    for (const Json& item : value) leaseChannels(item, outbox, generation, leases);
    return;
  }
  if (!value.is_string() || !value.get_ref<const std::string&>().starts_with(kChannelPrefix)) return;
  try {
    std::uint64_t id = channelId(value);
    if (!leases.contains(id)) leases.emplace(id, std::make_shared<const ChannelLease>(outbox, generation, id));
  } catch (const CommandError&) {
    // Not a channel after all; the command's own argument reader says so if it expected one.
  }
}

std::string answerText(const Answer& answer) {
  Json envelope = answer.ok ? Json{{"ok", answer.value}} : Json{{"error", answer.error}};
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

using Reply = std::function<void(std::string)>;

// A worker that answers keeps copies of the answering function, and its copy may outlive the one the
// main thread ran: the reply it holds is then handed to the main thread to be let go there.
std::shared_ptr<const Reply> heldOnMainThread(Reply reply, const PageBridge::PostToMain& post,
                                              std::thread::id mainThread) {
  return {new Reply(std::move(reply)), [post, mainThread](const Reply* held) {
            if (std::this_thread::get_id() == mainThread) {
              delete held;
            } else {
              post([held] { delete held; });
            }
          }};
}

}  // namespace

std::uint64_t channelId(const Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    std::string_view digits = std::string_view(text).substr(std::min(text.size(), kChannelPrefix.size()));
    if (text.starts_with(kChannelPrefix) && !digits.empty() && digits.size() <= 15 &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
      return std::stoull(std::string(digits));
    }
  }
  throw CommandError("expected a channel");
}

PageBridge::PageBridge(const Dispatcher& dispatcher, std::string token, PostToMain post, Evaluate evaluate)
    : dispatcher_(dispatcher),
      token_(std::move(token)),
      post_(post),
      outbox_(std::make_shared<Outbox>(std::move(post), std::move(evaluate))) {}

void PageBridge::handleMessage(const std::string& text, bool fromAppPage,
                               std::function<void(std::string)> reply) const {
  auto answer = [post = post_, mainThread = mainThread_,
                 held = heldOnMainThread(std::move(reply), post_, mainThread_)](const Answer& a) {
    if (std::this_thread::get_id() == mainThread) {
      (*held)(answerText(a));
    } else {
      post([held, text = answerText(a)] { (*held)(text); });
    }
  };
  Json message;
  try {
    message = parseMessageJson(text);
  } catch (const std::invalid_argument& error) {
    answer(Answer::reject(std::string("malformed command message: ") + error.what()));
    return;
  }
  auto token = message.is_object() ? message.find("token") : message.end();
  if (!fromAppPage || token == message.end() || *token != token_) {
    answer(Answer::reject("command refused: the call did not come from the app's page"));
    return;
  }
  auto name = message.find("cmd");
  if (name == message.end() || !name->is_string()) {
    answer(Answer::reject("malformed command message: no command name"));
    return;
  }
  auto args = message.find("args");
  Json arguments = args == message.end() ? Json::object() : std::move(*args);
  std::weak_ptr<Outbox> outbox = outbox_;
  std::uint64_t generation = outbox_->generation();
  auto leases = std::make_shared<Leases>();
  leaseChannels(arguments, outbox, generation, *leases);
  CallContext context{[outbox, generation, weakLeases = std::weak_ptr<const Leases>(leases)](const Json& value) {
    std::uint64_t id = channelId(value);
    auto held = weakLeases.lock();
    auto found = held ? held->find(id) : Leases::const_iterator();
    auto lease =
        held && found != held->end() ? found->second : std::make_shared<const ChannelLease>(outbox, generation, id);
    return std::make_shared<PageChannel>(std::move(lease));
  }};
  dispatcher_.dispatch(name->get<std::string>(), std::move(arguments), context,
                       [answer = std::move(answer), leases = std::move(leases)](const Answer& a) mutable {
                         answer(a);
                         leases.reset();
                       });
}

void PageBridge::reset() { outbox_->reset(); }

}  // namespace tavik
