// Services that talk to the desktop over D-Bus, run in a private session (in_dbus_session.sh):
// the key store against gnome-keyring, the accent against a stand-in for the desktop portal.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "services/accent.hpp"
#include "services/key_store.hpp"

namespace tavik::services {
namespace {

// The opening remove clears whatever an earlier run left in the keyring; without it the first read
// could see an old key. The rest walks one key through its life: absent, stored, replaced,
// deleted.
TEST(SecretServiceKeyStore, StoresReplacesReadsAndDeletesTheKey) {
  SecretServiceKeyStore store;
  store.remove();
  EXPECT_EQ(store.read(), std::nullopt);
  store.remove();  // nothing stored is fine
  store.store("sk-first");
  EXPECT_EQ(store.read(), "sk-first");
  // Storing over an existing key has to replace it, and the non-ASCII characters and the space
  // must come back unchanged.
  store.store("sk-第二把 key");
  EXPECT_EQ(store.read(), "sk-第二把 key");
  store.remove();
  EXPECT_EQ(store.read(), std::nullopt);
}

// Owns the portal's name on the session bus and answers its settings interface.
class FakePortal {
 public:
  // ReadOne exports the method ReadOne, ReadOnlyOld exports just the older Read, and Silent
  // exports ReadOne but holds the call instead of replying.
  enum class Mode { ReadOne, ReadOnlyOld, Silent };

  // Sinks the floating reference of a freshly made variant, so callers can pass rgb(...) directly.
  // It then blocks until serve has requested the bus name, because a test that called earlier
  // would find no portal.
  FakePortal(Mode mode, GVariant* accent) : mode_(mode), accent_(g_variant_ref_sink(accent)) {
    std::promise<void> ready;
    thread_ = std::thread([&] { serve(ready); });
    ready.get_future().wait();
  }
  // The accent is released after the join, since serve may still use it to answer a held call once
  // the loop has ended.
  ~FakePortal() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_variant_unref(accent_);
  }

 private:
  void serve(std::promise<void>& ready) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers calls to an object through the default context of the thread that registered
    // it. Pushing a private one makes the handler run in this thread's loop; the test thread runs
    // none.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, false);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own, not the shared one from g_bus_get_sync, so closing it below leaves
    // other users of the session bus alone.
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(address,
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    g_free(address);
    const char* xml =
        mode_ == Mode::ReadOnlyOld
            ? "<node><interface name='org.freedesktop.portal.Settings'><method name='Read'>"
              "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>"
              "</method></interface></node>"
            : "<node><interface name='org.freedesktop.portal.Settings'><method name='ReadOne'>"
              "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>"
              "</method></interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    // The handler captures nothing, so it converts to a C callback; the portal reaches it as the
    // user data given at registration.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer self) {
          auto* portal = static_cast<FakePortal*>(self);
          if (portal->mode_ == Mode::Silent) {
            portal->unanswered_ = invocation;  // never answered while the test waits
            return;
          }
          // The old Read wraps its result once more. For red the reply is a variant holding a
          // variant holding (1, 0, 0), while ReadOne's holds the triple directly.
          GVariant* value =
              portal->mode_ == Mode::ReadOnlyOld ? g_variant_new_variant(portal->accent_) : portal->accent_;
          g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        },
        nullptr,
        nullptr,
        {}};
    // Registered before the name is requested, so whoever finds the name also finds the object.
    g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_variant_unref(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    ready.set_value();
    g_main_loop_run(loop_);
    // Replying also gives up the invocation, which would leak if it stayed held.
    if (unanswered_) g_dbus_method_invocation_return_value(unanswered_, g_variant_new("(v)", accent_));
    // Leaving the bus frees the name for the next portal in the same test.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  Mode mode_;
  GVariant* accent_;
  GMainLoop* loop_ = nullptr;
  // Set by the handler and read after the loop ends, both on the serving thread, so it needs no
  // lock.
  GDBusMethodInvocation* unanswered_ = nullptr;
  std::thread thread_;
};

GVariant* rgb(double r, double g, double b) { return g_variant_new("(ddd)", r, g, b); }

// Each block ends its portal before the next one starts, because they all ask for the same bus
// name.
TEST(PortalAccent, ReadsTheAccentColourWhenTheDesktopOffersOne) {
  EXPECT_EQ(readPortalAccent(), std::nullopt);  // no portal on this bus
  {
    // 120 is 0x78 and 212 is 0xd4, hence the expected #0078d4.
    FakePortal portal(FakePortal::Mode::ReadOne, rgb(0, 120 / 255.0, 212 / 255.0));
    const auto accent = readPortalAccent();
    ASSERT_TRUE(accent);
    EXPECT_EQ(accentPalette(*accent)["accent"], "#0078d4");
  }
  {
    FakePortal portal(FakePortal::Mode::ReadOnlyOld, rgb(1, 0, 0));
    const auto accent = readPortalAccent();
    ASSERT_TRUE(accent);
    EXPECT_EQ(accentPalette(*accent)["accent"], "#ff0000");
  }
  {
    FakePortal portal(FakePortal::Mode::ReadOne, rgb(-1, -1, -1));  // the user set no accent
    EXPECT_EQ(readPortalAccent(), std::nullopt);
  }
  {
    // A value of the wrong type, text instead of three doubles, must count as no accent.
    FakePortal portal(FakePortal::Mode::ReadOne, g_variant_new_string("#0078d4"));
    EXPECT_EQ(readPortalAccent(), std::nullopt);
  }
  {
    FakePortal portal(FakePortal::Mode::Silent, rgb(0, 0, 0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readPortalAccent(200), std::nullopt);
    // Two seconds leaves room for a slow machine, yet is far below GDBus's usual timeout of about
    // 25 seconds, so a read that ignored its own limit would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

}  // namespace
}  // namespace tavik::services
