/*
 * Carries word of a later launch to the running instance. On the receiving side onLaunchNotice()
 * accepts each connection and gives it a NoticeReader, which onNoticeData() fills from the main
 * loop until the sender closes, and then the callback runs. On the sending side launchNotice()
 * builds the JSON text.
 */
#include "platform/linux/launch_notices.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/linux/glib_ptr.hpp"

namespace tavik::platform {
namespace {

// A read that would pass this ends the notice early: 64,000 bytes held plus 4,096 new ones make
// 68,096, above 65,536.
constexpr std::size_t kNoticeLimit = std::size_t{64} * 1024;

// One connected launch; its connection closes with it.
struct NoticeReader {
  NoticeReader(int connection, const std::function<void()>& notice) : fd(connection), onNotice(notice) {}
  NoticeReader(const NoticeReader&) = delete;
  NoticeReader& operator=(const NoticeReader&) = delete;
  ~NoticeReader() { close(fd); }

  int fd;
  // Refers to the function owned by the listening source, which has to outlast the reader.
  const std::function<void()>& onNotice;
  std::string received;
};

gboolean onNoticeData(gint fd, GIOCondition, gpointer data) {
  auto* reader = static_cast<NoticeReader*>(data);
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  // A wake-up without data is not the end of the notice, so the reader stays.
  if (n < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
  if (n > 0 && reader->received.size() + std::size_t(n) <= kNoticeLimit) {
    reader->received.append(buffer, std::size_t(n));
    return G_SOURCE_CONTINUE;
  }
  // The end of the notice (or an oversized or broken one). Its arguments and folder are not used.
  reader->onNotice();
  return G_SOURCE_REMOVE;  // the source's destroy notify closes the connection
}

gboolean onLaunchNotice(gint listenFd, GIOCondition, gpointer data) {
  // Non-blocking, so a launch that connects and then stalls cannot hold up the main loop in
  // read().
  const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client >= 0) {
    auto* reader = new NoticeReader(client, *static_cast<const std::function<void()>*>(data));
    g_unix_fd_add_full(G_PRIORITY_DEFAULT, client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &onNoticeData, reader,
                       [](gpointer owned) { delete static_cast<NoticeReader*>(owned); });
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void listenForLaunchNotices(int listenFd, std::function<void()> onNotice) {
  g_unix_fd_add_full(G_PRIORITY_DEFAULT, listenFd, G_IO_IN, &onLaunchNotice,
                     new std::function<void()>(std::move(onNotice)),
                     [](gpointer owned) { delete static_cast<std::function<void()>*>(owned); });
}

std::string launchNotice() {
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
  nlohmann::json args = nlohmann::json::array();
  // A zero byte ends each argument: "a", zero, "-x", zero gives "a" and "-x"; start is then 5, the
  // size, and no empty entry follows.
  for (std::size_t start = 0; start < raw.size();) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  const GCharPtr cwd(g_get_current_dir());
  const nlohmann::json notice{{"args", args}, {"cwd", cwd.get()}};
  // Arguments may hold bytes that are not UTF-8; replacing them keeps dump() from throwing.
  return notice.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tavik::platform
