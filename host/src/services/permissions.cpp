#include "services/permissions.hpp"

namespace tavik::services {

const std::vector<std::string>& grantedOperations() {
  // The program's fixed set, kept whole: a granted operation without a command answers "not found",
  // anything else "not allowed by ACL". Each line names the operations a command stands behind; the
  // rest have none, since the page never calls them.
  static const std::vector<std::string> kGranted = [] {
    const std::vector<std::pair<std::string, std::vector<std::string>>> byService = {
        // Commands: exists, mkdir, read_dir, read_text_file, write_text_file, remove, rename, copy_file.
        {"fs",
         {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
          "read_text_file_lines_next", "open", "stat", "write", "write_file", "write_text_file", "remove", "rename",
          "copy_file"}},
        // Command: resolve_directory (the home and application-data folders).
        {"path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "basename", "extname", "is_absolute"}},
        // Command: open (the data folder's chooser).
        {"dialog", {"message", "open", "save"}},
        // Command: open, under the open rule.
        {"shell", {"open"}},
        // Commands: all five, for the AI endpoints.
        {"http", {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}},
        // Command: version.
        {"app",
         {"version", "name", "identifier", "framework_version", "bundle_type", "supports_multiple_windows",
          "register_listener", "remove_listener"}},
        // Commands: all four (the window's close request).
        {"event", {"listen", "unlisten", "emit", "emit_to"}},
        // Commands: destroy, set_theme.
        {"window",
         {"close",           "destroy",         "set_theme",        "toggle_maximize",    "title",
          "theme",           "inner_position",  "outer_position",   "inner_size",         "outer_size",
          "scale_factor",    "current_monitor", "primary_monitor",  "available_monitors", "monitor_from_point",
          "cursor_position", "is_fullscreen",   "is_maximized",     "is_minimized",       "is_focused",
          "is_decorated",    "is_resizable",    "is_maximizable",   "is_minimizable",     "is_closable",
          "is_visible",      "is_enabled",      "is_always_on_top", "get_all_windows",    "activity_name",
          "scene_identifier"}},
        // From here on no command: the page uses no web view, image, menu, tray or resource operation.
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "toggle_devtools"}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"menu",
         {"new",
          "create_default",
          "get",
          "append",
          "prepend",
          "insert",
          "remove",
          "remove_at",
          "items",
          "text",
          "set_text",
          "is_enabled",
          "set_enabled",
          "is_checked",
          "set_checked",
          "set_icon",
          "set_accelerator",
          "popup",
          "set_as_app_menu",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_as_help_menu_for_nsapp"}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_title",
          "set_tooltip", "set_visible", "set_show_menu_on_left_click", "set_menu_on_left_click", "set_temp_dir_path"}},
        {"resources", {"close"}},
    };
    std::vector<std::string> names;
    for (const auto& [service, operations] : byService) {
      for (const auto& operation : operations) names.push_back(std::string(service).append(".").append(operation));
    }
    return names;
  }();
  return kGranted;
}

void grantPermissions(Dispatcher& dispatcher) {
  for (const auto& name : grantedOperations()) dispatcher.grant(name);
}

}  // namespace tavik::services
