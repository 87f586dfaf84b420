#include "platform/linux/gtk_app.hpp"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <nlohmann/json.hpp>

#include "platform/linux/single_instance.hpp"

namespace tavik::platform {
namespace {

// Owns one reference of a GObject.
template <typename T>
struct GRef {
  T* ptr = nullptr;
  GRef() = default;
  explicit GRef(T* owned) : ptr(owned) {}
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() {
    if (ptr) g_object_unref(ptr);
  }
  T* get() const { return ptr; }
};

constexpr std::size_t kNoticeLimit = 64 * 1024;

class GtkAppImpl;

class GtkWindowHandle : public Window {
 public:
  GtkWindowHandle(GtkAppImpl& app, std::string label, GtkWidget* window, WebKitWebView* view)
      : app_(app), label_(std::move(label)), window_(window), view_(view) {}

  const std::string& label() const override { return label_; }
  void requestClose() override;
  void destroy() override { gtk_widget_destroy(window_); }
  void unminimize() override { gtk_window_deiconify(GTK_WINDOW(window_)); }
  void focus() override {
    if (gtk_widget_get_visible(window_)) gtk_window_present(GTK_WINDOW(window_));
  }
  WebKitWebView* view() const { return view_; }

 private:
  GtkAppImpl& app_;
  std::string label_;
  GtkWidget* window_;
  WebKitWebView* view_;
};

class GtkAppImpl : public GtkApp {
 public:
  GtkAppImpl(AppSetup setup, std::unique_ptr<InstanceLock> lock) : setup_(std::move(setup)), lock_(std::move(lock)) {
    origin_ = setup_.scheme + "://" + setup_.host;
    createWebContext();
    createMainWindow();
    g_unix_fd_add(lock_->listenFd(), G_IO_IN, &GtkAppImpl::onLaunchNotice, this);
    for (int signal : {SIGTERM, SIGINT}) g_unix_signal_add(signal, &GtkAppImpl::onTerminationSignal, this);
  }

  void post(std::function<void()> job) override {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
    if (jobs_.size() == 1) g_idle_add_full(G_PRIORITY_DEFAULT, &GtkAppImpl::runJobs, this, nullptr);
  }

  Window* window(const std::string& label) override {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
  }

