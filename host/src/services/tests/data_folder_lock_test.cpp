#include "services/data_folder_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/command.hpp"
#include "services/tests/temp_folder.hpp"

namespace tavik::services {
namespace {

// Two programs on one machine: each lock is a program, `reached` records whom the second one tried.
struct Programs {
  std::vector<std::string> reached;
  bool answer = true;
  DataFolderLock first{"/run/user/1/app-first", [this](const std::string& a) { return note(a); }};
  DataFolderLock second{"/run/other/app-second", [this](const std::string& a) { return note(a); }};
  bool note(const std::string& address) {
    reached.push_back(address);
    return answer;
  }
};

TEST(DataFolderLock, OneProgramPerFolderAndTheSecondReachesTheFirstByTheAddressInTheFile) {
  TempFolder dir;
  Programs programs;
  const std::string box = dir / "Tavik/vellora";
  EXPECT_TRUE(programs.first.acquire(box).held);
  EXPECT_EQ(dir.read("Tavik/vellora/.tavik-lock"), "/run/user/1/app-first");
  // Again, through another spelling of the same folder: still held, by the same lock.
  EXPECT_TRUE(programs.first.acquire(dir / "Tavik/./vellora").held);

  const auto refused = programs.second.acquire(box);
  EXPECT_FALSE(refused.held);
  EXPECT_TRUE(refused.reached);
  programs.answer = false;
  EXPECT_FALSE(programs.second.acquire(box).reached);
  EXPECT_EQ(programs.reached, (std::vector<std::string>{"/run/user/1/app-first", "/run/user/1/app-first"}));
  EXPECT_EQ(dir.read("Tavik/vellora/.tavik-lock"), "/run/user/1/app-first");

  // The first moves to another folder: the old one is free for the second.
  EXPECT_TRUE(programs.first.acquire(dir / "elsewhere/vellora").held);
  EXPECT_TRUE(programs.second.acquire(box).held);
  EXPECT_EQ(dir.read("Tavik/vellora/.tavik-lock"), "/run/other/app-second");
}

TEST(DataFolderLock, ALockFileThatCannotBeOpenedIsAnError) {
  TempFolder dir;
  dir.write("vellora/.tavik-lock/inside", "a folder where the lock file belongs");
  DataFolderLock lock("x", [](const std::string&) { return false; });
  EXPECT_THROW(lock.acquire(dir / "vellora"), CommandError);
}

}  // namespace
}  // namespace tavik::services
