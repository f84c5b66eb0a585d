/*
 * Runs a slider whose thumb is a separate TvxTrackThumb child. The thumb forwards its mouse events
 * to the bar's friend methods BeginDrag, DragTo and EndDrag, as the bar's own mouse handlers do.
 * During a drag FDragValue holds the pointer's value and ThumbRect follows it; FValue follows only
 * with Tracking on, and EndDrag commits it. Every value change passes through SetValueInternal,
 * which clamps to Min..Max, re-places the thumb and fires OnChange. Positions map to values over
 * the bar's length minus the thumb's.
 */
#include "platform/scene/controls/TvxTrackBar.h"

#include "platform/scene/SceneFire.h"

#include "platform/scene/controls/StyleKit.h"

#include <QPainter>
#include <algorithm>

TvxTrackBar::TvxTrackBar() {
  vgRegisterControlStyles();
  SetSize(100, 15);
  SetCanFocus(true);
  // PlaceThumb returns early until FThumb exists, so SetSize above does not need it.
  FThumb = new TvxTrackThumb(this);
  FThumb->SetParent(this);
}

void TvxTrackBar::SetMin(float m) {
  FMin = m;
  // Raising Max keeps Max >= Min; the value is then re-clamped and may fire OnChange.
  if (FMax < FMin) FMax = FMin;
  SetValueInternal(FValue, true);
  PlaceThumb();
}

void TvxTrackBar::SetMax(float m) {
  FMax = std::max(m, FMin);
  SetValueInternal(FValue, true);
  PlaceThumb();
}

void TvxTrackBar::SetValue(float v) { SetValueInternal(v, true); }

void TvxTrackBar::SetValueInternal(float v, bool notify) {
  v = std::clamp(v, FMin, FMax);
  if (v == FValue) return;
  FValue = v;
  // During a drag FDragValue belongs to the pointer; otherwise it follows FValue so the next drag
  // starts from here.
  if (!FDragging) FDragValue = v;
  PlaceThumb();
  Changed();
  if (notify) vgFire(OnChange, this);
}

void TvxTrackBar::SetOrientation(TvxOrientation o) {
  if (FOrientation == o) return;
  FOrientation = o;
  // Re-running the lookup switches which track part shows.
  if (StyleRoot()) ApplyStyleLookup();
  PlaceThumb();
  Changed();
}

float TvxTrackBar::ThumbLength() const {
  float across = FOrientation == vgVertical ? Width() : Height();
  float along = FOrientation == vgVertical ? Height() : Width();
  // E.g. a 100x15 lying bar gives min(15, 10, 100) = 10.
  return std::min({across, 10.0f, along});
}

QRectF TvxTrackBar::ThumbRect() const {
  float len = ThumbLength();
  float along = FOrientation == vgVertical ? Height() : Width();
  float v = FDragging ? FDragValue : FValue;
  float f = FMax > FMin ? (v - FMin) / (FMax - FMin) : 0;
  // E.g. width 100, thumb 10, range 0..100 and value 50 give f = 0.5 and start = 0.5 * 90 = 45.
  float start = f * (along - len);
  return FOrientation == vgVertical ? QRectF(0, start, Width(), len) : QRectF(start, 0, len, Height());
}

float TvxTrackBar::ValueAt(float along) const {
  float len = ThumbLength();
  float total = (FOrientation == vgVertical ? Height() : Width()) - len;
  if (total <= 0 || FMax <= FMin) return FMin;
  // This is the inverse of ThumbRect for a thumb start: 45 on that bar gives 45 / 90 * 100 = 50.
  return FMin + std::clamp(along / total, 0.0f, 1.0f) * (FMax - FMin);
}

void TvxTrackBar::PlaceThumb() {
  if (!FThumb) return;  // while constructing
  QRectF r = ThumbRect();
  FThumb->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}

void TvxTrackBar::Realign() {
  TvxVisualObject::Realign();
  PlaceThumb();
}

void TvxTrackBar::Resized() {
  TvxVisualObject::Resized();
  PlaceThumb();
}

void TvxTrackBar::ApplyStyleLookup() {
  stylekit::LayoutNow(StyleRoot());
  const bool upright = FOrientation == vgVertical;
  if (auto* h = FindStyleResource<TvxVisualObject>(QStringLiteral("htrack"))) h->SetVisible(!upright);
  if (auto* v = FindStyleResource<TvxVisualObject>(QStringLiteral("vtrack"))) v->SetVisible(upright);
  // The thumb's look is named by a placeholder of the bar's style.
  if (auto* t = FindStyleResource<TvxVisualObject>(QStringLiteral("thumb"))) {
    t->SetVisible(false);
    // An empty Resource keeps the thumb's own style, and the same one is not set again.
    if (!t->Resource().isEmpty() && FThumb->Resource() != t->Resource())
      FThumb->SetResource(t->Resource());
  }
}