  void evaluateScript(const std::string& script) override {
    if (auto* main = mainView()) {
      webkit_web_view_evaluate_javascript(main, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    }
  }

  void run(const std::string& startUrl) override {
    if (auto* main = mainView()) webkit_web_view_load_uri(main, startUrl.c_str());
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

  void closeRequested(Window& window) { setup_.onCloseRequested(window); }

 private:
  WebKitWebView* mainView() { return webView(setup_.window.label); }

  void createWebContext() {
    std::string dataFolder = std::string(g_get_user_data_dir()) + "/" + setup_.applicationId + "/" + setup_.webViewFolder;
    GRef<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", dataFolder.c_str(), "base-cache-directory", (dataFolder + "/cache").c_str(), nullptr));
    context_.ptr = webkit_web_context_new_with_website_data_manager(data.get());
    webkit_web_context_register_uri_scheme(context_.get(), setup_.scheme.c_str(), &GtkAppImpl::onSchemeRequest, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, setup_.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, setup_.scheme.c_str());

    contentManager_.ptr = webkit_user_content_manager_new();
    // Only the app's own top frame gets the bootstrap, and so the secret its calls carry.
    const std::string appPages = origin_ + "/*";
    const char* allowList[] = {appPages.c_str(), nullptr};
    WebKitUserScript* bootstrap =
        webkit_user_script_new(setup_.bootstrapScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(contentManager_.get(), bootstrap);
    webkit_user_script_unref(bootstrap);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        contentManager_.get(), setup_.messageHandler.c_str(), nullptr);
    std::string signal = "script-message-with-reply-received::" + setup_.messageHandler;
    g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(&GtkAppImpl::onMessage), this);
  }

  void createMainWindow() {
    const WindowSpec& spec = setup_.window;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    GdkGeometry minimum{};
    minimum.min_width = spec.minWidth;
    minimum.min_height = spec.minHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);

    WebKitSettings* settings = webkit_settings_new_with_settings("javascript-can-open-windows-automatically", FALSE,
                                                                 "enable-developer-extras", FALSE, nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                              contentManager_.get(), "settings", settings, nullptr));
    g_object_unref(settings);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkAppImpl::onDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&GtkAppImpl::onLoadChanged), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&GtkAppImpl::onWebProcessTerminated), this);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    auto handle = std::make_unique<GtkWindowHandle>(*this, spec.label, window, view);
    g_object_set_data(G_OBJECT(window), "tavik-window", handle.get());
    g_signal_connect(window, "delete-event", G_CALLBACK(&GtkAppImpl::onDeleteEvent), this);
    g_signal_connect(window, "destroy", G_CALLBACK(&GtkAppImpl::onDestroy), this);
    windows_.emplace(spec.label, std::move(handle));
    gtk_widget_show_all(window);
  }

  bool isAppUri(std::string_view uri) const {
    return uri == origin_ || (uri.starts_with(origin_) && uri.size() > origin_.size() && uri[origin_.size()] == '/');
  }

  static gboolean runJobs(gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(self->jobsMutex_);
      jobs.swap(self->jobs_);
    }
    for (auto& job : jobs) job();
    return G_SOURCE_REMOVE;
  }

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    g_object_ref(request);
    auto finish = [request](PageResponse response) {
      auto* body = new std::string(std::move(response.body));
      GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                                 [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
      GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
      WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
      webkit_uri_scheme_response_set_status(answer, guint(response.status), nullptr);
      webkit_uri_scheme_response_set_content_type(answer, response.contentType.c_str());
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      // Also as a header: fetch() callers read it there (WebAssembly streaming compilation needs it).
      soup_message_headers_append(headers, "Content-Type", response.contentType.c_str());
      for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
      webkit_uri_scheme_response_set_http_headers(answer, headers);
      webkit_uri_scheme_request_finish_with_response(request, answer);
      g_object_unref(answer);
      g_object_unref(stream);
      g_bytes_unref(bytes);
      g_object_unref(request);
    };
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const char* host = uri ? g_uri_get_host(uri) : nullptr;
    if (!host || self->setup_.host != host) {
      if (uri) g_uri_unref(uri);
      finish({.status = 404, .contentType = "text/plain", .body = "not found", .headers = {}});
      return;
    }
    std::string path = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri)) path += std::string("?") + query;
    g_uri_unref(uri);
    self->setup_.serve(path, finish);
  }

  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    WebKitWebView* view = self->mainView();
    const char* shown = view ? webkit_web_view_get_uri(view) : nullptr;
    bool fromAppPage = shown && self->isAppUri(shown);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    std::string message = text ? text : "";
    g_free(text);
    webkit_script_message_reply_ref(reply);
    auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    auto returnValue = [reply, context](const std::string& answer) {
      JSCValue* result = jsc_value_new_string(context, answer.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      g_object_unref(context);
      webkit_script_message_reply_unref(reply);
    };
    // WebKit is called on the main thread only; an answer from a worker goes there first.
    auto respond = [self, returnValue](std::string answer) {
      if (std::this_thread::get_id() == self->mainThread_) {
        returnValue(answer);
      } else {
        self->post([returnValue, answer = std::move(answer)] { returnValue(answer); });
      }
    };
    self->setup_.onMessage(std::move(message), fromAppPage, respond);
    return TRUE;
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The page stays on the app's origin and in its one window; links out go to the system.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && self->isAppUri(uri)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    bool external = uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:");
    if (external && webkit_navigation_action_is_user_gesture(action)) self->setup_.onExternalLink(uri);
    return TRUE;
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkAppImpl*>(data)->setup_.onPageReset();
  }

  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<GtkAppImpl*>(data)->setup_.onPageReset();
  }

  static gboolean onDeleteEvent(GtkWidget* window, GdkEvent*, gpointer) {
    static_cast<Window*>(g_object_get_data(G_OBJECT(window), "tavik-window"))->requestClose();
    return TRUE;
  }

  static void onDestroy(GtkWidget* window, gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    auto* handle = static_cast<Window*>(g_object_get_data(G_OBJECT(window), "tavik-window"));
    self->windows_.erase(handle->label());
    if (self->windows_.empty()) self->quit();
  }

  static gboolean onTerminationSignal(gpointer data) {
    auto* self = static_cast<GtkAppImpl*>(data);
    self->setup_.onExitRequest(*self);
    return G_SOURCE_CONTINUE;
  }

  // A later launch connected: read its notice to the end, then bring the window forward.
  static gboolean onLaunchNotice(gint listenFd, GIOCondition, gpointer data) {
    int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client >= 0) {
      auto* reader = new NoticeReader{static_cast<GtkAppImpl*>(data), {}};
      g_unix_fd_add(client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &GtkAppImpl::onNoticeData, reader);
    }
    return G_SOURCE_CONTINUE;
  }

  struct NoticeReader {
    GtkAppImpl* app;
    std::string received;
  };

  static gboolean onNoticeData(gint fd, GIOCondition, gpointer data) {
    auto* reader = static_cast<NoticeReader*>(data);
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
    if (n > 0 && reader->received.size() + std::size_t(n) <= kNoticeLimit) {
      reader->received.append(buffer, std::size_t(n));
      return G_SOURCE_CONTINUE;
    }
    // The end of the notice (or an oversized or broken one). Its arguments and folder are not used.
    close(fd);
    reader->app->setup_.onSecondLaunch(*reader->app);
    delete reader;
    return G_SOURCE_REMOVE;
  }

  AppSetup setup_;
  std::unique_ptr<InstanceLock> lock_;
  std::string origin_;
  GRef<WebKitWebContext> context_;
  GRef<WebKitUserContentManager> contentManager_;
  std::map<std::string, std::unique_ptr<GtkWindowHandle>> windows_;
  const std::thread::id mainThread_ = std::this_thread::get_id();
  std::mutex jobsMutex_;
  std::deque<std::function<void()>> jobs_;
  bool quitRequested_ = false;
};

void GtkWindowHandle::requestClose() { app_.closeRequested(*this); }

// What a later launch tells the running instance: its working folder and arguments.
std::string launchNotice() {
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
  nlohmann::json args = nlohmann::json::array();
  for (std::size_t start = 0; start < raw.size();) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  char* cwd = g_get_current_dir();
  nlohmann::json notice{{"args", args}, {"cwd", cwd}};
  g_free(cwd);
  return notice.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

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
  if (!gtk_init_check(nullptr, nullptr)) throw StartupError("building the application failed: cannot open the display");
  return std::make_unique<GtkAppImpl>(std::move(setup), std::move(lock));
}

}  // namespace tavik::platform
