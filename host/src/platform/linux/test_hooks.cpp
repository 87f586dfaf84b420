/*
 * Opens the running program to tests through a line-based JSON socket, a first-paint signal, extra
 * commands and scripted dialogs. Socket data goes from onConnect to onConnectionData, which cuts
 * it into lines for handleRequest; replies leave through answer. Window and theme queries are
 * answered at once, while page scripts finish later in onEvaluated, so replies may come in another
 * order than the requests and are matched by id. The socket callbacks run on GLib's main loop,
 * which is why the connection state has no lock.
 */
#include "platform/linux/test_hooks.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "lib/args.hpp"
#include "platform/linux/gtk_app.hpp"
#include "platform/linux/webkit_ptr.hpp"
#include "platform/scripted_file_dialogs.hpp"

namespace tavik {
namespace {

using platform::GtkApp;

// The first animation frame runs just before the page's first paint: what the root says then is what was painted.
constexpr const char* kFirstPaintScript = R"js(requestAnimationFrame(() => {
  window.__tavikTestFirstFrame = { theme: document.documentElement.getAttribute('data-theme') };
});
addEventListener('DOMContentLoaded', () =>
  requestAnimationFrame(() => requestAnimationFrame(() =>
    window.webkit.messageHandlers.tavikTestHook.postMessage('first-paint'))), { once: true });)js";

// Heap-allocated in onConnect and freed by release. It must outlive the client's hang-up while a
// page script still holds a pointer to it, hence the count beside the closed flag.
struct Connection {
  GtkApp* app;
  int fd;
  std::string buffer;
  int pending = 0;  // requests still being answered
  bool closed = false;
};

// Called from both sides, when the input ends and after each answer; whichever comes last frees
// the connection. With one evaluation running at hang-up, closed is true but pending is 1, so the
// later answer does the freeing.
void release(Connection* connection) {
  if (connection->closed && connection->pending == 0) {
    close(connection->fd);
    delete connection;
  }
}

// Settles one request counted by handleRequest. The connection may be gone on return, so a caller
// must not use it afterwards unless it knows that the input is still open.
void answer(Connection* connection, const Json& response) {
  // The compact dump escapes line breaks inside strings, so the added newline is the only one and
  // marks the end of the reply. Invalid UTF-8 is replaced, as dump would otherwise throw.
  std::string line = response.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  for (std::size_t sent = 0; sent < line.size();) {
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would
    // end the program.
    ssize_t n = send(connection->fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += std::size_t(n);
  }
  --connection->pending;
  release(connection);
}

Json windowState(GtkApp& app, const std::string& label) {
  WebKitWebView* view = app.webView(label);
  if (!view) return nullptr;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  return {{"title", gtk_window_get_title(GTK_WINDOW(window))},
          {"width", width},
          {"height", height},
          {"visible", bool(gtk_widget_get_visible(window))}};
}

// Carries a request's connection and id across the asynchronous call; onEvaluated takes ownership
// and deletes it.
struct Evaluation {
  Connection* connection;
  Json id;
};

void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
  GError* raw = nullptr;
  const platform::GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw));
  const platform::GErrorPtr error(raw);
  Json response{{"id", evaluation->id}};
  if (!value) {
    response["error"] = error ? error->message : "evaluation failed";
  } else {
    // undefined has no JSON form, so a script that returns nothing is answered with null, while
    // "return 1 + 1" is answered with 2.
    const platform::GCharPtr json(jsc_value_is_undefined(value.get()) ? nullptr : jsc_value_to_json(value.get(), 0));
    response["value"] = json ? Json::parse(json.get(), nullptr, false) : Json(nullptr);
  }
  answer(evaluation->connection, response);
}

void handleRequest(Connection* connection, const std::string& line) {
  // Counted before any branch can answer, because answer takes one off again.
  ++connection->pending;
  // Parsing without exceptions yields a discarded value for bad JSON, which the object test below
  // also rejects. That reply carries no id, since none could be read.
  Json request = Json::parse(line, nullptr, false);
  if (!request.is_object()) {
    answer(connection, {{"error", "malformed request"}});
    return;
  }
  Json id = request.value("id", Json(nullptr));
  if (request.contains("window")) {
    const std::string label = request["window"].get<std::string>();
    const Json size = request.value("resize", Json());
    // A resize that is not a pair of integers is ignored, and the window's state is still
    // answered.
    if (size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer()) {
      if (WebKitWebView* view = connection->app->webView(label)) {
        gtk_window_resize(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))), size[0].get<int>(),
                          size[1].get<int>());
      }
    }
    answer(connection, {{"id", id}, {"value", windowState(*connection->app, label)}});
    return;
  }
  if (request.contains("preferDarkTheme")) {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    answer(connection, {{"id", id}, {"value", bool(dark)}});
    return;
  }
  WebKitWebView* view = connection->app->webView("main");
  // Indexing a missing "eval" inserts null, which is no string, so such a request ends as "unknown
  // request". The view is tested first, so without a main window the error is "no window" whatever
  // was asked.
  if (!view || !request["eval"].is_string()) {
    answer(connection, {{"id", id}, {"error", view ? "unknown request" : "no window"}});
    return;
  }
  std::string body = request["eval"].get<std::string>();
  webkit_web_view_call_async_javascript_function(view, body.c_str(), gssize(body.size()), nullptr, nullptr, nullptr,
                                                 nullptr, onEvaluated, new Evaluation{connection, id});
}

