#pragma once
// The package identity and window the program is built with; nothing of it is read at run time.
#include "platform/host_platform.hpp"

namespace tavik::config {

inline constexpr const char* kProductName = "Tavik";
// From package.json, at build time.
inline constexpr const char* kVersion = TAVIK_VERSION;
// Names the per-user folders (XDG data, config, cache) and the single-instance lock.
inline constexpr const char* kIdentifier = "tw.orvu.tavik";

inline constexpr const char* kMainWindow = "main";
// The page's origin: a secure scheme of the program's own, answered from the embedded assets.
inline constexpr const char* kScheme = "tavik";
inline constexpr const char* kHost = "localhost";
inline constexpr const char* kStartUrl = "tavik://localhost/";
// Folder of the web view's own storage inside the local application-data folder.
inline constexpr const char* kWebViewFolder = "webview";

inline platform::WindowSpec mainWindow() {
  return {.label = kMainWindow, .title = kProductName, .width = 1280, .height = 800, .minWidth = 500, .minHeight = 400};
}

}  // namespace tavik::config
