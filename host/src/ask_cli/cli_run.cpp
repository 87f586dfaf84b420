#include "ask_cli/cli_run.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "ask_cli/registry.hpp"
#include "ask_cli/utf8_chunker.hpp"
#include "lib/utf8.hpp"

namespace tavik::ask_cli {
namespace fs = std::filesystem;
namespace {

std::string systemMessage(int error) { return std::system_category().message(error); }

// A page that has gone away does not stop the run, so send failures are dropped.
void sendEvent(Channel& events, const Json& event) {
  try {
    events.send(event);
  } catch (...) {
  }
}

void sendChunk(Channel& events, std::string data) {
  sendEvent(events, Json{{"kind", "chunk"}, {"data", std::move(data)}});
}

void sendError(Channel& events, std::string message) {
  sendEvent(events, Json{{"kind", "error"}, {"message", std::move(message)}});
}

// A tool that exits without reading its input must fail the write, not kill the host.
void ignoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Collects standard error on a thread of its own so a tool writing much of it never blocks.
class StderrReader {
 public:
  explicit StderrReader(UniqueFd pipe)
      : thread_([this, pipe = std::move(pipe)]() mutable {
          try {
            text_ = readStderr(std::move(pipe));
          } catch (...) {
            // A reader that fails leaves the text empty; the run reports the exit all the same.
          }
        }) {}
  StderrReader(const StderrReader&) = delete;
  StderrReader& operator=(const StderrReader&) = delete;
  ~StderrReader() {
    if (thread_.joinable()) thread_.join();
  }

  std::string take() {
    thread_.join();
    return std::move(text_);
  }

 private:
  std::string text_;
  std::thread thread_;
};

// Whatever ends a run early after the start leaves no running tool, no zombie and no registry entry.
class AbandonGuard {
 public:
  AbandonGuard(const std::string& reqId, ProcessEntry& entry) : reqId_(reqId), entry_(entry) {}
  AbandonGuard(const AbandonGuard&) = delete;
  AbandonGuard& operator=(const AbandonGuard&) = delete;
  ~AbandonGuard() {
    if (!armed_) return;
    ChildRegistry::instance().remove(reqId_);
    if (entry_.killTree()) entry_.terminate();
    entry_.waitAndReap();
  }
  void disarm() { armed_ = false; }

 private:
  const std::string& reqId_;
  ProcessEntry& entry_;
  bool armed_ = true;
};

// Streams standard output as chunks that never split a character.
void streamOutput(UniqueFd out, Channel& events, ProcessEntry& entry) {
  Utf8Chunker chunker;
  char buffer[1024];
  while (true) {
    const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      sendError(events, "read stdout failed: " + systemMessage(errno));
      // Nobody drains the output any more, so the tool could block forever on a full pipe.
      if (entry.killTree()) entry.terminate();
      return;
    }
    if (n == 0) {
      auto rest = chunker.finish();
      if (!rest.empty()) sendChunk(events, std::move(rest));
      return;
    }
    auto text = chunker.push(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!text.empty()) sendChunk(events, std::move(text));
  }
}

// The tool's own folder in the user's temporary folder ("tavik-codex", "tavik-claude"), created when
// missing and never emptied.
fs::path makeWorkDir(const std::string& provider, std::error_code& ec) {
  const auto temp = fs::temp_directory_path(ec);
  if (ec) return {};
  auto dir = fs::absolute(temp / ("tavik-" + provider), ec);
  if (!ec) fs::create_directories(dir, ec);
  return dir;
}

}  // namespace

