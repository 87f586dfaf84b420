#pragma once
// The system accent colour as an AccentPalette: the accent and three lighter and three darker shades.
#include <optional>

#include "lib/command.hpp"

namespace tavik::services {

struct Rgb {
  double red, green, blue;  // 0 to 1
};

// {accent, light1, light2, light3, dark1, dark2, dark3}, each "#rrggbb" in lower case. The desktop
// gives only the accent, so the shades are ours: the accent's hue and saturation with the lightness
// moved a quarter, a half and three quarters of the way towards white or black.
Json accentPalette(Rgb accent);

// The accent colour the desktop portal offers (org.freedesktop.appearance accent-color), or nothing
// when there is no session bus, no portal, no accent set or no answer within the time.
std::optional<Rgb> readPortalAccent(int timeoutMs = 500);

}  // namespace tavik::services
