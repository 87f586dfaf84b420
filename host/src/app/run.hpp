#pragma once
// The host's life from the process entry to its end.
#include <functional>
#include <string>
#include <vector>

#include "lib/dispatcher.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/host_platform.hpp"

namespace tavik {

inline constexpr int kStartupFailureExitCode = 101;

// Additions of a test build; the released program runs without any.
struct RunExtensions {
  // Called after the program's own commands are registered.
  std::function<void(Dispatcher&)> addCommands;
  // Called once the application is built, before the start page loads.
  std::function<void(platform::App&)> appBuilt;
  // The file and folder choosers in place of the desktop's; nullptr keeps the desktop's.
  std::function<std::unique_ptr<platform::FileDialogs>()> fileDialogs;
  // Further sources the page and its workers may connect to.
  std::vector<std::string> connectSources;
};

// Starts the program and runs it until its window is gone. Returns the process exit code: 0, or 101
// when start-up failed (the reason is written to the standard error stream).
int run(const RunExtensions& extensions = {});

}  // namespace tavik
