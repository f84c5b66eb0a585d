// Internal to the scene library: runs an event handler so that whatever it throws goes to
// the application's exception handler and never into Qt's event loop.
#pragma once
#include "platform/system/ThreadHelper.h"

template <class F, class... A>
void vgFire(const F& f, A&&... args) {
  if (!f) return;
  platform::RunGuarded([&] { f(std::forward<A>(args)...); });
}
