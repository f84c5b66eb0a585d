/*
 * Each button setter stores the value, pushes it into the style's text and image parts when a
 * style is applied, and calls Changed. ApplyStyleLookup finds those parts and FreeStyle clears
 * them. Resized places them again, because PlaceParts works from the content rectangle. Without a
 * style, Paint draws a rounded panel with the picture and text placed by PlaceParts. Click, and
 * the Return and Space keys through it, offer the modal result to the visual ancestors in turn.
 */
#include "platform/scene/TvxButton.h"

#include "platform/scene/SceneFire.h"
#include "platform/scene/TvxImage.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TvxButton::TvxButton() {
  SetCanFocus(true);
  SetSize(80, 22);
}

void TvxButton::SetText(const QString& t) {
  if (FText == t) return;
  FText = t;
  PushToStyle();
  Changed();
}

void TvxButton::SetFont(const TvxFont& f) {
  FFont = f;
  PushToStyle();
  Changed();
}

void TvxButton::SetFontStyle(TvxFontStyle s) {
  FFont.Style = s;
  PushToStyle();
  Changed();
}

void TvxButton::SetFontSize(float s) {
  FFont.Size = s;
  PushToStyle();
  Changed();
}

void TvxButton::SetTextColor(TAlphaColor c) {
  FTextColor = c;
  FTextColorSet = true;
  PushToStyle();
  Changed();
}

void TvxButton::SetBitmap(const QImage& b) {
  if (FBitmap == b) return;
  FBitmap = b;
  PushToStyle();
  Changed();
}

bool TvxButton::LoadBitmapFromFile(const QString& path) {
  QImage img;
  if (!img.load(path)) return false;
  SetBitmap(img);
  return true;
}

void TvxButton::SetBitmapSize(float s) {
  FBitmapSize = s;
  PushToStyle();
  Changed();
}

void TvxButton::SetBitmapLayout(TvxButtonLayout l) {
  FLayout = l;
  PushToStyle();
  Changed();
}

void TvxButton::SetBitmapSpacing(float s) {
  FSpacing = s;
  PushToStyle();
  Changed();
}

void TvxButton::PlaceParts(const QRectF& r, QRectF& imageRect, QRectF& textRect) const {
  const bool hasImage = !FBitmap.isNull() && FBitmapSize > 0;
  const bool hasText = !FText.isEmpty();
  // The picture's side is BitmapSize capped by the shorter side of r: BitmapSize 32 in an 80x22
  // rect gives 22.
  const float s = hasImage ? std::min<float>(FBitmapSize, std::min(r.width(), r.height())) : 0;
  imageRect = QRectF();
  textRect = r;
  if (!hasImage) return;
  // Without text the picture is centred whatever the layout, and textRect stays all of r.
  if (!hasText || FLayout == vgGlyphCenter) {
    imageRect = QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    return;
  }
  switch (FLayout) {
    case vgGlyphLeft:
      imageRect = QRectF(r.left(), r.center().y() - s / 2, s, s);
      // The text gets what is left past the picture and the spacing: r starting at x 0 with side
      // 22 and spacing 3 leaves the text starting at x 25.
      textRect.setLeft(r.left() + s + FSpacing);
      break;
    case vgGlyphRight:
      imageRect = QRectF(r.right() - s, r.center().y() - s / 2, s, s);
      textRect.setRight(r.right() - s - FSpacing);
      break;
    case vgGlyphTop:
      imageRect = QRectF(r.center().x() - s / 2, r.top(), s, s);
      textRect.setTop(r.top() + s + FSpacing);
      break;
    case vgGlyphBottom:
      imageRect = QRectF(r.center().x() - s / 2, r.bottom() - s, s, s);
      textRect.setBottom(r.bottom() - s - FSpacing);
      break;
    case vgGlyphCenter:
      break;
  }
}

