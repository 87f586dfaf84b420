#pragma once
// Owning pointers for the GLib, GObject and WebKit values the GTK back end holds: each gives its
// reference back with the matching unref when it goes, so nothing is released by hand.
#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace tavik::platform {

template <auto Unref>
struct Unreffer {
  template <typename T>
  void operator()(T* owned) const {
    Unref(owned);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, Unreffer<&g_object_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, Unreffer<&g_bytes_unref>>;
using GUriPtr = std::unique_ptr<GUri, Unreffer<&g_uri_unref>>;
using GCharPtr = std::unique_ptr<char, Unreffer<&g_free>>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, Unreffer<&webkit_user_script_unref>>;

// A shared owner of one more reference, for callbacks that std::function copies.
template <typename T>
std::shared_ptr<T> sharedGObject(T* object) {
  return std::shared_ptr<T>(static_cast<T*>(g_object_ref(object)), Unreffer<&g_object_unref>());
}

inline std::shared_ptr<WebKitScriptMessageReply> sharedReply(WebKitScriptMessageReply* reply) {
  return std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                   Unreffer<&webkit_script_message_reply_unref>());
}

}  // namespace tavik::platform
