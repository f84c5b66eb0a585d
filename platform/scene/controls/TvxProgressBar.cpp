/*
 * Keeps a style's indicator part sized to Value's share of Min..Max. Changes to Min, Max and
 * Orientation, Resized and the style lookup all end in UpdateParts; Value does too unless it is
 * skipped. UpdateParts shows the track for the orientation, hides the other indicator and sets the
 * active one's bounds inside the root's and track's padding, rounded to whole units. It records
 * FTrackLength and FShownPixels so SetValue can skip changes that move no unit. The anonymous
 * helpers start or stop looping animations under an indicator, following Animated and visibility.
 */
#include "platform/scene/controls/TvxProgressBar.h"

#include "platform/scene/TvxAnimation.h"
#include "platform/scene/controls/StyleKit.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// A part that comes into sight starts its enabled loops (the band over the indicator), which
// could not start while it was hidden.
void StartShownLoops(TvxObject* o) {
  // Animations' own children are not searched; a loop with a Trigger is left to that trigger.
  for (TvxObject* c : o->ChildList()) {
    if (c->IsAnimation()) {
      auto* a = static_cast<TvxAnimation*>(c);
      if (a->Enabled() && a->Loop() && a->Trigger().isEmpty() && !a->Running()) a->Start();
    } else {
      StartShownLoops(c);
    }
  }
}

// Unlike starting, stopping ignores Enabled and Trigger: each running loop under o stops at its
// current value.
void StopLoops(TvxObject* o) {
  for (TvxObject* c : o->ChildList()) {
    if (c->IsAnimation()) {
      auto* a = static_cast<TvxAnimation*>(c);
      if (a->Loop() && a->Running()) a->StopAtCurrent();
    } else {
      StopLoops(c);
    }
  }
}

}  // namespace

void TvxProgressBar::SetAnimated(bool a) {
  if (FAnimated == a) return;
  FAnimated = a;
  // Both indicators are visited, so turning off also freezes the hidden orientation's loops;
  // turning on starts only a visible one's.
  for (TvxVisualObject* ind : {FHIndicator, FVIndicator}) {
    if (!ind) continue;
    if (!a) StopLoops(ind);
    else if (ind->IsVisibleEffective()) StartShownLoops(ind);
  }
}

TvxProgressBar::TvxProgressBar() {
  vgRegisterControlStyles();
  SetSize(100, 14);
}

void TvxProgressBar::SetMin(float m) {
  if (FMin == m) return;
  FMin = m;
  UpdateParts();
}

void TvxProgressBar::SetMax(float m) {
  if (FMax == m) return;
  FMax = m;
  UpdateParts();
}

void TvxProgressBar::SetValue(float v) {
  if (FValue == v) return;
  // E.g. a 200-unit track over 0..100 shows value 40 as 80 units. Moving to 40.2 (80.4, rounds to
  // 80) returns early, while 40.3 (80.6, rounds to 81) updates. Crossing Min always updates, since
  // the indicator's visibility flips there, and FTrackLength -1 (no indicator) never skips.
  const float was = FValue;
  FValue = v;
  // The indicator is drawn in whole pixels: a value that moves none of them repaints nothing.
  if (FTrackLength >= 0 && (was > FMin) == (v > FMin) &&
      std::lround(FTrackLength * Fraction()) == FShownPixels)
    return;
  UpdateParts();
}

void TvxProgressBar::SetOrientation(TvxOrientation o) {
  if (FOrientation == o) return;
  FOrientation = o;
  UpdateParts();
}

// E.g. Min 0, Max 50, Value 75 gives 1.5, clamped to 1; Max <= Min returns 0 instead of dividing
// by zero.
float TvxProgressBar::Fraction() const {
  if (FMax <= FMin) return 0;
  return std::clamp((FValue - FMin) / (FMax - FMin), 0.0f, 1.0f);
}

