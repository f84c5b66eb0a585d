// Internal to the scene library: runs an event handler so that whatever it throws goes to
// the application's exception handler and never into Qt's event loop.
#pragma once
#include "platform/system/ThreadHelper.h"

// The handler is copied first: it may free the object that holds it.
template <class F, class... A>
void vgFire(const F& f, A&&... args) {
  if (!f) return;
  const F copy = f;
  platform::RunGuarded([&] { copy(std::forward<A>(args)...); });
}

// The same; true when the handler returned normally (or there is none), false when it threw.
template <class F, class... A>
bool vgFireReturned(const F& f, A&&... args) {
  if (!f) return true;
  const F copy = f;
  bool returned = false;
  platform::RunGuarded([&] {
    copy(std::forward<A>(args)...);
    returned = true;
  });
  return returned;
}
