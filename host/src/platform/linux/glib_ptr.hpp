#pragma once
// Owning pointers for the GLib and GObject values the host holds: each gives its value back with the
// matching free or unref when it goes, so nothing is released by hand. Every module that calls GLib
// (the GTK back end, the services, the test hooks) takes its owners from here.
#include <glib-object.h>
#include <glib.h>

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
using GErrorPtr = std::unique_ptr<GError, Unreffer<&g_error_free>>;
using GVariantPtr = std::unique_ptr<GVariant, Unreffer<&g_variant_unref>>;

// A shared owner of one more reference, for callbacks that std::function copies.
template <typename T>
std::shared_ptr<T> sharedGObject(T* object) {
  return std::shared_ptr<T>(static_cast<T*>(g_object_ref(object)), Unreffer<&g_object_unref>());
}

}  // namespace tavik::platform
