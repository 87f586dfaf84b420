/*
 * Lets one process own a folder and name through an exclusive flock, and lets later launches hand
 * it text over a Unix socket. acquire takes the lock before it touches the socket file, since
 * holding the lock proves that no live instance is using that socket. notifyRunningInstance needs
 * no lock: it connects, sends, half-closes to mark the end of the notice, and takes the peer's
 * close as the receipt.
 */
#include "platform/linux/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace tavik::platform {
namespace {

constexpr int kConnectAttempts = 40;
constexpr auto kConnectInterval = std::chrono::milliseconds(25);
constexpr int kDeliveryTimeoutSeconds = 10;

[[noreturn]] void failWith(const std::string& step) {
  throw std::runtime_error(step + " failed: " + std::generic_category().message(errno));
}

sockaddr_un socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit as well: with Linux's 108-byte sun_path the longest accepted
  // path is 107 bytes.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

}  // namespace

InstanceLock::InstanceLock(int lockFd, int listenFd, std::string socketPath)
    : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)) {}

InstanceLock::~InstanceLock() {
  // The socket goes before the lock, so that a starting instance never removes a live socket.
  ::unlink(socketPath_.c_str());
  ::close(listenFd_);
  ::close(lockFd_);
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& folder, const std::string& name) {
  const std::string base = folder + "/" + name;
  // The lock file stays on disk after exit. Were it removed, two processes could each lock a
  // different file under the same name. O_CLOEXEC keeps an exec'd child from holding the lock
  // after this process ends.
  int lockFd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) failWith("open " + base + ".lock");
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    // close may overwrite errno, so it is kept for the test and the message.
    int error = errno;
    ::close(lockFd);
    if (error == EWOULDBLOCK) return nullptr;
    errno = error;
    failWith("lock " + base + ".lock");
  }
  const std::string socketPath = base + ".sock";
  try {
    sockaddr_un address = socketAddress(socketPath);
    int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0) failWith("socket");
    ::unlink(socketPath.c_str());  // left behind by an instance that ended without cleaning up
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listenFd, 8) != 0) {
      int error = errno;
      ::close(listenFd);
      errno = error;
      failWith("listen on " + socketPath);
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(lockFd, listenFd, socketPath));
  } catch (...) {
    ::close(lockFd);
    throw;
  }
}

bool notifyRunningInstance(const std::string& folder, const std::string& name, const std::string& notice) {
  const sockaddr_un address = socketAddress(folder + "/" + name + ".sock");
  // Retries cover the gap in which an instance holds the lock but is not listening yet. 40
  // attempts have 39 pauses of 25 ms, about one second.
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kConnectInterval);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      continue;
    }
    timeval timeout{.tv_sec = kDeliveryTimeoutSeconds, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::size_t sent = 0;
    while (sent < notice.size()) {
      ssize_t n = ::send(fd, notice.data() + sent, notice.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += std::size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    // The running instance closes its end once it has read the notice.
    char ignored;
    // Only 0, an orderly close, counts as taken; a timeout or error gives -1. Once connected there
    // is no further attempt, so a notice is not sent twice.
    bool taken = sent == notice.size() && ::recv(fd, &ignored, 1, 0) == 0;
    ::close(fd);
    return taken;
  }
  return false;
}

}  // namespace tavik::platform
