#pragma once
// One run of the claude or codex tool on one prompt: its output streams to the page as
// {"kind":"chunk","data"}, then {"kind":"done","exit_code":0}, {"kind":"exit","exit_code","last_line"}
// for a tool that failed (the page words it), or {"kind":"error","message"} when the host failed.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ask_cli/locate.hpp"
#include "ask_cli/process.hpp"
#include "lib/command.hpp"

namespace tavik::ask_cli {

struct RunRequest {
  std::string provider;              // "claude" or "codex", compared exactly
  std::optional<std::string> model;  // codex only
  std::string prompt;
  std::string reqId;
};

// Program, arguments, folder and environment of the tool, or the failure text that ends the run
// before anything starts (unknown provider, the tool's work folder).
std::variant<SpawnRequest, std::string> commandLineFor(const std::string& provider,
                                                       const std::optional<std::string>& model, const ToolEnv& env);

// The last line of a tool's standard error that says something, at most 300 bytes: a backtrace and
// everything after its heading are cut, and so are stack frames and blank lines.
std::string lastMeaningfulLine(std::string_view stderrText);

// The sentence for a tool that could not be started because no such program was found: which names
// and which folders were looked in.
std::string missingToolText(const std::string& provider, const ToolEnv& env);

// Reads the pipe to its end; the text is empty unless everything read is valid UTF-8.
std::string readStderr(UniqueFd pipe);

// Runs the tool to its end and answers the failure text, or nothing when the tool ran (whatever its
// exit code). Blocks for as long as the tool runs; cancelAskCli() ends it early. Throws
// std::system_error only when no thread can be started for standard error.
std::optional<std::string> runCli(const RunRequest& request, Channel& events);

}  // namespace tavik::ask_cli
