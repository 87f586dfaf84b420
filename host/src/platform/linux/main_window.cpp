/*
 * Builds the window around one web view and turns GTK and WebKit signals into calls on the hooks.
 * Navigation, permission, load and process signals come from the view, close and destroy signals
 * from the window. A close request just asks the app; the window goes when something destroys it,
 * and onDestroy() then cuts the handle loose before it reports the end.
 */
#include "platform/linux/main_window.hpp"

#include <utility>

#include "lib/media_permission.hpp"
#include "platform/linux/glib_ptr.hpp"

namespace tavik::platform {

GtkWindowHandle::GtkWindowHandle(const WindowSpec& spec, WebKitWebContext* context, WebKitUserContentManager* content,
                                 WebViewRendering rendering, WindowHooks hooks)
    : label_(spec.label), hooks_(std::move(hooks)), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), spec.width, spec.height);
  GdkGeometry minimum{};
  minimum.min_width = spec.minWidth;
  minimum.min_height = spec.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);

  GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings("javascript-can-open-windows-automatically",
                                                                        FALSE, "enable-developer-extras", FALSE,
                                                                        "enable-media-stream", TRUE, nullptr));
  if (rendering == WebViewRendering::Software) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // The context and content manager are construct-only properties, hence g_object_new(). The new
  // view is a floating reference that the container takes over below, so view_ is borrowed from
  // the window.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "settings", settings.get(), nullptr));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWindowHandle::onDecidePolicy), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&GtkWindowHandle::onPermissionRequest), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWindowHandle::onLoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkWindowHandle::onWebProcessTerminated), this);
  // Carries no handle: disconnect() matches on `this`, so this handler stays until the view itself
  // goes.
  g_signal_connect(view_, "query-tooltip", G_CALLBACK(&GtkWindowHandle::onQueryTooltip), nullptr);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWindowHandle::onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkWindowHandle::onDestroy), this);
  gtk_widget_show_all(window_);
}

// Sorts a navigation three ways: app addresses load in place, outside links the user followed go
// to onExternalLink, and the rest is dropped without notice.
gboolean GtkWindowHandle::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer data) {
  auto* self = static_cast<GtkWindowHandle*>(data);
  // Response decisions are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The page stays on the app's origin and in its one window; links out go to the system.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && self->hooks_.isAppUri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  const bool external = uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:");
  // A redirect or script that moves the page without a user gesture opens nothing outside.
  if (external && webkit_navigation_action_is_user_gesture(action)) self->hooks_.onExternalLink(uri);
  return TRUE;
}

gboolean GtkWindowHandle::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  auto* self = static_cast<GtkWindowHandle*>(data);
  // Requests that are not for user media keep these starting values for kind, audio and video.
  PermissionAsk ask{PermissionKind::Other, false, false, false};
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    ask.kind = PermissionKind::UserMedia;
    ask.audio = webkit_user_media_permission_is_for_audio_device(media);
    ask.video = webkit_user_media_permission_is_for_video_device(media);
  }
  // Null when nothing has been loaded; the ask then counts as not coming from the app.
  const char* shown = webkit_web_view_get_uri(view);
  ask.fromAppOrigin = shown != nullptr && self->hooks_.isAppUri(shown);
  // Answered here, so WebKit never falls back to its own default for an unhandled request.
  if (grantPermission(ask)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// WebKit's own handling runs after connected handlers, so stopping the emission here keeps it from
// running at all.
gboolean GtkWindowHandle::onQueryTooltip(GtkWidget* view, gint, gint, gboolean, GtkTooltip*, gpointer) {
  // The page draws its own tooltips (inside the window, never over an open menu); WebKit's would repeat them.
  g_signal_stop_emission_by_name(view, "query-tooltip");
  return FALSE;
}

void GtkWindowHandle::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // COMMITTED is the point where the new document replaces the old one; a load can still fail
  // before it and leave the old page in place.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWindowHandle*>(data)->hooks_.onPageReset();
}

void GtkWindowHandle::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<GtkWindowHandle*>(data)->hooks_.onPageReset();
}

gboolean GtkWindowHandle::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowHandle*>(data)->requestClose();
  // TRUE keeps GTK from destroying the window on its own, so the app can refuse or delay the
  // close.
  return TRUE;
}

void GtkWindowHandle::onDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWindowHandle*>(data);
  // The web view still sends signals while GTK takes it apart, after the handle may be gone.
  self->disconnect();
  const auto onDestroyed = self->hooks_.onDestroyed;  // the handle may go with the call
  onDestroyed(*self);
}

// Runs from onDestroy() and again from the destructor, where the null window_ makes it a no-op. If
// the handle is deleted first, this keeps later signals from reaching freed memory.
void GtkWindowHandle::disconnect() {
  if (window_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  window_ = nullptr;
  view_ = nullptr;
}

}  // namespace tavik::platform
