/*
 * Listeners live in a map under one mutex, and emit works on a snapshot of it.
 */
#include "lib/events.hpp"

#include <utility>
#include <vector>

namespace tavik {

std::uint64_t EventHub::listen(std::string event, ChannelPtr handler) {
  std::lock_guard lock(mutex_);
  // Ids only count up and clear() does not reset them, so a late unlisten cannot hit a newer
  // listener.
  std::uint64_t id = nextId_++;
  listeners_.emplace(id, Listener{std::move(event), std::move(handler)});
  return id;
}

void EventHub::unlisten(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void EventHub::emit(const std::string& event, const Json& payload) {
  std::vector<std::pair<std::uint64_t, ChannelPtr>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) {
      // The copied pointer keeps the channel alive after the lock is released; a listener removed
      // in between can still get this message. Targets follow ascending ids, thus the order of
      // registration.
      if (listener.event == event) targets.emplace_back(id, listener.handler);
    }
  }
  // Sent outside the lock: a channel may call back into the hub.
  for (const auto& [id, handler] : targets) handler->send({{"event", event}, {"id", id}, {"payload", payload}});
}

bool EventHub::hasListeners(const std::string& event) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, listener] : listeners_) {
    if (listener.event == event) return true;
  }
  return false;
}

void EventHub::clear() {
  std::lock_guard lock(mutex_);
  listeners_.clear();
}

}  // namespace tavik
