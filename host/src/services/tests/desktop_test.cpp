// The accent palette's format, and what the desktop services answer when there is no session bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "services/accent.hpp"
#include "services/key_store.hpp"
#include "services/tests/temp_folder.hpp"

namespace tavik::services {
namespace {

// Seven entries: the accent itself and three shades to either side of it.
TEST(AccentPalette, FormatsEveryShadeAsLowerCaseHex) {
  const Json palette = accentPalette({0, 120 / 255.0, 212 / 255.0});
  EXPECT_EQ(palette.size(), 7u);
  for (const auto& [key, value] : palette.items()) {
    EXPECT_TRUE(std::regex_match(value.get<std::string>(), std::regex("#[0-9a-f]{6}"))) << key << value;
  }
  EXPECT_EQ(palette["accent"], "#0078d4");
  // Small values keep their leading zero: 1, 2 and 15 become 01, 02 and 0f.
  EXPECT_EQ(accentPalette({1 / 255.0, 2 / 255.0, 15 / 255.0})["accent"], "#01020f");
  // 0.5 × 255 is 127.5 and rounds to 128, hex 80. Each step goes a quarter of the way to white or
  // black: light1 is 0.625 × 255 = 159, hex 9f, and dark1 is 0.375 × 255 = 96, hex 60.
  EXPECT_EQ(accentPalette({0.5, 0.5, 0.5}),
            Json::parse(R"({"accent":"#808080","light1":"#9f9f9f","light2":"#bfbfbf","light3":"#dfdfdf",
                            "dark1":"#606060","dark2":"#404040","dark3":"#202020"})"));
  EXPECT_EQ(accentPalette({0, 120 / 255.0, 212 / 255.0}), palette);  // nothing random or cached
}

TEST(AccentPalette, ShadesGetLighterAndDarkerStepByStep) {
  // Adds the three channels, skipping the "#": #0078d4 gives 0 + 120 + 212 = 332. That is enough
  // to put shades of one colour in order.
  auto lightness = [](const std::string& hex) {
    const long v = std::strtol(hex.c_str() + 1, nullptr, 16);
    return (v >> 16) + ((v >> 8) & 255) + (v & 255);
  };
  const Json p = accentPalette({0.9, 0.3, 0.1});
  const std::vector<std::string> order = {"dark3", "dark2", "dark1", "accent", "light1", "light2", "light3"};
  for (size_t i = 1; i < order.size(); ++i) {
    EXPECT_LT(lightness(p[order[i - 1]]), lightness(p[order[i]])) << order[i];
  }
}

TEST(WithoutASessionBus, TheAccentIsNothingAndTheKeyStoreSaysWhy) {
  TempFolder runtime;                                   // no bus socket in it
  // Without an address in the environment, D-Bus clients may look for a socket named bus in this
  // folder, so the real one has to be hidden.
  setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);  // NOLINT(concurrency-mt-unsafe): before any thread
  struct Case {
    const char* busAddress;  // nullptr: none in the environment
    const char* cause;
  };
  for (const Case c :
       {Case{"unix:path=/nonexistent/tavik-test-bus", "系統的金鑰圈(Secret Service)無法使用("},
        Case{nullptr, "無法使用(沒有桌面工作階段的 D-Bus)。請確認桌面的金鑰圈(例如 GNOME Keyring)已安裝並解鎖。"}}) {
    if (c.busAddress != nullptr) {
      setenv("DBUS_SESSION_BUS_ADDRESS", c.busAddress, 1);  // NOLINT(concurrency-mt-unsafe): before any thread
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");  // NOLINT(concurrency-mt-unsafe): before any thread
    }
    // The accent is optional, so a missing bus gives nothing instead of an exception. The key
    // store must explain itself, and each of its three operations throws.
    EXPECT_EQ(readPortalAccent(), std::nullopt);
    SecretServiceKeyStore store;
    for (const auto& run : std::vector<std::function<void()>>{[&] { store.read(); }, [&] { store.store("k"); },
                                                              [&] { store.remove(); }}) {
      try {
        run();
        // Reached only if the operation returned normally; without it, a missing exception would
        // go unnoticed.
        ADD_FAILURE() << "no failure";
      } catch (const CommandError& error) {
        EXPECT_NE(std::string(error.what()).find(c.cause), std::string::npos) << error.what();
      }
    }
  }
}

}  // namespace
}  // namespace tavik::services
