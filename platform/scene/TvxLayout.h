// An invisible container: it only lays out its children. Takes no mouse by default.
#pragma once
#include "platform/scene/TvxVisualObject.h"

class TvxLayout : public TvxVisualObject {
 public:
  TvxLayout() { SetHitTest(false); }
};
