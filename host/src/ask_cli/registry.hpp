#pragma once
// The running tools: by request id for cancelling, and all of them for the host's exit.
#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavik::ask_cli {

// One started tool process, shared by its run, the registry and a cancellation. Its lock guards
// the reaping, so a kill never reaches a process id the run has already reaped (and that the
// system may have handed to another process).
class ProcessEntry {
 public:
  explicit ProcessEntry(pid_t pid) : pid_(pid) {}

  // Kills the tool's tree unless it was reaped already; returns the tree kill's failure.
  std::optional<std::string> killTree();

  // Kills the tool itself when the tree kill failed.
  void terminate();

  // Waits for the process to end without holding the lock, then reaps it under the lock.
  // Answers the wait status or the errno of a failed wait.
  struct WaitFailure {
    int error;
  };
  std::variant<int, WaitFailure> waitAndReap();

 private:
  std::mutex mutex_;
  const pid_t pid_;
  bool reaped_ = false;
};

class ChildRegistry {
 public:
  static ChildRegistry& instance();

  // Replaces (and drops) any entry registered under the same id.
  void insert(const std::string& reqId, std::shared_ptr<ProcessEntry> entry);
  std::shared_ptr<ProcessEntry> remove(const std::string& reqId);

  // Every started tool is tracked until its entry is freed, registered or not.
  void track(const std::shared_ptr<ProcessEntry>& entry);
  // Kills the trees of all tools still running: the host is exiting.
  void killAll();

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ProcessEntry>> byReqId_;
  std::vector<std::weak_ptr<ProcessEntry>> started_;
};

}  // namespace tavik::ask_cli
