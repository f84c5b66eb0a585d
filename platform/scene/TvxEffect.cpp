/*
 * Implements the effects. An effect is switched on or off through its trigger, an object's alpha
 * is blurred into a coloured silhouette, and a glow or offset shadow is painted from that
 * silhouette behind the object. Silhouette keeps its last result and blurs again only when the
 * picture, colour or radius differs. vgEffectsReach returns the largest reach among an object's
 * effect children.
 */
#include "platform/scene/TvxEffect.h"

#include "platform/scene/TvxAnimation.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

void TvxEffect::SetEnabled(bool e) {
  if (FEnabled == e) return;
  FEnabled = e;
  Changed();
}

void TvxEffect::StartTrigger(const TvxObject* instance, const QString& stateName) {
  // The effect changes only when stateName, compared without case, is among the names TriggerHolds
  // reports; a change of any other state leaves it as it is.
  if (FTrigger.isEmpty()) return;
  QStringList names;
  const bool holds = TvxAnimation::TriggerHolds(FTrigger, instance, &names);
  bool named = false;
  for (const QString& n : names) named |= n.compare(stateName, Qt::CaseInsensitive) == 0;
  if (named) SetEnabled(holds);
}

namespace {

// One pass of a box blur of width 2r+1 along rows (horizontal) or columns.
void BoxBlur(std::vector<float>& a, int w, int h, int r, bool horizontal) {
  if (r <= 0) return;
  std::vector<float> out(a.size());
  const int n = horizontal ? w : h, lines = horizontal ? h : w;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> float& { return horizontal ? a[size_t(l * w + i)] : a[size_t(i * w + l)]; };
    auto put = [&](int i) -> float& { return horizontal ? out[size_t(l * w + i)] : out[size_t(i * w + l)]; };
    float sum = 0;
    // The window sum starts centred on index 0, and positions outside the line count as 0, so
    // alpha fades toward the edges.
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
    for (int i = 0; i < n; ++i) {
      // Each output is the mean of the window, 2r+1 wide (r 1 divides by 3); the window then
      // slides by adding the entry r+1 ahead and dropping the one r behind.
      put(i) = sum / float(2 * r + 1);
      const int add = i + r + 1, sub = i - r;
      if (add < n) sum += at(add);
      if (sub >= 0) sum -= at(sub);
    }
  }
  // A separate output buffer is needed because the sliding sum must keep reading unblurred values.
  a.swap(out);
}

}  // namespace

QImage vgBlurredSilhouette(const QImage& image, TAlphaColor c, float radius) {
  QImage src = image.convertToFormat(QImage::Format_ARGB32);
  const int w = src.width(), h = src.height();
  std::vector<float> a(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) a[size_t(y * w + x)] = float(qAlpha(line[x]));
  }
  // Three box passes in each direction approximate a Gaussian blur; the box radius is half the
  // blur radius, so radius 4 gives r 2, a box 5 wide.
  const int r = std::max(0, int(std::lround(radius / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    BoxBlur(a, w, h, r, true);
    BoxBlur(a, w, h, r, false);
  }
  QImage out(w, h, QImage::Format_ARGB32);
  // The colour's own alpha scales the blurred coverage, and its RGB is used for every pixel.
  const float ca = float(c >> 24) / 255.0f;
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int alpha = std::clamp(int(std::lround(a[size_t(y * w + x)] * ca)), 0, 255);
      line[x] = qRgba(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), alpha);
    }
  }
  return out;
}

const QImage& TvxEffect::Silhouette(const QImage& image, TAlphaColor c, float radius) const {
  // The cache is rebuilt whenever any input differs; FSeenRadius starts at -1 and FSilhouette
  // starts empty, so the first call always blurs.
  if (c != FSeenColor || radius != FSeenRadius || FSilhouette.isNull() || !(image == FSeen)) {
    FSilhouette = vgBlurredSilhouette(image, c, radius);
    FSeen = image;
    FSeenColor = c;
    FSeenRadius = radius;
  }
  return FSilhouette;
}

// Softness 0 to 1 gives 2 to 12 units of room.
float TvxGlowEffect::Margin() const { return 2 + FSoftness * 10; }

void TvxGlowEffect::PaintBehind(QPainter& p, const QImage& image, const QPointF& origin) const {
  // The blur radius is 1 plus softness times 10, so even softness 0 blurs a little.
  const QImage& glow = Silhouette(image, FColor, 1 + FSoftness * 10);
  p.save();
  p.setOpacity(p.opacity() * FOpacity);
  p.drawImage(origin, glow);
  p.drawImage(origin, glow);  // a glow is brighter than a plain blur
  p.restore();
}

float TvxShadowEffect::Margin() const { return FDistance + 2 + FSoftness * 10; }

// Margin already includes FDistance and can be negative for a negative distance, so it is clamped
// at 0 and the distance's size is added: distance 3 and softness 0.3 give margin 8 and reach 11.
float TvxShadowEffect::Reach() const { return std::max(0.0f, Margin()) + std::abs(FDistance); }

float vgEffectsReach(const TvxObject* o) {
  // EffectCount lets the scan stop once every effect child has been seen.
  int left = o->EffectCount();
  float reach = 0;
  for (auto it = o->ChildList().begin(); left > 0 && it != o->ChildList().end(); ++it)
    if ((*it)->IsEffect()) {
      reach = std::max(reach, static_cast<const TvxEffect*>(*it)->Reach());
      --left;
    }
  return reach;
}

void TvxShadowEffect::PaintBehind(QPainter& p, const QImage& image, const QPointF& origin) const {
  const QImage& shadow = Silhouette(image, FColor, FSoftness * 10);
  // Direction in degrees becomes an offset of length Distance: 45 degrees and distance 3 move the
  // shadow about 2.12 right and 2.12 down.
  const double rad = FDirection * 3.14159265358979323846 / 180.0;
  const QPointF off(std::cos(rad) * FDistance, std::sin(rad) * FDistance);
  p.save();
  p.setOpacity(p.opacity() * FOpacity);
  p.drawImage(origin + off, shadow);
  p.restore();
}
