// Whether a window can be shown before the GUI is started (Qt aborts the process when its
// platform finds no display).
#pragma once

namespace platform {

// False when the Qt platform this process would use needs a display that the environment
// does not name: xcb without DISPLAY, wayland without WAYLAND_DISPLAY. Other platforms
// (offscreen, vnc, ...) count as available.
bool DisplayAvailable();

}  // namespace platform
