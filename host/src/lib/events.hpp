#pragma once
// Named events from the host to the page. The page listens with a channel; every emit of that
// name sends the channel {"event", "id", "payload"}. Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "lib/command.hpp"

namespace tavik {

class EventHub {
 public:
  // Returns the listener's id, for unlisten().
  std::uint64_t listen(std::string event, ChannelPtr handler);
  // Unknown ids are ignored.
  void unlisten(std::uint64_t id);
  void emit(const std::string& event, const Json& payload);
  bool hasListeners(const std::string& event) const;
  // The page that listened is gone.
  void clear();

 private:
  struct Listener {
    std::string event;
    ChannelPtr handler;
  };
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t nextId_ = 1;
};

}  // namespace tavik
