#include "ask_cli/commands.hpp"

#include <cstdlib>
#include <exception>
#include <mutex>

#include "ask_cli/cancel.hpp"
#include "ask_cli/cli_run.hpp"
#include "ask_cli/registry.hpp"
#include "lib/args.hpp"

namespace tavik {
namespace {

Json askCliStream(const Json& json, const CallContext& context) {
  Args args("ask_cli_stream", json, context);
  ask_cli::RunRequest request{args.text("provider"), args.optionalText("model"), args.text("prompt"),
                              args.text("reqId")};
  auto events = args.channel("onEvent");
  std::optional<std::string> failure;
  try {
    failure = ask_cli::runCli(request, *events);
  } catch (const std::exception& error) {
    throw CommandError(std::string("stream task join failed: ") + error.what());
  }
  // The page sees its channel closed once the host lets go of it, after the run's last event.
  events.reset();
  if (failure) throw CommandError(*failure);
  return nullptr;
}

Json cancelAskCli(const Json& json, const CallContext& context) {
  Args args("cancel_ask_cli", json, context);
  if (auto failure = ask_cli::cancelAskCli(args.text("reqId"))) throw CommandError(*failure);
  return nullptr;
}

}  // namespace

void registerAskCliCommands(Dispatcher& dispatcher) {
  // A safety net for exits that skip the host's own shutdown path.
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(stopAskCliRuns); });
  dispatcher.addOwn("ask_cli_stream", RunsOn::TaskPool, askCliStream);
  dispatcher.addOwn("cancel_ask_cli", RunsOn::TaskPool, cancelAskCli);
}

void stopAskCliRuns() { ask_cli::ChildRegistry::instance().killAll(); }

}  // namespace tavik
