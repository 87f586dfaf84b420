#pragma once
// How the web view draws. Without a GPU, WebKit's accelerated compositing runs on a software GL
// (llvmpipe and the like) and every repaint of the window goes through it, which is several times
// slower than WebKit's own CPU drawing; a machine with a real GPU keeps WebKit's default.
// Plain C++, no GTK: the start-up probes the GL renderer and asks these.
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

enum class WebViewRendering {
  // WebKit's default: accelerated compositing on the GPU.
  Accelerated,
  // Accelerated compositing off: WebKit draws on the CPU.
  Software,
};

// The environment variable that forces a mode ("accelerated" or "software"), for a driver that
// misbehaves and for tests.
inline constexpr const char* kRenderingOverrideVariable = "TAVIK_RENDERING";

// The forced mode; nullopt when unset, empty or not one of the two names.
std::optional<WebViewRendering> renderingOverride(const char* value);

// True for a GL renderer string that names a rasteriser running on the CPU.
bool isSoftwareRenderer(std::string_view renderer);

// The mode for the GL renderer the machine offers; nullopt means no usable GL at all.
WebViewRendering renderingForRenderer(const std::optional<std::string>& renderer);

const char* renderingName(WebViewRendering rendering);

}  // namespace tavik::platform