void TvxTrackBar::BeginDrag(float along, bool onThumb) {
  QRectF t = ThumbRect();
  float start = float(FOrientation == vgVertical ? t.top() : t.left());
  FDragging = true;
  FDragValue = FValue;
  // A press beside the thumb brings the thumb's middle under the pointer.
  FDragOffset = onThumb ? along - start : ThumbLength() / 2;
  // E.g. a press at 70 on a 100-wide bar gives offset 5 and ValueAt(65) = 65 / 90 * 100 ≈ 72.2,
  // centring the thumb on 70.
  DragTo(along);
}

void TvxTrackBar::DragTo(float along) {
  if (!FDragging) return;
  FDragValue = ValueAt(along - FDragOffset);
  // With Tracking off, FValue and OnChange wait for EndDrag, while ThumbRect reads FDragValue so
  // the thumb still moves.
  if (FTracking) SetValueInternal(FDragValue, true);
  PlaceThumb();
  Changed();
}

void TvxTrackBar::EndDrag() {
  if (!FDragging) return;
  // Cleared first so SetValueInternal also updates FDragValue to the committed value.
  FDragging = false;
  SetValueInternal(FDragValue, true);
  PlaceThumb();
}

void TvxTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) BeginDrag(FOrientation == vgVertical ? Y : X, false);
}

void TvxTrackBar::MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) {
  TvxVisualObject::MouseMove(Shift, X, Y, Dx, Dy);
  // Moves without a held button do not drag.
  if (FDragging && IsPressed()) DragTo(FOrientation == vgVertical ? Y : X);
}

void TvxTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) EndDrag();
}

void TvxTrackBar::MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) {
  TvxVisualObject::MouseWheel(Shift, WheelDelta, Handled);
  if (Handled) return;
  // Up moves toward Min at the top of an upright bar, toward Max on a lying one.
  float step = (FMax - FMin) / 20 * WheelDelta / 120.0f;
  SetValue(FOrientation == vgVertical ? FValue - step : FValue + step);
  Handled = true;
}

void TvxTrackBar::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
  TvxVisualObject::KeyDown(Key, KeyChar, Shift);
  // Each key moves a twentieth of the range; Key = 0 marks it handled, and other keys pass through
  // unchanged.
  float step = (FMax - FMin) / 20;
  switch (Key) {
    case vk::Left: case vk::Up: SetValue(FValue - step); break;
    case vk::Right: case vk::Down: SetValue(FValue + step); break;
    case vk::Home: SetValue(FMin); break;
    case vk::End: SetValue(FMax); break;
    default: return;
  }
  Key = 0;
}

void TvxTrackBar::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  if (StyleRoot()) return;
  QRectF r = LocalRect();
  QRectF track = FOrientation == vgVertical ? QRectF(r.center().x() - 2, 0, 4, r.height())
                                            : QRectF(0, r.center().y() - 2, r.width(), 4);
  Canvas.fillRect(track, QColor(255, 255, 255, 100));
}

bool TvxTrackBar::GetFloatProperty(const QString& path, float& value) const {
  if (SamePath(path, "Value")) {
    value = FValue;
    return true;
  }
  return TvxVisualObject::GetFloatProperty(path, value);
}

bool TvxTrackBar::SetFloatProperty(const QString& path, float value) {
  if (SamePath(path, "Value")) {
    SetValue(value);
    return true;
  }
  return TvxVisualObject::SetFloatProperty(path, value);
}

// --- the thumb ---

TvxTrackThumb::TvxTrackThumb(TvxTrackBar* bar) : FBar(bar) {}

float TvxTrackThumb::AlongInBar(float X, float Y) const {
  // Thumb-local coordinates plus the thumb's position give the bar's coordinates, the units
  // BeginDrag and DragTo expect.
  return FBar->FOrientation == vgVertical ? Position().Y + Y : Position().X + X;
}

void TvxTrackThumb::ApplyStyleLookup() { stylekit::LayoutNow(StyleRoot()); }

void TvxTrackThumb::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) FBar->BeginDrag(AlongInBar(X, Y), true);
}

void TvxTrackThumb::MouseMove(TShiftState Shift, float X, float Y, float Dx, float Dy) {
  TvxVisualObject::MouseMove(Shift, X, Y, Dx, Dy);
  if (IsPressed()) FBar->DragTo(AlongInBar(X, Y));
}

void TvxTrackThumb::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TvxVisualObject::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) FBar->EndDrag();
}

void TvxTrackThumb::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  // With a style, the thumb's style draws it; otherwise it is a filled rounded rectangle.
  if (StyleRoot()) return;
  Canvas.setRenderHint(QPainter::Antialiasing);
  Canvas.setPen(Qt::NoPen);
  Canvas.setBrush(QColor(0xF4, 0xBB, 0x40));
  Canvas.drawRoundedRect(LocalRect(), 2, 2);
}