std::variant<SpawnRequest, std::string> commandLineFor(const std::string& provider,
                                                       const std::optional<std::string>& model, const ToolEnv& env) {
  if (provider != "claude" && provider != "codex") return "unknown cli provider: " + provider;

  // Started in the host's folder (the home folder from the desktop menu), claude would list every file below it.
  std::error_code ec;
  const auto workDir = makeWorkDir(provider, ec);
  if (ec) return "create " + provider + " workdir failed: " + ec.message();
  if (provider == "claude") return SpawnRequest{findClaude(env), {"-p", "--tools", ""}, workDir, {}};

  std::vector<std::string> args{"-a", "never", "-s", "read-only", "-C", workDir.string()};
  if (model) {
    const auto trimmed = trimUnicodeWhiteSpace(*model);
    if (!trimmed.empty()) {
      args.emplace_back("-m");
      args.emplace_back(trimmed);
    }
  }
  for (const char* arg :
       {"exec", "--json", "--ephemeral", "--skip-git-repo-check", "--ignore-user-config", "--ignore-rules", "-"})
    args.emplace_back(arg);
  return SpawnRequest{findCodex(env),
                      std::move(args),
                      workDir,
                      {"CODEX_API_KEY", "OPENAI_API_KEY", "ANTHROPIC_API_KEY", "CLAUDE_CODE_OAUTH_TOKEN"}};
}

std::string nodeHint(int exitCode, std::string_view trimmedStderr) {
  if (exitCode != 127 || trimmedStderr.find("node") == std::string_view::npos) return {};
  return "\n提示:這支 CLI 是 Node 程式,但系統找不到 node。請安裝 Node.js(https://nodejs.org/)後重開Tavik再試。";
}

std::string exitText(std::string_view provider, int exitCode, std::string_view stderrText) {
  const auto trimmed = trimUnicodeWhiteSpace(stderrText);
  std::string text(provider);
  text += " exit Some(" + std::to_string(exitCode) + "); stderr=";
  text += trimmed.empty() ? std::string_view("<empty>") : trimmed;
  text += nodeHint(exitCode, trimmed);
  return text;
}

std::string readStderr(UniqueFd pipe) {
  std::string bytes;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (!isValidUtf8(bytes)) bytes.clear();
  return bytes;
}

std::optional<std::string> runCli(const RunRequest& request, Channel& events) {
  ignoreSigpipe();
  auto commandLine = commandLineFor(request.provider, request.model, ToolEnv::fromProcess());
  if (auto* failure = std::get_if<std::string>(&commandLine)) return *failure;

  std::optional<SpawnedChild> child;
  try {
    child.emplace(spawnChild(std::get<SpawnRequest>(commandLine)));
  } catch (const std::system_error& e) {
    const auto& program = std::get<SpawnRequest>(commandLine).program;
    return "spawn " + request.provider + " failed: " + e.code().message() + " (tried " + program + ")";
  }

  // Registered, and standard error drained, before the prompt is written: a tool that reads
  // neither can still be cancelled, and one that writes much to standard error cannot stall it.
  auto entry = std::make_shared<ProcessEntry>(child->pid);
  std::optional<StderrReader> stderrReader;  // joined after the guard has ended the tool
  AbandonGuard guard(request.reqId, *entry);
  auto& registry = ChildRegistry::instance();
  registry.track(entry);
  registry.insert(request.reqId, entry);
  stderrReader.emplace(std::move(child->stderrFd));

  if (const int error = writeAll(child->stdinFd.get(), request.prompt); error != 0)
    return "write stdin failed: " + systemMessage(error);
  child->stdinFd.reset();

  streamOutput(std::move(child->stdoutFd), events, *entry);
  const auto stderrText = stderrReader->take();
  registry.remove(request.reqId);

  const auto waited = entry->waitAndReap();
  guard.disarm();
  if (const auto* failure = std::get_if<ProcessEntry::WaitFailure>(&waited)) {
    auto message = "wait failed: " + systemMessage(failure->error);
    sendError(events, message);
    return message;
  }
  const int code = exitCodeOf(std::get<int>(waited));
  if (code == 0)
    sendEvent(events, Json{{"kind", "done"}, {"exit_code", 0}});
  else
    sendError(events, exitText(request.provider, code, stderrText));
  return std::nullopt;
}

}  // namespace tavik::ask_cli
