#pragma once
#include <string>

namespace tavik {

// The script injected into the top frame before the page's own scripts: it defines
// window.__TAVIK__ = {invoke, channel, deliver}, which src/platform/bridge.ts wraps.
std::string bootstrapScript(const std::string& token, const std::string& messageHandler);

}  // namespace tavik
