#pragma once
// The app's own secure scheme: every request for `scheme`://`host`/... is answered by `serve`; other
// hosts get 404.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/host_platform.hpp"

namespace tavik::platform {

using Serve = std::function<void(const std::string& path, Respond respond)>;

void registerAppScheme(WebKitWebContext* context, const std::string& scheme, std::string host, Serve serve);

}  // namespace tavik::platform
