#include "ask_cli/registry.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

#include "ask_cli/process.hpp"

namespace tavik::ask_cli {

std::optional<std::string> ProcessEntry::killTree() {
  std::lock_guard lock(mutex_);
  if (reaped_) return std::nullopt;
  return ask_cli::killTree(pid_);
}

void ProcessEntry::terminate() {
  std::lock_guard lock(mutex_);
  if (!reaped_) ::kill(pid_, SIGKILL);
}

std::variant<int, ProcessEntry::WaitFailure> ProcessEntry::waitAndReap() {
  // WNOWAIT leaves the process a zombie, so its id stays taken until it is reaped below.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    std::lock_guard lock(mutex_);
    // ECHILD: someone else reaped it, so its id may belong to another process by now.
    if (error == ECHILD) reaped_ = true;
    return WaitFailure{error};
  }
  std::lock_guard lock(mutex_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    if (error == ECHILD) reaped_ = true;
    return WaitFailure{error};
  }
  reaped_ = true;
  return status;
}

ChildRegistry& ChildRegistry::instance() {
  // Never destroyed: runs may still use it while the host's statics are torn down.
  static auto* registry = new ChildRegistry();
  return *registry;
}

void ChildRegistry::insert(const std::string& reqId, std::shared_ptr<ProcessEntry> entry) {
  std::lock_guard lock(mutex_);
  byReqId_.insert_or_assign(reqId, std::move(entry));
}

std::shared_ptr<ProcessEntry> ChildRegistry::remove(const std::string& reqId) {
  std::lock_guard lock(mutex_);
  const auto it = byReqId_.find(reqId);
  if (it == byReqId_.end()) return nullptr;
  auto entry = std::move(it->second);
  byReqId_.erase(it);
  return entry;
}

void ChildRegistry::track(const std::shared_ptr<ProcessEntry>& entry) {
  std::lock_guard lock(mutex_);
  std::erase_if(started_, [](const auto& weak) { return weak.expired(); });
  started_.push_back(entry);
}

void ChildRegistry::killAll() {
  std::vector<std::weak_ptr<ProcessEntry>> started;
  {
    std::lock_guard lock(mutex_);
    started = started_;
  }
  for (const auto& weak : started) {
    if (auto entry = weak.lock()) {
      if (entry->killTree()) entry->terminate();
    }
  }
}

}  // namespace tavik::ask_cli
