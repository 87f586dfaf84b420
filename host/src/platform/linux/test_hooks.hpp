#pragma once
// Linked only into tavik-test: what the desktop end-to-end tests and the benchmark need to drive
// the real program and read its state. main.cpp hands them to the run.
#include <memory>

#include "lib/dispatcher.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/host_platform.hpp"

namespace tavik {

// Own commands `test_echo` (answers its arguments) and `test_channel` ({count, onEvent}: sends
// {"index": i} for i < count on the channel from a worker, then answers count).
void addTestCommands(Dispatcher& dispatcher);

// Once the application is built:
// - page console messages on standard output, and the line "[test-hook] first-paint" two frames
//   after the page's DOMContentLoaded; `window.__tavikTestFirstFrame` = {theme} holds the root's
//   data-theme as the first frame was drawn;
// - with TAVIK_TEST_HOOK=<socket path>, a local socket taking one JSON request per line:
//   {"id", "eval": "<async function body>"} -> {"id", "value"} or {"id", "error"} (run in the page),
//   {"id", "window": "<label>"} -> {"id", "value": {"title", "width", "height", "visible"}} or null;
//   with "resize": [width, height] the window is asked to take that size first (it answers the size
//   it had, the new one comes with the window system's reply);
//   {"id", "preferDarkTheme": true} -> {"id", "value": whether the windows are asked for the dark theme}.
void installTestHooks(platform::App& app);

// With TAVIK_TEST_DIALOGS naming a script, its answers stand in for the desktop's choosers;
// nullptr without one.
std::unique_ptr<platform::FileDialogs> testFileDialogs();

// Tests serve the embedding model from a hub on this machine.
inline constexpr const char* kTestConnectSource = "http://127.0.0.1:*";

}  // namespace tavik
