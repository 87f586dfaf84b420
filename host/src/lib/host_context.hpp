#pragma once
// What the host's service modules may use of the running program besides their arguments.
#include "lib/dispatcher.hpp"
#include "lib/events.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/host_platform.hpp"

namespace tavik {

struct HostContext {
  // Events to the page (event.listen / event.unlisten / event.emit, and the close request).
  EventHub& events;
  // The application, set once it is built. Commands run only after that, so a handler may use it:
  // app->window(label) (main thread) to destroy or query a window, app->post(job) from a worker
  // thread to get back onto the main thread.
  platform::App* app = nullptr;
  // The file and folder choosers the dialog commands show; registerServices takes them over.
  std::unique_ptr<platform::FileDialogs> fileDialogs;
  // Where later launches reach this program, and how to bring forward another one at such an address.
  std::string instanceAddress;
  std::function<bool(const std::string& address)> reachInstance;
};

// Implemented by the services module (host/src/services). It registers the shell-open, file-system,
// dialog and HTTP services in that order, then the rest, with their grants.
void registerServices(Dispatcher& dispatcher, HostContext& host);
// Once the event loop has ended: what the services' commands still wait on (an open chooser, an
// HTTP request) is cancelled, so that the task pool's workers can finish.
void stopServices();

}  // namespace tavik
