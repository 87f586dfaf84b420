#pragma once
// The user's home and the application's per-user folders, following the XDG base directories.
#include <string>
#include <string_view>

#include "services/path_scope.hpp"

namespace tavik::services {

struct AppFolders {
  std::string home;
  ScopeFolders scope;
};

// Configuration, data and cache each in a folder named by the identifier inside the user's XDG
// folder of that kind; local data is the data folder; the log folder lies inside it. The web view
// keeps its storage in `webViewFolder` inside local data (the same folders GLib gives the window).
AppFolders resolveAppFolders(std::string_view identifier, std::string_view webViewFolder);

}  // namespace tavik::services