gboolean onConnectionData(gint fd, GIOCondition, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  char chunk[65536];
  ssize_t n = read(fd, chunk, sizeof chunk);
  if (n < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
  // End of input or a read error stops the watch. release may delete the connection here, so
  // nothing below it may touch the pointer.
  if (n <= 0) {
    connection->closed = true;
    release(connection);
    return G_SOURCE_REMOVE;
  }
  connection->buffer.append(chunk, std::size_t(n));
  // A read need not match a request: after "A\nB" A is handled and B waits in the buffer for its
  // newline. Erasing the line first leaves the buffer ready for the next search. closed is still
  // false here, so an immediate answer cannot free the connection during the loop.
  for (std::size_t end; (end = connection->buffer.find('\n')) != std::string::npos;) {
    std::string line = connection->buffer.substr(0, end);
    connection->buffer.erase(0, end + 1);
    handleRequest(connection, line);
  }
  return G_SOURCE_CONTINUE;
}

gboolean onConnect(gint listenFd, GIOCondition, gpointer data) {
  int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd >= 0) g_unix_fd_add(fd, G_IO_IN, onConnectionData, new Connection{static_cast<GtkApp*>(data), fd, {}});
  return G_SOURCE_CONTINUE;
}

void listenForTests(GtkApp& app, const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // A socket file left by an earlier run would make bind fail with "address in use".
  unlink(path);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    std::fprintf(stderr, "[test-hook] cannot listen on %s: %s\n", path, std::generic_category().message(errno).c_str());
    return;
  }
  g_unix_fd_add(fd, G_IO_IN, onConnect, &app);
}

void onFirstPaint(WebKitUserContentManager*, JSCValue*, gpointer) {
  std::printf("[test-hook] first-paint\n");
  // Standard output is fully buffered when piped, so without the flush a waiting test would not
  // see the line in time.
  std::fflush(stdout);
}

}  // namespace

void installTestHooks(platform::App& base) {
  // The reference cast throws std::bad_cast for any other kind of App.
  auto& app = dynamic_cast<GtkApp&>(base);
  if (WebKitWebView* view = app.webView("main")) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // WebKit's fake microphone, since the test display has no sound device; a test may ask for none.
    webkit_settings_set_enable_mock_capture_devices(settings, std::getenv("TAVIK_TEST_NO_MOCK_CAPTURE") == nullptr);
  }
  WebKitUserContentManager* content = app.contentManager();
  // Injected at document start so that the frame callback and the DOMContentLoaded listener are in
  // place before the page reaches those points.
  const platform::UserScriptPtr script(webkit_user_script_new(kFirstPaintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                              nullptr));
  webkit_user_content_manager_add_script(content, script.get());
  webkit_user_content_manager_register_script_message_handler(content, "tavikTestHook");
  g_signal_connect(content, "script-message-received::tavikTestHook", G_CALLBACK(onFirstPaint), nullptr);
  if (const char* path = std::getenv("TAVIK_TEST_HOOK")) listenForTests(app, path);
}

void addTestCommands(Dispatcher& dispatcher) {
  dispatcher.addOwn("test_echo", RunsOn::MainThread, [](const Json& args, const CallContext&) { return args; });
  dispatcher.addOwn("test_channel", RunsOn::TaskPool, [](const Json& json, const CallContext& context) {
    Args args("test_channel", json, context);
    std::uint64_t count = args.unsignedInteger("count");
    ChannelPtr channel = args.channel("onEvent");
    // The events are sent in index order before the command returns its count: a count of 3 sends
    // 0, 1 and 2, and 0 sends nothing.
    for (std::uint64_t i = 0; i < count; ++i) channel->send({{"index", i}});
    return Json(count);
  });
}

std::unique_ptr<platform::FileDialogs> testFileDialogs() {
  if (const char* script = std::getenv("TAVIK_TEST_DIALOGS")) return platform::createScriptedFileDialogs(script);
  return nullptr;
}

}  // namespace tavik
