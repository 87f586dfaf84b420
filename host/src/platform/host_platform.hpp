#pragma once
// What the host needs of the operating system's window and web view. The commands, dispatcher and
// start-up code use only this; each platform back end (linux/) implements it.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavik::platform {

struct WindowSpec {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
};

// A window of the program. Main thread only; a handle is valid until the window is destroyed.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // As the window's close button: the close rule of AppSetup decides what happens.
  virtual void requestClose() = 0;
  // Closes the window at once; the program ends when its last window is gone.
  virtual void destroy() = 0;
  virtual void unminimize() = 0;
  // Raises and focuses the window; a hidden window stays hidden.
  virtual void focus() = 0;
};

// An answer of the app's own scheme.
struct PageResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

using Respond = std::function<void(PageResponse)>;

class App;

// Everything the back end needs to build the application; the callbacks run on the main thread.
struct AppSetup {
  WindowSpec window;
  // Names the per-user folders and the single-instance lock and socket.
  std::string applicationId;
  // The web view keeps its storage in this folder of the per-user data folder of applicationId.
  std::string webViewFolder;
  // The app's own secure scheme and host: the page lives at `scheme`://`host`/.
  std::string scheme;
  std::string host;
  // Answers a request for a path of the app's origin: the path as requested, still percent-encoded,
  // with "?" and the query when there is one.
  // `respond` must be called on the main thread, once.
  std::function<void(const std::string& path, Respond respond)> serve;
  // Injected at document start into the top frame, before any page script runs.
  std::string bootstrapScript;
  // Name of the script message handler the bootstrap posts to.
  std::string messageHandler;
  // A message of the bootstrap. `fromAppPage` is false when the web view is not showing the app's
  // origin. `reply` is called once, on the main thread, and let go there.
  std::function<void(std::string message, bool fromAppPage, std::function<void(std::string)> reply)> onMessage;
  // The user or the exit rule asked window `label` to close.
  std::function<void(Window& window)> onCloseRequested;
  // The page is gone (a new document was committed or the web process ended): its channels and
  // listeners are dead.
  std::function<void()> onPageReset;
  // The user followed a link to an outside http(s) or mailto address; the page itself stays.
  std::function<void(const std::string& url)> onExternalLink;
  // A later launch of the program reached this one.
  std::function<void(App& app)> onSecondLaunch;
  // A termination signal (SIGTERM, SIGINT) arrived.
  std::function<void(App& app)> onExitRequest;
};

enum class Theme { Light, Dark, FollowSystem };

class App {
 public:
  virtual ~App() = default;
  // Any thread: runs `job` on the main thread; jobs run in the order they were posted.
  virtual void post(std::function<void()> job) = 0;
  // Main thread only; nullptr when no such window exists (any more).
  virtual Window* window(const std::string& label) = 0;
  // Main thread only: runs script in the page's top frame, ignoring its result.
  virtual void evaluateScript(const std::string& script) = 0;
  // Opens the start page and runs the event loop until the last window is gone or quit() is called.
  virtual void run(const std::string& startUrl) = 0;
  virtual void quit() = 0;
  // Main thread. The look of the program's own windows (title bar and native parts).
  virtual void setWindowTheme(Theme theme) = 0;
};

// Building fails with this (exit code 101); the text says what went wrong.
struct StartupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the application: takes the single-instance lock and creates the window. Returns nullptr
// when another instance of the program runs; it has then been told to come forward. Throws
// StartupError (no display, for instance).
std::unique_ptr<App> createApp(AppSetup setup);

// Where later launches of the program with this id reach the running one (its single-instance lock
// and socket, without their endings).
std::string instanceAddress(const std::string& applicationId);
// Hands this launch's notice to the program at `address`, which comes forward; false when none was reached.
bool reachInstance(const std::string& address);

// Development builds only: GET `url` from the development server, answering on the main thread.
void fetchFromDevServer(const std::string& url, Respond respond);

}  // namespace tavik::platform
