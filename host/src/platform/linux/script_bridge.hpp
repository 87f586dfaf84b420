#pragma once
// The bootstrap's way in: it is injected into the app's top frame only, and posts its calls to a
// script message handler that answers with a reply.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/web_view_rendering.hpp"

namespace tavik::platform {

struct ScriptBridgeSetup {
  std::string bootstrapScript;
  std::string messageHandler;
  // The app's origin, "scheme://host": only its pages get the bootstrap.
  std::string origin;
  // Whether the page the message came from is the app's.
  std::function<bool()> showsAppPage;
  // As AppSetup::onMessage.
  std::function<void(std::string message, bool fromAppPage, std::function<void(std::string)> reply)> onMessage;
};

void installScriptBridge(WebKitUserContentManager* content, ScriptBridgeSetup setup);

// Tells the app's page how the web view draws (window.__TAVIK_RENDERING__ = "accelerated" or "software"):
// drawing on the CPU, WebKit leaves out backdrop filters, so the page gives its translucent surfaces solid fills.
void announceRendering(WebKitUserContentManager* content, const std::string& origin, WebViewRendering rendering);

}  // namespace tavik::platform
