#pragma once
// The program's window: a GTK window holding the web view, and what its signals mean to the app.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/host_platform.hpp"
#include "platform/web_view_rendering.hpp"

namespace tavik::platform {

struct WindowHooks {
  // Whether a navigation stays on the app's origin.
  std::function<bool(std::string_view uri)> isAppUri;
  // A link to an outside http(s) or mailto address the user followed.
  std::function<void(const std::string& url)> onExternalLink;
  // A new document was committed or the web process ended.
  std::function<void()> onPageReset;
  // The window's close button or requestClose().
  std::function<void(Window& window)> onCloseRequested;
  // The window is gone; the handle may be deleted from here.
  std::function<void(Window& window)> onDestroyed;
};

class GtkWindowHandle : public Window {
 public:
  // Builds the window with its web view drawing in `rendering` mode and shows it.
  GtkWindowHandle(const WindowSpec& spec, WebKitWebContext* context, WebKitUserContentManager* content,
                  WebViewRendering rendering, WindowHooks hooks);
  GtkWindowHandle(const GtkWindowHandle&) = delete;
  GtkWindowHandle& operator=(const GtkWindowHandle&) = delete;
  // A window that outlives its handle (the program ends with it still open) calls it no more.
  ~GtkWindowHandle() override { disconnect(); }

  const std::string& label() const override { return label_; }
  void requestClose() override { hooks_.onCloseRequested(*this); }
  void destroy() override { gtk_widget_destroy(window_); }
  void unminimize() override { gtk_window_deiconify(GTK_WINDOW(window_)); }
  void focus() override {
    if (gtk_widget_get_visible(window_)) gtk_window_present(GTK_WINDOW(window_));
  }
  WebKitWebView* view() const { return view_; }
  // The GTK window, for the choosers it is the parent of; nullptr once it is gone.
  GtkWindow* gtkWindow() const { return window_ ? GTK_WINDOW(window_) : nullptr; }

 private:
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean onQueryTooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                 gpointer data);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);
  static gboolean onDeleteEvent(GtkWidget* window, GdkEvent* event, gpointer data);
  static void onDestroy(GtkWidget* window, gpointer data);
  // Takes this handle's signal handlers off the window and its web view, and forgets both.
  void disconnect();

  std::string label_;
  WindowHooks hooks_;
  GtkWidget* window_;    // owned by GTK until destroyed; nullptr once disconnected
  WebKitWebView* view_;  // inside window_
};

}  // namespace tavik::platform
