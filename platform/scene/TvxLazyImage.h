// A picture drawn once, when it is first asked for, so a picture nobody shows costs nothing;
// TvxDrawAhead draws such pictures on a thread of its own meanwhile, so each is ready before
// it is first shown. Used by TvxImage and TvxBrush; the drawing must be safe on any thread.
#pragma once
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TvxLazyImage {
 public:
  TvxLazyImage() = default;
  explicit TvxLazyImage(std::function<QImage()> draw);
  // A picture already drawn.
  static TvxLazyImage Drawn(const QImage& image);

  bool IsNull() const { return !FState; }
  // The picture, drawn now on the first call; a call meanwhile on another thread waits for
  // that drawing.
  const QImage& Image() const;
  bool IsDrawn() const;
  // Copies share one picture and one drawing.
  bool SameAs(const TvxLazyImage& o) const { return FState == o.FState; }

 private:
  struct State {
    std::once_flag once;
    std::atomic<bool> drawn{false};
    std::function<QImage()> draw;
    QImage image;
  };
  std::shared_ptr<State> FState;
};

class TvxDrawAhead {
 public:
  explicit TvxDrawAhead(std::vector<TvxLazyImage> pictures);
  // Stops after the picture in hand and waits for it.
  ~TvxDrawAhead();
  TvxDrawAhead(const TvxDrawAhead&) = delete;
  TvxDrawAhead& operator=(const TvxDrawAhead&) = delete;

 private:
  std::atomic<bool> FStop{false};
  std::thread FThread;
};
