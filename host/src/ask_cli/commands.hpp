#pragma once
#include "lib/dispatcher.hpp"

namespace tavik {

// Registers `ask_cli_stream` and `cancel_ask_cli`, both on the task pool: a run blocks its worker
// for as long as the tool runs.
void registerAskCliCommands(Dispatcher& dispatcher);

// Kills every tool still running, with its tree. The host calls it on its way out, before it joins
// its task pool, whose workers would otherwise wait for the tools to end by themselves.
void stopAskCliRuns();

}  // namespace tavik
