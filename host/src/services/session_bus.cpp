/*
 * Looks for a non-empty bus address first, then for a socket on disk, and connects to neither.
 */
#include "services/session_bus.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavik::services {

bool sessionBusReachable() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && address[0] != '\0') {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  // With the error code, a missing path answers false instead of throwing.
  return runtime != nullptr && runtime[0] != '\0' && std::filesystem::is_socket(std::string(runtime) + "/bus", error);
}

}  // namespace tavik::services
