// Whether a window can be shown before the GUI is started (Qt aborts the process when its
// platform finds no display).
#pragma once

namespace platform {

// False when the Qt platform this process would use needs a display that is not there: xcb
// without DISPLAY or with no X server answering at it, wayland without WAYLAND_DISPLAY. Other platforms
// (offscreen, vnc, ...) count as available.
bool DisplayAvailable();

}  // namespace platform
