// Small shared types of the scene's controls (orientation, pop-up placement) and the hook
// that fills the default style holder with the controls' own looks.
#pragma once

enum TvxOrientation { vgHorizontal, vgVertical };

// Where a pop-up goes relative to its placement target.
enum TvxPlacement { vgPlacementBottomCenter, vgPlacementBottom, vgPlacementTop, vgPlacementCenter };

// Registers the default looks of the controls ("listboxstyle", "scrollbarstyle", ...) in
// TvxResources::Default(); runs once, the controls call it when they are created.
void vgRegisterControlStyles();
