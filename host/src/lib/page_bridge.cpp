#include "page_bridge.hpp"

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "args.hpp"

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
    if (flushScheduled_) return;
    flushScheduled_ = true;
    post_([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->flush();
    });
  }

  void reset() {
    std::lock_guard lock(mutex_);
    ++generation_;
    pending_ = Json::array();
  }

 private:
  void flush() {
    Json batch = Json::array();
    {
      std::lock_guard lock(mutex_);
      std::swap(batch, pending_);
      flushScheduled_ = false;
    }
    if (batch.empty()) return;
    evaluate_("window.__TAVIK__.deliver(" + batch.dump(-1, ' ', false, Json::error_handler_t::replace) + ")");
  }

  PageBridge::PostToMain post_;
  PageBridge::Evaluate evaluate_;
  mutable std::mutex mutex_;
  Json pending_ = Json::array();
  bool flushScheduled_ = false;
  std::uint64_t generation_ = 0;
};

namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

class PageChannel : public Channel {
 public:
  PageChannel(std::weak_ptr<Outbox> outbox, std::uint64_t generation, std::uint64_t id)
      : outbox_(std::move(outbox)), generation_(generation), id_(id) {}

  void send(const Json& message) override {
    if (auto outbox = outbox_.lock()) outbox->push(generation_, id_, message);
  }

 private:
  std::weak_ptr<Outbox> outbox_;
  std::uint64_t generation_;
  std::uint64_t id_;
};

std::string answerText(const Answer& answer) {
  Json envelope = answer.ok ? Json{{"ok", answer.value}} : Json{{"error", answer.error}};
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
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
    : dispatcher_(dispatcher), token_(std::move(token)), outbox_(std::make_shared<Outbox>(std::move(post), std::move(evaluate))) {}

void PageBridge::handleMessage(const std::string& text, bool fromAppPage, std::function<void(std::string)> reply) const {
  auto answer = [reply = std::move(reply)](const Answer& a) { reply(answerText(a)); };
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
  CallContext context{[outbox = std::weak_ptr<Outbox>(outbox_), generation = outbox_->generation()](const Json& value) {
    return std::make_shared<PageChannel>(outbox, generation, channelId(value));
  }};
  dispatcher_.dispatch(name->get<std::string>(), args == message.end() ? Json::object() : std::move(*args), context,
                       std::move(answer));
}

void PageBridge::reset() { outbox_->reset(); }

}  // namespace tavik
