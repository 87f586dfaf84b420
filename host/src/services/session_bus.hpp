#pragma once

namespace tavik::services {

// Whether the desktop session has a D-Bus bus to reach: its address in the environment, or the
// bus socket in the runtime folder. Without either GLib would start a bus of its own on the X
// display (autolaunch), which outlives the program; the services then do without.
bool sessionBusReachable();

}  // namespace tavik::services
