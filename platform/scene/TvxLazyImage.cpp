/*
 * Implements the lazy picture as a shared state whose draw function runs at most once, under
 * call_once, and is then released. TvxDrawAhead walks a list of lazy pictures on a worker thread
 * until it is told to stop.
 */
#include "platform/scene/TvxLazyImage.h"

TvxLazyImage::TvxLazyImage(std::function<QImage()> draw) : FState(std::make_shared<State>()) {
  FState->draw = std::move(draw);
}

TvxLazyImage TvxLazyImage::Drawn(const QImage& image) {
  TvxLazyImage p([image] { return image; });
  p.Image();
  return p;
}

const QImage& TvxLazyImage::Image() const {
  static const QImage none;
  if (!FState) return none;
  State& s = *FState;
  // Concurrent callers wait for the single drawing; draw is cleared afterwards, which frees
  // whatever it captured.
  std::call_once(s.once, [&s] {
    s.image = s.draw();
    s.draw = nullptr;
    s.drawn = true;
  });
  return s.image;
}

bool TvxLazyImage::IsDrawn() const { return FState && FState->drawn; }

TvxDrawAhead::TvxDrawAhead(std::vector<TvxLazyImage> pictures)
    : FThread([this, pictures = std::move(pictures)] {
        for (const TvxLazyImage& p : pictures) {
          if (FStop) return;
          p.Image();
        }
      }) {}

TvxDrawAhead::~TvxDrawAhead() {
  FStop = true;
  FThread.join();
}
