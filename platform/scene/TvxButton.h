// Buttons: a text, an optional picture drawn at BitmapSize by BitmapLayout, a modal result,
// and OnClick after a left press and release on the button. With a style, the button fills the
// style's "text" part (a TvxText) and "image" part (a TvxImage); without one it draws a plain
// look. TvxSpeedButton and TvxBitmapButton differ only in their default style names.
#pragma once
#include "platform/scene/TvxText.h"

#include <QImage>

class TvxImage;

class TvxButton : public TvxVisualObject {
 public:
  TvxButton();
  const QString& Text() const { return FText; }
  void SetText(const QString& t);
  const TvxFont& Font() const { return FFont; }
  void SetFont(const TvxFont& f);
  void SetFontStyle(TvxFontStyle s);
  void SetFontSize(float s);
  TAlphaColor TextColor() const { return FTextColor; }
  void SetTextColor(TAlphaColor c);
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int m) { FModalResult = m; }

  const QImage& Bitmap() const { return FBitmap; }
  // An equal picture (the same pixels) changes nothing and repaints nothing.
  void SetBitmap(const QImage& b);
  bool LoadBitmapFromFile(const QString& path);
  float BitmapSize() const { return FBitmapSize; }
  void SetBitmapSize(float s);
  TvxButtonLayout BitmapLayout() const { return FLayout; }
  void SetBitmapLayout(TvxButtonLayout l);
  float BitmapSpacing() const { return FSpacing; }
  void SetBitmapSpacing(float s);

  QString BindingValue() const override { return FText; }
  void SetBindingValue(const QString& v) override { SetText(v); }

  // A button turned off itself (not through a parent) draws dimmed.
  static constexpr float kDisabledOpacity = 0.4f;
  float PaintOpacity() const override { return Enabled() ? Opacity() : Opacity() * kDisabledOpacity; }

  // Where the picture and the text go within r, by BitmapLayout and BitmapSize.
  void PlaceParts(const QRectF& r, QRectF& imageRect, QRectF& textRect) const;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;
  void Click() override;
  void ApplyStyleLookup() override;
  void FreeStyle() override;
  void Resized() override;
  void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift) override;

 private:
  void PushToStyle();

  QString FText;
  TvxFont FFont;
  TAlphaColor FTextColor = vcBlack;
  bool FTextColorSet = false;
  int FModalResult = mrNone;
  QImage FBitmap;
  float FBitmapSize = 32, FSpacing = 3;
  TvxButtonLayout FLayout = vgGlyphLeft;
  TvxText* FTextPart = nullptr;
  TvxImage* FImagePart = nullptr;
};

class TvxSpeedButton : public TvxButton {
 public:
  QString DefaultStyleName() const override { return QStringLiteral("speedbuttonstyle"); }
};

class TvxBitmapButton : public TvxButton {
 public:
  TvxBitmapButton() { SetBitmapLayout(vgGlyphTop); }
  QString DefaultStyleName() const override { return QStringLiteral("bitmapbuttonstyle"); }
};
