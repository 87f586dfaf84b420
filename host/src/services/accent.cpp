/*
 * Reads the desktop's accent colour over D-Bus and derives a palette from any accent. The two
 * halves are independent: readPortalAccent yields a checked Rgb or nothing, and accentPalette
 * takes an Rgb through HSL, moves only its lightness and formats the results as hex.
 */
#include "services/accent.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/linux/glib_ptr.hpp"
#include "services/session_bus.hpp"

namespace tavik::services {
namespace {

struct Hsl {
  double hue, saturation, lightness;  // hue in turns, all 0 to 1
};

Hsl toHsl(Rgb c) {
  const double high = std::max({c.red, c.green, c.blue});
  const double low = std::min({c.red, c.green, c.blue});
  const double lightness = (high + low) / 2;
  const double delta = high - low;
  // Greys have no hue, and leaving here avoids dividing by zero. Black and white leave here too,
  // the two colours for which the saturation's divisor would be 0.
  if (delta == 0) return {0, 0, lightness};
  const double saturation = delta / (1 - std::abs(2 * lightness - 1));
  double hue;
  if (high == c.red) {
    // Between magenta and yellow the quotient runs from -1 to 1. Adding 6 and wrapping keeps it
    // from going negative: -0.5 becomes 5.5, a hue of about 0.917.
    hue = std::fmod((c.green - c.blue) / delta + 6, 6);
  } else if (high == c.green) {
    hue = (c.blue - c.red) / delta + 2;
  } else {
    hue = (c.red - c.green) / delta + 4;
  }
  return {hue / 6, saturation, lightness};
}

// Inverse of toHsl. For hue 1/3, saturation 1 and lightness 0.5, chroma is 1, h is 2, x and m are
// 0, and sector 2 gives (0, 1, 0), pure green.
Rgb toRgb(Hsl c) {
  const double chroma = (1 - std::abs(2 * c.lightness - 1)) * c.saturation;
  const double h = c.hue * 6;
  const double x = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
  const double m = c.lightness - chroma / 2;
  // The remainder folds a hue of exactly 1 back to sector 0, inside the tables.
  const int sector = static_cast<int>(h) % 6;
  const double r[6] = {chroma, x, 0, 0, x, chroma};
  const double g[6] = {x, chroma, chroma, x, 0, 0};
  const double b[6] = {0, 0, x, chroma, chroma, x};
  return {r[sector] + m, g[sector] + m, b[sector] + m};
}

std::string hex(Rgb c) {
  // Clamped because rounding errors in toRgb can land just outside 0 to 1, and a value above 255
  // would need a third hex digit.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.red), byte(c.green), byte(c.blue));
  return text;
}

using platform::GVariantPtr;

// Asks the portal's settings interface; `unknownMethod` tells whether the portal is too old for it.
GVariantPtr callSettings(GDBusConnection* bus, const char* method, int timeoutMs, bool& unknownMethod) {
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      method, g_variant_new("(ss)", "org.freedesktop.appearance", "accent-color"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &raw));
  const platform::GErrorPtr error(raw);
  unknownMethod = error && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
  return reply;
}

}  // namespace

Json accentPalette(Rgb accent) {
  const Hsl base = toHsl(accent);
  auto shade = [&](double towards, double fraction) {
    // Moves by a fraction of the remaining distance, so no shade overshoots: a lightness of 0.4
    // goes to 0.55 for light1 and to 0.3 for dark1.
    Hsl c = base;
    c.lightness += (towards - c.lightness) * fraction;
    return hex(toRgb(c));
  };
  Json palette = Json::object();
  palette["accent"] = hex(accent);
  palette["light1"] = shade(1, 0.25);
  palette["light2"] = shade(1, 0.5);
  palette["light3"] = shade(1, 0.75);
  palette["dark1"] = shade(0, 0.25);
  palette["dark2"] = shade(0, 0.5);
  palette["dark3"] = shade(0, 0.75);
  return palette;
}

std::optional<Rgb> readPortalAccent(int timeoutMs) {
  if (!sessionBusReachable()) return std::nullopt;
  const platform::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return std::nullopt;
  bool unknownMethod = false;
  GVariantPtr reply = callSettings(bus.get(), "ReadOne", timeoutMs, unknownMethod);
  // Only an unknown method leads to the second call; after a timeout or another error the accent
  // is given up. The time limit applies to each call separately.
  if (!reply && unknownMethod) reply = callSettings(bus.get(), "Read", timeoutMs, unknownMethod);  // older portals
  if (!reply) return std::nullopt;

  // ReadOne answers (v); Read wraps the value in one more variant.
  GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
  while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
    value.reset(g_variant_get_variant(value.get()));
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE("(ddd)"))) return std::nullopt;
  Rgb c;
  g_variant_get(value.get(), "(ddd)", &c.red, &c.green, &c.blue);
  // Components outside 0 to 1 mean that the user has set no accent.
  for (double v : {c.red, c.green, c.blue}) {
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(v >= 0 && v <= 1)) return std::nullopt;
  }
  return c;
}

}  // namespace tavik::services