void TvxProgressBar::ApplyStyleLookup() {
  stylekit::LayoutNow(StyleRoot());
  auto part = [this](const char* n) { return FindStyleResource<TvxVisualObject>(QLatin1String(n)); };
  FHTrack = part("htrack");
  FHIndicator = part("hindicator");
  FVTrack = part("vtrack");
  // A part the style lacks stays nullptr and UpdateParts skips it.
  FVIndicator = part("vindicator");
  UpdateParts();
}

void TvxProgressBar::FreeStyle() { FHTrack = FHIndicator = FVTrack = FVIndicator = nullptr; }

void TvxProgressBar::Resized() {
  TvxVisualObject::Resized();
  UpdateParts();
}

void TvxProgressBar::UpdateParts() {
  Changed();
  const bool upright = FOrientation == vgVertical;
  if (FHTrack) FHTrack->SetVisible(!upright);
  if (FVTrack) FVTrack->SetVisible(upright);
  // The indicator lies in its track: from the left, or up from the bottom. Sizes come from
  // the bar itself, since the style's parts may not be laid out yet.
  if (TvxVisualObject* ind = upright ? FVIndicator : FHIndicator) {
    // E.g. a 100x14 bar whose style root has padding 2 all round gives 96x10, moved to (2, 2) when
    // the indicator sits directly in the root. Inside a track with padding 1 it becomes 94x8 at
    // (1, 1) in the track.
    QRectF area = LocalRect();
    if (TvxVisualObject* root = StyleRoot()) {
      const TvxBounds& p = root->Padding();
      area = QRectF(0, 0, area.width() - p.Left - p.Right, area.height() - p.Top - p.Bottom);
      if (ind->Parent() == root) area.translate(p.Left, p.Top);
    }
    if (auto* track = dynamic_cast<TvxVisualObject*>(ind->Parent()); track && track != StyleRoot()) {
      const TvxBounds& p = track->Padding();
      area.adjust(p.Left, p.Top, -p.Right, -p.Bottom);
    }
    // Alignment is off, since the bounds are set here by hand.
    ind->SetAlign(vaNone);
    const float f = Fraction();
    FTrackLength = float(upright ? area.height() : area.width());
    FShownPixels = std::lround(FTrackLength * f);
    // E.g. a 94-unit track at fraction 0.5 gives 47 units; upright, the indicator's top sits 47
    // above the area's bottom.
    const float len = float(FShownPixels);
    if (upright)
      ind->SetBounds(float(area.left()), float(area.bottom()) - len, float(area.width()), len);
    else
      ind->SetBounds(float(area.left()), float(area.top()), len, float(area.height()));
    // At fraction 0 the indicator hides, matching SetValue's test of Value against Min.
    ind->SetVisible(f > 0);
  } else {
    // -1 keeps SetValue from ever skipping an update.
    FTrackLength = -1;
  }
  if (TvxVisualObject* other = upright ? FHIndicator : FVIndicator) other->SetVisible(false);
  // Loops start only after the bounds and visibility above are set, as they need the indicator
  // effectively visible.
  if (TvxVisualObject* ind = upright ? FVIndicator : FHIndicator;
      FAnimated && ind && ind->IsVisibleEffective())
    StartShownLoops(ind);
}

void TvxProgressBar::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (StyleRoot()) return;
  Canvas.fillRect(LocalRect(), QColor(0x30, 0x30, 0x30, 0xC8));
  const QRectF r = LocalRect();
  const float f = Fraction();
  QRectF ind = FOrientation == vgVertical
                   ? QRectF(r.left(), r.bottom() - r.height() * f, r.width(), r.height() * f)
                   : QRectF(r.left(), r.top(), r.width() * f, r.height());
  Canvas.fillRect(ind, QColor(0x33, 0x99, 0xFF));
}

bool TvxProgressBar::GetFloatProperty(const QString& path, float& value) const {
  if (SamePath(path, "Value")) {
    value = FValue;
    return true;
  }
  return TvxVisualObject::GetFloatProperty(path, value);
}

bool TvxProgressBar::SetFloatProperty(const QString& path, float value) {
  if (SamePath(path, "Value")) {
    SetValue(value);
    return true;
  }
  return TvxVisualObject::SetFloatProperty(path, value);
}
