/*
 * Check box control that holds IsChecked, a text and a font, and either paints a plain look itself
 * or hands text and font to its style's "text" part. Every state change goes through SetIsChecked,
 * which repaints, raises the IsChecked state for the style's triggers and fires OnChange; Click
 * and KeyDown both flip the state through it. FTextPart points into the style tree:
 * ApplyStyleLookup sets it and FreeStyle clears it.
 */
#include "platform/scene/controls/TvxHudCheckBox.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/controls/ControlTypes.h"

#include "platform/scene/controls/StyleKit.h"

#include <QPainter>

TvxHudCheckBox::TvxHudCheckBox() {
  vgRegisterControlStyles();
  SetSize(120, 19);
  SetCanFocus(true);
}

void TvxHudCheckBox::SetIsChecked(bool c) {
  // A repeated value raises no trigger and fires no OnChange.
  if (FIsChecked == c) return;
  FIsChecked = c;
  Changed();
  // This raises the state that "IsChecked=true" and "IsChecked=false" triggers in the style react
  // to.
  StateChanged(QStringLiteral("IsChecked"));
  vgFire(OnChange, this);
}

void TvxHudCheckBox::SetText(const QString& t) {
  if (FText == t) return;
  FText = t;
  PushToStyle();
  Changed();
}

void TvxHudCheckBox::SetFont(const TvxFont& f) {
  // There is no equality check here, so each call pushes the font to the style and repaints.
  FFont = f;
  PushToStyle();
  Changed();
}

bool TvxHudCheckBox::GetStateProperty(const QString& name, bool& value) const {
  // The name is compared without case, so "ischecked" also matches.
  if (name.compare(QLatin1String("IsChecked"), Qt::CaseInsensitive) == 0) {
    value = FIsChecked;
    return true;
  }
  return TvxVisualObject::GetStateProperty(name, value);
}

void TvxHudCheckBox::Click() {
  // The handler sees the state from before the click; the box changes after it, and only when
  // the handler did not fail (what it threw has gone to the application's handler).
  TvxWeak<TvxHudCheckBox> self(this);
  const bool returned = vgFireReturned(OnClick, this);
  // The state flips only when the handler returned normally and the box still exists.
  if (returned && self) SetIsChecked(!FIsChecked);
}

void TvxHudCheckBox::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
  TvxVisualObject::KeyDown(Key, KeyChar, Shift);
  if (Key == vk::Space || Key == vk::Return) {
    SetIsChecked(!FIsChecked);
    // Setting Key to 0 marks the key as used.
    Key = 0;
  }
}

void TvxHudCheckBox::ApplyStyleLookup() {
  // The tree is laid out before its parts are looked up.
  stylekit::LayoutNow(StyleRoot());
  FTextPart = FindStyleResource<TvxText>(QStringLiteral("text"));
  PushToStyle();
  // The check mark's look follows the state the box has now, without a fade.
  if (auto* mark = FindStyleResource<TvxVisualObject>(QStringLiteral("checkmark")))
    mark->SetOpacity(FIsChecked ? 1 : 0);
}

// The text part belongs to the style tree, so clearing the pointer keeps PushToStyle off a freed
// part.
void TvxHudCheckBox::FreeStyle() { FTextPart = nullptr; }

void TvxHudCheckBox::PushToStyle() {
  if (!FTextPart) return;
  FTextPart->SetText(FText);
  TvxFont f = FFont;
  FTextPart->SetFontFamily(f.Family);
  FTextPart->SetFontSize(f.Size);
  FTextPart->SetFontStyle(f.Style);
}

void TvxHudCheckBox::Paint(QPainter& Canvas, const QRectF& ARect) {
  TvxVisualObject::Paint(Canvas, ARect);
  // With a style the tree draws everything, and painting stops here.
  if (StyleRoot()) return;
  // Plain look without a style.
  QRectF box(0, (Height() - 13) / 2, 13, 13);
  Canvas.setPen(QColor(255, 255, 255, 128));
  Canvas.setBrush(QColor(0, 0, 0, 80));
  Canvas.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
  if (FIsChecked) {
    Canvas.setPen(QPen(QColor(255, 255, 255, 224), 2));
    Canvas.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 7), box.topLeft() + QPointF(5.5, 10),
                                   box.topLeft() + QPointF(10, 3.5)}));
  }
  vgDrawText(Canvas, LocalRect().adjusted(17, 0, 0, 0), FText, FFont, vcWhite, vgTextAlignNear,
             vgTextAlignCenter, false);
}
