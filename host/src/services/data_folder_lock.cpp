#include "services/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "lib/command.hpp"
#include "services/file_ops.hpp"

namespace tavik::services {
namespace {

bool sameFile(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string contentsOf(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return text;
    text.append(buffer, std::size_t(n));
    at += n;
  }
}

}  // namespace

DataFolderLock::DataFolderLock(std::string ownAddress, std::function<bool(const std::string&)> reach)
    : ownAddress_(std::move(ownAddress)), reach_(std::move(reach)) {}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::acquire(const std::string& folder) {
  std::lock_guard guard(mutex_);
  if (!pathExists(folder)) makeFolder(folder, true);
  const std::string path = folder + "/" + kDataFolderLockFile;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A folder this program may not write to (a read-only disk, another user's folder) is still opened:
  // a lock file already there is locked read-only, and without one there is nothing this program
  // could overwrite; its writes fail and say so.
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && (errno == EROFS || errno == EACCES || errno == ENOENT)) return {true, false};
  if (fd < 0) throw CommandError("open " + path + " failed: " + std::generic_category().message(errno));
  // A lock of another open file conflicts even within one process, so the folder already held is
  // recognised by its lock file, whatever path led to it.
  if (fd_ >= 0 && sameFile(fd, fd_)) {
    ::close(fd);
    return {true, false};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const std::string holder = contentsOf(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) return {false, !holder.empty() && reach_(holder)};
    // A file system without locks (some network and synchronised mounts) must not keep the box shut.
    std::cerr << "[host] data folder " << folder << " cannot be locked: " << std::generic_category().message(error)
              << '\n';
    return {true, false};
  }
  // Without the address the lock holds all the same; a second program then explains instead.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, ownAddress_.data(), ownAddress_.size(), 0);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return {true, false};
}

}  // namespace tavik::services
