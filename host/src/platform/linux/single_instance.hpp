#pragma once
// One running instance per user: a lock file held for the process's lifetime, and a local socket
// beside it on which later launches reach the running instance. Plain POSIX, no GTK.
#include <memory>
#include <string>

namespace tavik::platform {

class InstanceLock {
 public:
  // Takes `folder`/`name`.lock and listens on `folder`/`name`.sock. nullptr when another process
  // holds the lock; throws std::runtime_error when the folder cannot be used.
  static std::unique_ptr<InstanceLock> acquire(const std::string& folder, const std::string& name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Readable when a later launch connects; accept() it and read its notice to the end.
  int listenFd() const { return listenFd_; }

 private:
  InstanceLock(int lockFd, int listenFd, std::string socketPath);
  int lockFd_;
  int listenFd_;
  std::string socketPath_;
};

// A later launch: tries to reach the running instance every 25 ms, at most 40 times, sends it
// `notice` and waits at most 10 s for it to be taken. False when the instance was not reached.
bool notifyRunningInstance(const std::string& folder, const std::string& name, const std::string& notice);

}  // namespace tavik::platform
