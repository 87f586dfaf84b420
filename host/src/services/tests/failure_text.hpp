#pragma once
#include <functional>
#include <string>

#include "lib/command.hpp"

namespace tavik::services {

// The text `run` fails with, or "" when it succeeds.
inline std::string failureText(const std::function<void()>& run) {
  try {
    run();
  } catch (const CommandError& error) {
    return error.what();
  }
  return "";
}

}  // namespace tavik::services
