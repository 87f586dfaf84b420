#pragma once
// Linked only into tavik-test: what the desktop end-to-end tests and the benchmark need to drive
// the real program and read its state.
#include "app/run.hpp"

namespace tavik {

// - own commands `test_echo` (answers its arguments) and `test_channel` ({count, onEvent}: sends
//   {"index": i} for i < count on the channel from a worker, then answers count);
// - page console messages on standard output, and the line "[test-hook] first-paint" two frames
//   after the page's DOMContentLoaded; `window.__tavikTestFirstFrame` = {theme} holds the root's
//   data-theme as the first frame was drawn;
// - with TAVIK_TEST_HOOK=<socket path>, a local socket taking one JSON request per line:
//   {"id", "eval": "<async function body>"} -> {"id", "value"} or {"id", "error"} (run in the page),
//   {"id", "window": "<label>"} -> {"id", "value": {"title", "width", "height", "visible"}} or null;
//   with "resize": [width, height] the window is asked to take that size first (it answers the size
//   it had, the new one comes with the window system's reply);
//   {"id", "preferDarkTheme": true} -> {"id", "value": whether the windows are asked for the dark theme}.
RunExtensions testHooks();

}  // namespace tavik
