/*
 * Close, exit and relaunch requests become window or application calls, with an exit going through
 * the main window's close request if that window exists.
 */
#include "lib/lifecycle.hpp"

#include "lib/app_config.hpp"

namespace tavik {

void handleCloseRequest(platform::Window& window, EventHub& events) {
  if (events.hasListeners(kCloseRequestedEvent)) {
    events.emit(kCloseRequestedEvent, nullptr);
  } else {
    window.destroy();
  }
}

void handleExitRequest(platform::App& app) {
  if (platform::Window* main = app.window(config::kMainWindow)) {
    main->requestClose();
  } else {
    app.quit();
  }
}

void handleSecondLaunch(platform::App& app) {
  // Without the main window, a second launch has no effect here.
  if (platform::Window* main = app.window(config::kMainWindow)) {
    main->unminimize();
    main->focus();
  }
}

}  // namespace tavik
