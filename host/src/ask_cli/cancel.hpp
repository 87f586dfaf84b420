#pragma once
#include <optional>
#include <string>

namespace tavik::ask_cli {

// Ends a run by its request id: nothing when no such run is registered (never started, already
// ended, or cancelled before), else the failure text of the tree kill, after which the tool itself
// is killed directly. The run then reports the killed tool's exit on its own channel.
std::optional<std::string> cancelAskCli(const std::string& reqId);

}  // namespace tavik::ask_cli
