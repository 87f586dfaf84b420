/*
 * Decides between GPU and CPU drawing from a forced name or from the GL renderer's string, and
 * turns the decision back into its name.
 */
#include "platform/web_view_rendering.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tavik::platform {
namespace {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::optional<WebViewRendering> renderingOverride(const char* value) {
  if (value == nullptr) return std::nullopt;
  const std::string_view name(value);
  // Matched exactly, case included: "Software" forces nothing.
  if (name == "accelerated") return WebViewRendering::Accelerated;
  if (name == "software") return WebViewRendering::Software;
  return std::nullopt;
}

bool isSoftwareRenderer(std::string_view renderer) {
  // Mesa's llvmpipe, softpipe and swrast, Google's SwiftShader (alone or under ANGLE), and the
  // generic names software drivers report.
  constexpr std::array kSoftware{"llvmpipe",         "softpipe", "swrast", "swiftshader", "software rasterizer",
                                 "software renderer"};
  const std::string lower = lowerCase(renderer);
  // A substring is enough, since drivers add details around the name: "llvmpipe (LLVM, 256 bits)"
  // matches "llvmpipe". The table must stay in lower case, like the text searched.
  return std::ranges::any_of(kSoftware, [&](const char* name) { return lower.find(name) != std::string::npos; });
}

WebViewRendering renderingForRenderer(const std::optional<std::string>& renderer) {
  if (!renderer || isSoftwareRenderer(*renderer)) return WebViewRendering::Software;
  return WebViewRendering::Accelerated;
}

const char* renderingName(WebViewRendering rendering) {
  return rendering == WebViewRendering::Software ? "software" : "accelerated";
}

}  // namespace tavik::platform
