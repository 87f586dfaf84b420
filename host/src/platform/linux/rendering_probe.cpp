#include "platform/linux/rendering_probe.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <glib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tavik::platform {
namespace {

bool hasExtension(const char* list, std::string_view name) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto end = rest.find(' ');
    if (rest.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

EGLDisplay openDisplay() {
  // The platform WebKit's web process renders on, whatever the window system.
  if (hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
      EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) return display;
    }
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) return display;
  return EGL_NO_DISPLAY;
}

std::optional<std::string> rendererOf(EGLDisplay display) {
  if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) return std::nullopt;
  constexpr std::array<EGLint, 5> kConfig{EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  if (eglChooseConfig(display, kConfig.data(), &config, 1, &found) != EGL_TRUE || found == 0) return std::nullopt;
  constexpr std::array<EGLint, 3> kContext{EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContext.data());
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  std::optional<std::string> renderer;
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
    if (const auto* name = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(name);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(display, context);
  return renderer;
}

// Whether the machine has a device a GPU driver renders through (a DRM render node, or NVIDIA's
// own device). Without one every GL is a software one, and the costly probe can be skipped.
bool hasGpuDevice() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
  for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// GL_RENDERER of an OpenGL ES context on the display WebKit's web process renders with (EGL's
// surfaceless platform, else the default display); nullopt when no context can be made.
std::optional<std::string> probeGlRenderer() {
  EGLDisplay display = openDisplay();
  if (display == EGL_NO_DISPLAY) return std::nullopt;
  auto renderer = rendererOf(display);
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

}  // namespace

WebViewRendering chooseWebViewRendering() {
  if (auto forced = renderingOverride(std::getenv(kRenderingOverrideVariable))) {
    g_log("tavik", G_LOG_LEVEL_DEBUG, "web view rendering: %s (%s)", renderingName(*forced),
          kRenderingOverrideVariable);
    return *forced;
  }
  if (!hasGpuDevice()) {
    g_log("tavik", G_LOG_LEVEL_DEBUG, "web view rendering: software (no GPU device)");
    return WebViewRendering::Software;
  }
  const auto renderer = probeGlRenderer();
  const auto rendering = renderingForRenderer(renderer);
  g_log("tavik", G_LOG_LEVEL_DEBUG, "web view rendering: %s (GL renderer: %s)", renderingName(rendering),
        renderer ? renderer->c_str() : "none");
  return rendering;
}

}  // namespace tavik::platform
