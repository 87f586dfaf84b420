#include "ask_cli/cli_run.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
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
      sendError(events, "讀取命令列工具的輸出失敗:" + systemMessage(errno));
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
  if (ec) return "無法建立 " + provider + " 的工作資料夾:" + ec.message();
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

namespace {

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Frames of Rust, Node and Python traces ("0: <unknown>", "at main (x.js:1:2)", "File \"x.py\"")
// and the note that tells how to get one.
bool isTraceLine(std::string_view line) {
  const auto lower = lowerAscii(line);
  const bool endsInPosition = !lower.empty() && lower.back() >= '0' && lower.back() <= '9';
  if (lower.starts_with("at ") && (lower.ends_with(")") || endsInPosition)) return true;
  if (lower.starts_with("file \"") || lower.starts_with("note: run with") ||
      lower.starts_with("traceback (most recent call last)"))
    return true;
  std::size_t digits = 0;
  while (digits < lower.size() && lower[digits] >= '0' && lower[digits] <= '9') ++digits;
  return digits > 0 && (lower.substr(digits) == ":" || lower.substr(digits, 2) == ": ");
}

// Rust prints its message before the backtrace; everything from this heading on is frames.
bool isTraceHeading(std::string_view line) {
  const auto lower = lowerAscii(line);
  return lower.starts_with("stack backtrace") || lower.starts_with("backtrace:");
}

// The longest start of text that is at most max bytes and ends on a character boundary.
std::string_view cutUtf8(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  auto end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string lastMeaningfulLine(std::string_view stderrText) {
  constexpr std::size_t kMaxBytes = 300;
  std::string_view last;
  std::string_view rest = stderrText;
  while (!rest.empty()) {
    const auto newline = rest.find('\n');
    const auto line = trimUnicodeWhiteSpace(rest.substr(0, newline));
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (isTraceHeading(line)) break;
    if (!line.empty() && !isTraceLine(line)) last = line;
  }
  return std::string(cutUtf8(last, kMaxBytes));
}

std::string missingToolText(const std::string& provider, const ToolEnv& env) {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  if (provider == "codex") {
    if (auto prefix = npmGlobalPrefix(env)) add((*prefix / "lib/node_modules/@openai/codex").string());
  }
  for (const auto& dir : knownToolDirs(env)) add(dir.string());
  const std::string searchPath = env.path.value_or("");
  std::string_view path = searchPath;
  while (!path.empty()) {
    const auto colon = path.find(':');
    const auto entry = path.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') add(std::string(entry));
    path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
  }
  std::string list;
  for (const auto& folder : folders) list += (list.empty() ? "" : "、") + folder;
  return "找不到 " + provider + " 命令列工具:在這些資料夾找過名為「" + provider + "」的程式:" + list + "。請先安裝 " +
         provider + " 並在終端機登入一次,再回來試。";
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
    if (e.code().value() == ENOENT) return missingToolText(request.provider, ToolEnv::fromProcess());
    const auto& program = std::get<SpawnRequest>(commandLine).program;
    return "無法啟動 " + request.provider + "(" + program + "):" + e.code().message();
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
    return "無法把問題交給 " + request.provider + ":" + systemMessage(error);
  child->stdinFd.reset();

  streamOutput(std::move(child->stdoutFd), events, *entry);
  const auto stderrText = stderrReader->take();
  registry.remove(request.reqId);

  const auto waited = entry->waitAndReap();
  guard.disarm();
  if (const auto* failure = std::get_if<ProcessEntry::WaitFailure>(&waited)) {
    auto message = "等待 " + request.provider + " 結束時失敗:" + systemMessage(failure->error);
    sendError(events, message);
    return message;
  }
  const int code = exitCodeOf(std::get<int>(waited));
  if (code == 0)
    sendEvent(events, Json{{"kind", "done"}, {"exit_code", 0}});
  else
    sendEvent(events, Json{{"kind", "exit"}, {"exit_code", code}, {"last_line", lastMeaningfulLine(stderrText)}});
  return std::nullopt;
}

}  // namespace tavik::ask_cli
