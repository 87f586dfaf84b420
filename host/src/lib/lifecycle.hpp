#pragma once
// What happens when the window is asked to close, when the process is asked to end, and when the
// program is started a second time.
#include "lib/events.hpp"
#include "platform/host_platform.hpp"

namespace tavik {

// Sent to the page when the user (or the exit rule) asks window `main` to close. The page's close
// guard flushes its writes and then destroys the window itself.
inline constexpr const char* kCloseRequestedEvent = "close-requested";

// While the page listens for the close request it decides; otherwise the window goes at once.
void handleCloseRequest(platform::Window& window, EventHub& events);
// A termination request closes window `main` the way its close button does, so the page's guard
// runs; without the window the program just ends.
void handleExitRequest(platform::App& app);
// A second launch brings window `main` forward.
void handleSecondLaunch(platform::App& app);

}  // namespace tavik
