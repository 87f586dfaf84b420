/*
 * Starts and runs the program's one instance on GTK. createApp() takes the instance lock first: a
 * launch that finds it held passes its notice on and gets nullptr, while the holder opens the
 * display and builds the app object. The constructor hooks up termination signals, the web context
 * with its script bridge, the main window and the launch notices, in that order. run() then loads
 * the page and stays in the GTK loop until quit(), which is also called when the last window is
 * destroyed. Other threads hand work to the loop through post().
 */
#include "platform/linux/gtk_app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <deque>
#include <map>
#include <mutex>

#include "platform/linux/app_scheme.hpp"
#include "platform/linux/glib_ptr.hpp"
#include "platform/linux/launch_notices.hpp"
#include "platform/linux/main_window.hpp"
#include "platform/linux/rendering_probe.hpp"
#include "platform/linux/script_bridge.hpp"
#include "platform/linux/single_instance.hpp"

namespace tavik::platform {
namespace {

class GtkAppImpl : public GtkApp {
 public:
  GtkAppImpl(AppSetup setup, std::unique_ptr<InstanceLock> lock)
      : setup_(std::move(setup)), lock_(std::move(lock)), origin_(setup_.scheme + "://" + setup_.host) {
    // Before the window exists: once it can be seen, a termination request must already be a clean close.
    for (int signal : {SIGTERM, SIGINT}) g_unix_signal_add(signal, &GtkAppImpl::onTerminationSignal, this);
    const WebViewRendering rendering = chooseWebViewRendering();
    createWebContext(rendering);
    createMainWindow(rendering);
    // Last, so that a handler looking the window up by label finds it.
    listenForLaunchNotices(lock_->listenFd(), [this] { setup_.onSecondLaunch(*this); });
  }

  // Queues `job` for the main loop. The job that finds the queue empty adds the idle source: three
  // posts before the loop turns give one source and one runJobs() call, which runs all three in
  // order.
  void post(std::function<void()> job) override {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
    // The default priority, above that of GTK's redraws, keeps jobs from waiting behind drawing.
    if (jobs_.size() == 1) g_idle_add_full(G_PRIORITY_DEFAULT, &GtkAppImpl::runJobs, this, nullptr);
  }

  Window* window(const std::string& label) override {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
  }

