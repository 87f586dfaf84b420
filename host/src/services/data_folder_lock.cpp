#include "services/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "lib/command.hpp"
#include "services/file_ops.hpp"

namespace tavik::services {
namespace {

bool sameFile(int a, int b) {
  struct stat first{}, second{};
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
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    if (error != EWOULDBLOCK)
      throw CommandError("lock " + path + " failed: " + std::generic_category().message(error));
    return {false, !holder.empty() && reach_(holder)};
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