void TvxButton::PushToStyle() {
  if (!StyleRoot()) return;
  QRectF img, txt;
  PlaceParts(ContentRect(), img, txt);
  if (FTextPart) {
    FTextPart->SetText(FText);
    TvxFont f = FFont;
    // An empty family in the button's font keeps the family the style's text part already has, so
    // the style supplies the typeface unless the button names one.
    if (f.Family.isEmpty()) f.Family = FTextPart->Font().Family;
    FTextPart->SetFont(f);
    // The colour is forced onto the part only after SetTextColor; otherwise the style's own fill
    // stays.
    if (FTextColorSet) FTextPart->Fill().SetColor(FTextColor);
    // Parts that the style aligns itself stay where the style puts them; only unaligned parts get
    // the places from PlaceParts.
    if (FTextPart->Align() == vaNone) {
      const QRectF t = FTextPart->Parent() == StyleRoot() ? txt : txt;
      FTextPart->SetBounds(float(t.x()), float(t.y()), float(t.width()), float(t.height()));
    }
  }
  if (FImagePart) {
    FImagePart->SetBitmap(FBitmap);
    if (FImagePart->Align() == vaNone)
      FImagePart->SetBounds(float(img.x()), float(img.y()), float(img.width()), float(img.height()));
  }
}

void TvxButton::ApplyStyleLookup() {
  FTextPart = FindStyleResource<TvxText>(QStringLiteral("text"));
  FImagePart = FindStyleResource<TvxImage>(QStringLiteral("image"));
  // Until a colour is set explicitly, TextColor reports the style text part's colour.
  if (FTextPart && !FTextColorSet) FTextColor = FTextPart->Fill().Color();
  PushToStyle();
}

void TvxButton::FreeStyle() {
  FTextPart = nullptr;
  FImagePart = nullptr;
}

void TvxButton::Resized() {
  // The parts are placed for the new size before the base handler runs.
  PushToStyle();
  TvxVisualObject::Resized();
}

void TvxButton::Paint(QPainter& Canvas, const QRectF& ARect) {
  if (StyleRoot()) return;  // the style draws it
  // The plain look: a light panel, darker while pressed.
  QPainterPath path;
  path.addRoundedRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  // Pressed takes precedence over hover.
  const QColor face = IsPressed() ? QColor(0xB0, 0xB0, 0xB0)
                                  : IsMouseOver() ? QColor(0xE8, 0xE8, 0xE8)
                                                  : QColor(0xD6, 0xD6, 0xD6);
  Canvas.fillPath(path, face);
  Canvas.strokePath(path, QPen(QColor(0x80, 0x80, 0x80), 1));
  QRectF img, txt;
  // The picture and text are kept 2 units inside the border; the picture is fitted into its square
  // with its aspect kept.
  PlaceParts(ContentRect().adjusted(2, 2, -2, -2), img, txt);
  if (!img.isEmpty()) vgDrawBitmap(Canvas, FBitmap, img, vgImageFit);
  vgDrawText(Canvas, txt, FText, FFont, FTextColor, vgTextAlignCenter, vgTextAlignCenter, false);
}

void TvxButton::Click() {
  // The weak reference shows whether the button was destroyed during the base Click, so no member
  // is touched after that.
  TvxWeak<TvxButton> self(this);
  TvxVisualObject::Click();
  if (!self || FModalResult == mrNone) return;
  // Walks up through the parents and stops at the first visual ancestor that accepts the modal
  // result; non-visual parents are passed over.
  for (TvxObject* p = Parent(); p; p = p->Parent())
    if (auto* v = dynamic_cast<TvxVisualObject*>(p))
      if (v->AcceptModalResult(FModalResult)) return;
}

void TvxButton::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
  TvxWeak<TvxButton> self(this);
  TvxVisualObject::KeyDown(Key, KeyChar, Shift);
  // Return or Space counts as a click only if Key still holds it after the base handler; Key and
  // KeyChar are cleared so the caller sees the key as used.
  if (self && (Key == vk::Return || Key == vk::Space)) {
    Key = 0;
    KeyChar = QChar();
    Click();
  }
}
