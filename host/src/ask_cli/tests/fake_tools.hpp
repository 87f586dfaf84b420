#pragma once
// Fake claude and codex scripts in a temporary home, run as real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ask_cli/cli_run.hpp"
#include "ask_cli/tests/temp_dir.hpp"
#include "lib/command.hpp"

namespace tavik::ask_cli::testing {

class RecordingChannel : public Channel {
 public:
  void send(const Json& message) override {
    std::lock_guard lock(mutex_);
    events_.push_back(message);
  }
  std::vector<Json> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The concatenated data of the chunks.
  std::string output() {
    std::string text;
    for (const auto& event : events())
      if (event["kind"] == "chunk") text += event["data"].get<std::string>();
    return text;
  }

 private:
  std::mutex mutex_;
  std::vector<Json> events_;
};

inline Json chunk(const std::string& data) { return Json{{"kind", "chunk"}, {"data", data}}; }
inline Json done() { return Json{{"kind", "done"}, {"exit_code", 0}}; }
inline Json error(const std::string& message) { return Json{{"kind", "error"}, {"message", message}}; }
inline Json exited(int code, const std::string& lastLine) {
  return Json{{"kind", "exit"}, {"exit_code", code}, {"last_line", lastLine}};
}

// Polls until the condition holds; fails the test after a generous limit.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Gone means no longer running: absent, or a zombie waiting for a parent that is not us.
inline bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

inline pid_t readPid(const std::filesystem::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// Sets environment variables for one test and puts the old values back afterwards. Tests change them
// only while no run's threads are going.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
      else
        ::unsetenv(it->first.c_str());  // NOLINT(concurrency-mt-unsafe)
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    else
      ::unsetenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class FakeToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path().string());
    env_.set("PATH", "/usr/bin:/bin");
    env_.set("TMPDIR", (home_.path() / "tmp").string());
    std::filesystem::create_directories(home_.path() / "tmp");
    for (const char* name : {"PNPM_HOME", "XDG_DATA_HOME", "npm_config_prefix", "NPM_CONFIG_PREFIX"})
      env_.set(name, std::nullopt);
  }

  // Installs a fake tool where the lookup finds it; the body runs under /bin/sh.
  void installTool(const std::string& name, const std::string& body) {
    writeFile(home_.path() / ".local/bin" / name, "#!/bin/sh\n" + body + "\n", true);
  }

  const std::filesystem::path& home() const { return home_.path(); }

  ScopedEnv& env() { return env_; }

  static std::future<std::optional<std::string>> startRun(RunRequest request, RecordingChannel& channel) {
    return std::async(std::launch::async,
                      [request = std::move(request), &channel] { return runCli(request, channel); });
  }

  // No child of the host is left over, running or as a zombie.
  static void expectNoChildren() {
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }

 private:
  TempDir home_;
  ScopedEnv env_;
};

}  // namespace tavik::ask_cli::testing
