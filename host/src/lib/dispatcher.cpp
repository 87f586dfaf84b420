/*
 * A call passes the permission check, then the lookup, then runs its handler either on the calling
 * thread or as a spawned job. Whichever way it goes, the outcome reaches the page as an Answer
 * through respond.
 */
#include "lib/dispatcher.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

namespace tavik {
namespace {

bool isServiceName(const std::string& name) { return name.find('.') != std::string::npos; }

// Any failure of a command becomes its rejection text; nothing a command throws ends the host.
Answer runGuarded(const Handler& handler, const std::string& name, const Json& args, const CallContext& context) {
  try {
    return Answer::resolve(handler(args, context));
  } catch (const std::exception& error) {
    return Answer::reject(error.what());
  } catch (...) {
    return Answer::reject("command " + name + " failed");
  }
}

}  // namespace

Dispatcher::Dispatcher(Spawn spawn) : spawn_(std::move(spawn)) {}

void Dispatcher::addOwn(std::string name, RunsOn runsOn, Handler handler) {
  if (isServiceName(name)) throw std::logic_error("own command " + name + " must not contain a dot");
  add(std::move(name), runsOn, std::move(handler));
}

void Dispatcher::addService(std::string name, RunsOn runsOn, Handler handler) {
  if (!isServiceName(name)) throw std::logic_error("service operation " + name + " must be <plugin>.<operation>");
  add(std::move(name), runsOn, std::move(handler));
}

void Dispatcher::add(std::string name, RunsOn runsOn, Handler handler) {
  // Checked explicitly because emplace would silently keep the first handler.
  if (commands_.contains(name)) throw std::logic_error("command " + name + " registered twice");
  commands_.emplace(std::move(name), Command{runsOn, std::move(handler)});
}

// Does not look at the registered commands: a granted name without a handler is later answered
// with "not found".
void Dispatcher::grant(std::string name) { granted_.insert(std::move(name)); }

void Dispatcher::dispatch(const std::string& name, Json args, const CallContext& context, Respond respond) const {
  // Comes before the lookup, so a service name without a grant gets the same answer whether or not
  // it is registered.
  if (isServiceName(name) && !granted_.contains(name)) {
    respond(Answer::reject("Command " + name + " not allowed by ACL"));
    return;
  }
  auto found = commands_.find(name);
  if (found == commands_.end()) {
    respond(Answer::reject("Command " + name + " not found"));
    return;
  }
  const Command& command = found->second;
  if (command.runsOn == RunsOn::MainThread) {
    respond(runGuarded(command.handler, name, args, context));
    return;
  }
  // The job can outlive this call, so it owns everything it uses: handler, name and context are
  // copied, args and respond moved in. A captured reference could dangle.
  spawn_([handler = command.handler, name, args = std::move(args), context, respond = std::move(respond)] {
    respond(runGuarded(handler, name, args, context));
  });
}

}  // namespace tavik
