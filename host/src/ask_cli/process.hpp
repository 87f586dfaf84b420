#pragma once
// Child processes of the tool bridge: start one on pipes, kill its whole tree, read its exit.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::ask_cli {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

struct SpawnRequest {
  std::string program;  // a path, or a bare name looked up on PATH
  std::vector<std::string> args;
  std::optional<std::filesystem::path> workDir;
  std::vector<std::string> removedEnv;  // names left out of the host's environment
};

struct SpawnedChild {
  pid_t pid;
  UniqueFd stdinFd;
  UniqueFd stdoutFd;
  UniqueFd stderrFd;
};

// Starts the program in a session of its own, so it has no controlling terminal and leads its own
// process group, with its three standard streams on pipes whose host ends are never inherited.
// Throws std::system_error with the system's reason when it cannot be started.
SpawnedChild spawnChild(const SpawnRequest& request);

// Writes all of data, retrying short writes; returns 0 or the errno of the failed write.
int writeAll(int fd, std::string_view data);

// Stops the process, its group, its session and every descendant (also those that left the group),
// repeating until no new one appears so nothing can fork away, then kills them all.
// Fails only when signalling the tool's group fails for a reason other than it being gone.
std::optional<std::string> killTree(pid_t pid);

// The 32-bit exit code of a wait status; a process ended by a signal reports 128 + the signal.
int exitCodeOf(int waitStatus);

}  // namespace tavik::ask_cli
