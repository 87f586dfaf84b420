/*
 * Runs InstanceLock and notifyRunningInstance on real files and sockets in a fresh temporary
 * folder. The first launch gets a lock with a listening socket; a later acquire under the same
 * name returns null, and that launch sends its notice to the holder instead.
 */
#include "platform/linux/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tavik::platform {
namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/tavik-instance-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// What the running instance reads from one later launch.
std::string readNotice(int listenFd) {
  // accept is retried every 5 ms, so it doesn't matter which side is ready first. If no client
  // ever connects, this doesn't return.
  int client = -1;
  while ((client = accept(listenFd, nullptr, nullptr)) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string notice;
  char buffer[256];
  // The notice has no length or end mark; it ends when the sender closes and read returns 0.
  for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;) notice.append(buffer, std::size_t(n));
  close(client);
  return notice;
}

TEST(SingleInstance, OnlyTheFirstHoldsTheLockAndLaterLaunchesReachIt) {
  TempFolder folder;
  auto first = InstanceLock::acquire(folder.path, "app");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(InstanceLock::acquire(folder.path, "app"), nullptr);
  EXPECT_NE(InstanceLock::acquire(folder.path, "other-app"), nullptr);

  std::string received;
  std::thread runningInstance([&] { received = readNotice(first->listenFd()); });
  EXPECT_TRUE(notifyRunningInstance(folder.path, "app", R"({"args":["tavik"],"cwd":"/"})"));
  runningInstance.join();
  EXPECT_EQ(received, R"({"args":["tavik"],"cwd":"/"})");

  first.reset();
  EXPECT_NE(InstanceLock::acquire(folder.path, "app"), nullptr) << "the lock goes with its holder";
}

TEST(SingleInstance, ALaunchThatFindsNoListenerGivesUpAfterAboutASecond) {
  TempFolder folder;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(notifyRunningInstance(folder.path, "app", "{}"));
  auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound shows that it keeps trying and doesn't fail at once; the upper one leaves room
  // for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
}

TEST(SingleInstance, AStaleSocketOfACrashedInstanceIsReplaced) {
  TempFolder folder;
  // A plain file on the socket's path is enough, because bind fails on any path that exists. No
  // lock is held, so acquire has to clear it away.
  std::filesystem::path stale = folder.path + "/app.sock";
  { std::ofstream(stale) << "left over"; }
  auto lock = InstanceLock::acquire(folder.path, "app");
  ASSERT_NE(lock, nullptr);
  std::thread runningInstance([&] { readNotice(lock->listenFd()); });
  EXPECT_TRUE(notifyRunningInstance(folder.path, "app", "{}"));
  runningInstance.join();
}

}  // namespace
}  // namespace tavik::platform
