#pragma once
// Routes the page's calls by name. Own commands (snake_case, no dot) are open to the page; service
// operations (`<plugin>.<operation>`) run only when the compiled permission set grants them.
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "lib/command.hpp"

namespace tavik {

// How a call settles: resolved with a value or rejected with a plain text.
struct Answer {
  bool ok = true;
  Json value;
  std::string error;

  static Answer resolve(Json value) { return {true, std::move(value), {}}; }
  static Answer reject(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Called once per call; from a worker thread when the command runs on the task pool.
using Respond = std::function<void(Answer)>;
// Starts a job on the task pool.
using Spawn = std::function<void(std::function<void()>)>;

class Dispatcher {
 public:
  explicit Dispatcher(Spawn spawn);

  // Registration happens during start-up, before the first call; a name may be registered once.
  void addOwn(std::string name, RunsOn runsOn, Handler handler);
  void addService(std::string name, RunsOn runsOn, Handler handler);
  // Adds a service operation to the permission set.
  void grant(std::string name);

  // Main thread only. MainThread commands answer before this returns; TaskPool commands later.
  void dispatch(const std::string& name, Json args, const CallContext& context, Respond respond) const;

 private:
  struct Command {
    RunsOn runsOn;
    Handler handler;
  };
  void add(std::string name, RunsOn runsOn, Handler handler);

  Spawn spawn_;
  std::unordered_map<std::string, Command> commands_;
  std::unordered_set<std::string> granted_;
};

}  // namespace tavik
