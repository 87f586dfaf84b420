#pragma once
// One program per data folder: an exclusive lock on a file inside the folder, held for the program's
// life. The lock file names where this program takes launch notices, so that a second program on the
// same folder can bring it forward even when it runs with another runtime folder or none.
#include <functional>
#include <mutex>
#include <string>

namespace tavik::services {

inline constexpr const char* kDataFolderLockFile = ".tavik-lock";

class DataFolderLock {
 public:
  // `ownAddress` is written into the lock file; `reach` tries to bring forward the program listening
  // at an address read from another program's lock file.
  DataFolderLock(std::string ownAddress, std::function<bool(const std::string& address)> reach);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  struct Outcome {
    bool held;     // this program now holds the folder (or held it already)
    bool reached;  // not held: the program holding it was brought forward
  };
  // Locks the folder, creating it when missing. A lock held on another folder is let go once the new
  // one is held. A folder this program cannot write to, or whose file system has no locks, counts as
  // held. Throws CommandError when the lock file cannot be opened otherwise.
  Outcome acquire(const std::string& folder);

 private:
  std::string ownAddress_;
  std::function<bool(const std::string&)> reach_;
  std::mutex mutex_;
  int fd_ = -1;
};

}  // namespace tavik::services