  void evaluateScript(const std::string& script) override {
    if (auto* main = mainView()) {
      // No callback is given, so the script's result and its errors are dropped.
      webkit_web_view_evaluate_javascript(main, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    }
  }

  void run(const std::string& startUrl) override {
    if (auto* main = mainView()) webkit_web_view_load_uri(main, startUrl.c_str());
    // gtk_main_quit() cannot stop a loop that has not started, so an earlier quit() is seen
    // through the flag. With no window left, the destroy hook that ends the loop could not fire.
    if (!quitRequested_ && !windows_.empty()) gtk_main();
  }

  void quit() override {
    quitRequested_ = true;
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  void setWindowTheme(Theme theme) override {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    if (theme == Theme::FollowSystem) {
      // Drops the app's own value, so the setting follows the desktop again.
      gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
    } else {
      g_object_set(settings, "gtk-application-prefer-dark-theme", theme == Theme::Dark, nullptr);
    }
  }

  WebKitWebView* webView(const std::string& label) override {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second->view();
  }

  WebKitUserContentManager* contentManager() override { return contentManager_.get(); }

 private:
  WebKitWebView* mainView() { return webView(setup_.window.label); }

  bool isAppUri(std::string_view uri) const {
    return uri == origin_ || (uri.starts_with(origin_) && uri.size() > origin_.size() && uri[origin_.size()] == '/');
  }

  void createWebContext(WebViewRendering rendering) {
    const std::string dataFolder =
        std::string(g_get_user_data_dir()) + "/" + setup_.applicationId + "/" + setup_.webViewFolder;
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", dataFolder.c_str(), "base-cache-directory", (dataFolder + "/cache").c_str(), nullptr));
    context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    registerAppScheme(context_.get(), setup_.scheme, setup_.host, setup_.serve);

    contentManager_.reset(webkit_user_content_manager_new());
    installScriptBridge(contentManager_.get(), {.bootstrapScript = setup_.bootstrapScript,
                                                .messageHandler = setup_.messageHandler,
                                                .origin = origin_,
                                                .showsAppPage =
                                                    [this] {
                                                      // Looked up anew at each call, since the view may
                                                      // have moved on; no view or no address counts as no
                                                      // app page.
                                                      WebKitWebView* view = mainView();
                                                      const char* shown =
                                                          view ? webkit_web_view_get_uri(view) : nullptr;
                                                      return shown && isAppUri(shown);
                                                    },
                                                .onMessage = setup_.onMessage});
    announceRendering(contentManager_.get(), origin_, rendering);
  }

  void createMainWindow(WebViewRendering rendering) {
    WindowHooks hooks{
        .isAppUri = [this](std::string_view uri) { return isAppUri(uri); },
        .onExternalLink = setup_.onExternalLink,
        .onPageReset = setup_.onPageReset,
        .onCloseRequested = setup_.onCloseRequested,
        .onDestroyed =
            [this](Window& window) {
              // Deletes the handle, and with it the hooks that hold this lambda; onDestroy() runs
              // a copy for that reason.
              windows_.erase(window.label());
              if (windows_.empty()) quit();
            },
    };
    auto handle = std::make_unique<GtkWindowHandle>(setup_.window, context_.get(), contentManager_.get(), rendering,
                                                    std::move(hooks));
    windows_.emplace(setup_.window.label, std::move(handle));
  }

  static gboolean runJobs(gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    std::deque<std::function<void()>> jobs;
    {
      // The lock covers the swap alone: a job may call post() without deadlock, and as jobs_ is
      // empty by then, that call adds a new idle source for the next batch.
      std::lock_guard lock(self->jobsMutex_);
      jobs.swap(self->jobs_);
    }
    for (auto& job : jobs) job();
    return G_SOURCE_REMOVE;
  }

  // GLib calls this from the main loop, not inside the signal handler, so ordinary code may run.
  // Staying connected lets a repeated signal ask again.
  static gboolean onTerminationSignal(gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    self->setup_.onExitRequest(*self);
    return G_SOURCE_CONTINUE;
  }

  AppSetup setup_;
  std::unique_ptr<InstanceLock> lock_;
  std::string origin_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> contentManager_;
  // Declared after the context and content manager, so handles still here at the end are destroyed
  // before those are released.
  std::map<std::string, std::unique_ptr<GtkWindowHandle>> windows_;
  std::mutex jobsMutex_;
  std::deque<std::function<void()>> jobs_;
  bool quitRequested_ = false;
};

}  // namespace

std::string instanceAddress(const std::string& applicationId) {
  return std::string(g_get_user_runtime_dir()) + "/" + applicationId;
}

// Undoes instanceAddress() by cutting at the last slash: /run/user/1000/app gives the folder
// /run/user/1000 and the name app. An address without a slash reaches nobody.
bool reachInstance(const std::string& address) {
  const auto cut = address.rfind('/');
  if (cut == std::string::npos) return false;
  return notifyRunningInstance(address.substr(0, cut), address.substr(cut + 1), launchNotice());
}

std::unique_ptr<App> createApp(AppSetup setup) {
  // The lock comes before the display: a later launch ends with 0 even where it could not open a window.
  const std::string folder = g_get_user_runtime_dir();
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::unique_ptr<InstanceLock> lock;
  try {
    lock = InstanceLock::acquire(folder, setup.applicationId);
  } catch (const std::exception& error) {
    throw StartupError(std::string("building the application failed: ") + error.what());
  }
  if (!lock) {
    notifyRunningInstance(folder, setup.applicationId, launchNotice());
    return nullptr;
  }
  // gtk_init() would end the process on failure; the _check form reports it, so it can become a
  // StartupError.
  if (!gtk_init_check(nullptr, nullptr)) throw StartupError("building the application failed: cannot open the display");
  return std::make_unique<GtkAppImpl>(std::move(setup), std::move(lock));
}

}  // namespace tavik::platform
