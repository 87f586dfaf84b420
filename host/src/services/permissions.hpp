#pragma once
#include <string>
#include <vector>

#include "lib/dispatcher.hpp"

namespace tavik::services {

// The service operations the page in window `main` may call, fixed at build time. Some are granted
// but never registered, because the page never calls them; they answer "Command {} not found".
const std::vector<std::string>& grantedOperations();
void grantPermissions(Dispatcher& dispatcher);

}  // namespace tavik::services
