// Text objects: TvxText draws its Text in its fill colour, font and alignment, on one line or
// wrapped; a text painted again as it was is drawn from a picture of its shaped glyphs, made
// again only when its text, font, colour, alignment or place within a pixel change.
// TvxHudLabel is a text drawn in the "hudlabelstyle" look unless its Resource names another
// style. The binding value of a text is its text.
#pragma once
#include "platform/scene/TvxBrush.h"
#include "platform/scene/TvxVisualObject.h"

#include <QFont>
#include <QImage>

struct TvxFont {
  QString Family;  // empty: the application's default family
  float Size = 11;
  TvxFontStyle Style = vgFontRegular;
  QFont ToQFont() const;
};

class TvxText : public TvxVisualObject {
 public:
  TvxText();
  ~TvxText() override;
  const QString& Text() const { return FText; }
  void SetText(const QString& t);
  TvxBrush& Fill() { return FFill; }
  const TvxBrush& Fill() const { return FFill; }
  const TvxFont& Font() const { return FFont; }
  void SetFont(const TvxFont& f);
  void SetFontFamily(const QString& family);
  void SetFontSize(float size);
  void SetFontStyle(TvxFontStyle style);
  TvxTextAlign HorzTextAlign() const { return FHorz; }
  void SetHorzTextAlign(TvxTextAlign a);
  TvxTextAlign VertTextAlign() const { return FVert; }
  void SetVertTextAlign(TvxTextAlign a);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool w);

  QString BindingValue() const override { return FText; }
  void SetBindingValue(const QString& v) override { SetText(v); }
  bool GetColorProperty(const QString& path, TAlphaColor& value) const override;
  bool SetColorProperty(const QString& path, TAlphaColor value) override;

 protected:
  void Paint(QPainter& Canvas, const QRectF& ARect) override;

 private:
  // Everything the shaped picture depends on.
  struct ShapeKey {
    QString text, family;
    float size = 0;
    int style = 0, horz = 0, vert = 0;
    bool wrap = false;
    TAlphaColor color = 0;
    QSizeF rect;
    QPointF offset;  // within the first device pixel
    qreal dpr = 1;
    bool operator==(const ShapeKey& o) const;
  };
  // Draws the text from its picture; false when the painter does more than move.
  bool PaintShaped(QPainter& Canvas);
  void DropShaped();

  QImage FShaped;
  ShapeKey FShapedKey;
  bool FSeenOnce = false;  // the last paint's key was FShapedKey (a picture is made at the second)
  QString FText;
  TvxBrush FFill{vgBrushSolid, vcBlack};
  TvxFont FFont;
  TvxTextAlign FHorz = vgTextAlignCenter, FVert = vgTextAlignCenter;
  bool FWordWrap = true;
};

class TvxHudLabel : public TvxText {
 public:
  TvxHudLabel();
  QString DefaultStyleName() const override { return QStringLiteral("hudlabelstyle"); }

 protected:
  // Takes the text colour of the style's "text" part.
  void ApplyStyleLookup() override;
};

// The text as drawn on one line: line breaks and tabs shown as blanks, and changes of
// direction kept inside it (embeddings and overrides drawn as isolates, the whole text in an
// isolate of its own when it holds any).
QString vgOneLineText(const QString& text);
// The text in an isolate of its own when it holds a change of direction, so that joined to
// other texts it reorders none of them; other texts are returned as they are.
QString vgIsolated(const QString& text);

// Draws text into rect with a font, colour and alignment (shared by texts and buttons). On one
// line, the text is drawn as vgOneLineText gives it, ended with "…" where it does not fit.
void vgDrawText(QPainter& p, const QRectF& rect, const QString& text, const TvxFont& font,
                TAlphaColor color, TvxTextAlign horz, TvxTextAlign vert, bool wordWrap);
