#pragma once
// Owning pointers for the WebKit values that are no GObjects, beside the GLib ones of glib_ptr.hpp.
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/linux/glib_ptr.hpp"

namespace tavik::platform {

using UserScriptPtr = std::unique_ptr<WebKitUserScript, Unreffer<&webkit_user_script_unref>>;

inline std::shared_ptr<WebKitScriptMessageReply> sharedReply(WebKitScriptMessageReply* reply) {
  return std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                   Unreffer<&webkit_script_message_reply_unref>());
}

}  // namespace tavik::platform
