/*
 * Checks how the GL renderer's name decides between drawing on the CPU and on the GPU, and which
 * override values are accepted.
 */
#include "platform/web_view_rendering.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik::platform {
namespace {

TEST(WebViewRendering, SoftwareGlOrNoGlDrawsOnTheCpu) {
  struct Row {
    std::optional<std::string> renderer;
    WebViewRendering rendering;
  };
  // The llvmpipe and AMD rows both contain "LLVM" but differ in result, so that word alone must
  // not mean software. No renderer at all counts as software, while virgl, which passes work on to
  // a real GPU, counts as accelerated.
  for (const auto& row : std::vector<Row>{
           {"llvmpipe (LLVM 15.0.6, 256 bits)", WebViewRendering::Software},
           {"softpipe", WebViewRendering::Software},
           {"Mesa X11 swrast", WebViewRendering::Software},
           {"Google SwiftShader", WebViewRendering::Software},
           {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
            WebViewRendering::Software},
           {"Software Rasterizer", WebViewRendering::Software},
           {std::nullopt, WebViewRendering::Software},
           {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", WebViewRendering::Accelerated},
           {"AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-18-amd64)", WebViewRendering::Accelerated},
           {"NVIDIA GeForce RTX 3060/PCIe/SSE2", WebViewRendering::Accelerated},
           {"virgl (Intel(R) Iris(R) Xe Graphics)", WebViewRendering::Accelerated},
           {"Apple M2 (G14G B0)", WebViewRendering::Accelerated},
       }) {
    EXPECT_EQ(renderingForRenderer(row.renderer), row.rendering) << row.renderer.value_or("(no GL)");
  }
}

TEST(WebViewRendering, OverrideTakesOnlyTheTwoNames) {
  EXPECT_EQ(renderingOverride("software"), WebViewRendering::Software);
  EXPECT_EQ(renderingOverride("accelerated"), WebViewRendering::Accelerated);
  // The match is exact: neither case nor a trailing space is forgiven, and anything else gives no
  // override. The cast gives the list one element type, since a bare nullptr among string literals
  // would not compile here.
  for (const char* other : {static_cast<const char*>(nullptr), "", "Software", "gpu", "software "}) {
    EXPECT_EQ(renderingOverride(other), std::nullopt) << (other ? other : "(unset)");
  }
}

}  // namespace
}  // namespace tavik::platform
