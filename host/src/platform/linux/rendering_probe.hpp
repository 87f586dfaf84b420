#pragma once
// Picks the web view's rendering mode for this machine, once per start, before the web view exists.
#include "platform/web_view_rendering.hpp"

namespace tavik::platform {

// TAVIK_RENDERING forces a mode; else a machine without a GPU device, or whose GL renderer is a
// software one, draws on the CPU. Logs the choice and why at debug level (domain "tavik").
WebViewRendering chooseWebViewRendering();

}  // namespace tavik::platform
