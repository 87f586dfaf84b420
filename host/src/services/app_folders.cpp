/*
 * Builds the application's folder paths from GLib's per-user directories; it only joins strings
 * and creates nothing on disk.
 */
#include "services/app_folders.hpp"

#include <glib.h>

namespace tavik::services {

AppFolders resolveAppFolders(std::string_view identifier, std::string_view webViewFolder) {
  const std::string id(identifier);
  AppFolders folders;
  folders.home = g_get_home_dir();
  ScopeFolders& scope = folders.scope;
  scope.config = std::string(g_get_user_config_dir()) + "/" + id;
  scope.data = std::string(g_get_user_data_dir()) + "/" + id;
  scope.localData = scope.data;
  scope.cache = std::string(g_get_user_cache_dir()) + "/" + id;
  // Derived from localData, which must be set first: data in /d/app puts the logs in /d/app/logs.
  scope.log = scope.localData + "/logs";
  scope.webViewData = {scope.localData + "/" + std::string(webViewFolder)};
  return folders;
}

}  // namespace tavik::services
