#pragma once
// The Linux back end: GTK 3 windows holding WebKitGTK web views.
#include <webkit2/webkit2.h>

#include "platform/host_platform.hpp"

namespace tavik::platform {

class GtkApp : public App {
 public:
  // The web view of window `label`, for test hooks; nullptr when there is none.
  virtual WebKitWebView* webView(const std::string& label) = 0;
  virtual WebKitUserContentManager* contentManager() = 0;
};

}  // namespace tavik::platform
