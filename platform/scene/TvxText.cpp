#include "platform/scene/TvxText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextOption>

QFont TvxFont::ToQFont() const {
  QFont f = QGuiApplication::font();
  if (!Family.isEmpty()) f.setFamilies({Family, f.family()});
  f.setPixelSize(std::max(1, int(Size + 0.5f)));
  f.setBold(Style & vgFontBold);
  f.setItalic(Style & vgFontItalic);
  f.setUnderline(Style & vgFontUnderline);
  f.setStrikeOut(Style & vgFontStrikeout);
  return f;
}

void vgDrawText(QPainter& p, const QRectF& rect, const QString& text, const TvxFont& font,
                TAlphaColor color, TvxTextAlign horz, TvxTextAlign vert, bool wordWrap) {
  if (text.isEmpty() || (color >> 24) == 0) return;
  int flags = 0;
  flags |= horz == vgTextAlignNear ? Qt::AlignLeft : horz == vgTextAlignFar ? Qt::AlignRight
                                                                           : Qt::AlignHCenter;
  flags |= vert == vgTextAlignNear ? Qt::AlignTop : vert == vgTextAlignFar ? Qt::AlignBottom
                                                                          : Qt::AlignVCenter;
  if (wordWrap) flags |= Qt::TextWordWrap;
  p.save();
  p.setFont(font.ToQFont());
  p.setPen(QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF),
                  int(color >> 24)));
  p.setClipRect(rect, Qt::IntersectClip);
  p.drawText(rect, flags, text);
  p.restore();
}

TvxText::TvxText() {
  SetHitTest(true);
  FFill.SetOnChanged([this] { Changed(); });
}

void TvxText::SetText(const QString& t) {
  if (FText == t) return;
  FText = t;
  Changed();
}

void TvxText::SetFont(const TvxFont& f) {
  FFont = f;
  Changed();
}

void TvxText::SetFontFamily(const QString& family) {
  FFont.Family = family;
  Changed();
}

void TvxText::SetFontSize(float size) {
  FFont.Size = size;
  Changed();
}

void TvxText::SetFontStyle(TvxFontStyle style) {
  FFont.Style = style;
  Changed();
}

void TvxText::SetHorzTextAlign(TvxTextAlign a) {
  FHorz = a;
  Changed();
}

void TvxText::SetVertTextAlign(TvxTextAlign a) {
  FVert = a;
  Changed();
}

void TvxText::SetWordWrap(bool w) {
  FWordWrap = w;
  Changed();
}

bool TvxText::GetColorProperty(const QString& path, TAlphaColor& v) const {
  if (SamePath(path, "Fill.Color") || SamePath(path, "Color")) {
    v = FFill.Color();
    return true;
  }
  return TvxVisualObject::GetColorProperty(path, v);
}

bool TvxText::SetColorProperty(const QString& path, TAlphaColor v) {
  if (SamePath(path, "Fill.Color") || SamePath(path, "Color")) {
    FFill.SetColor(v);
    return true;
  }
  return TvxVisualObject::SetColorProperty(path, v);
}

void TvxText::Paint(QPainter& Canvas, const QRectF&) {
  vgDrawText(Canvas, ContentRect(), FText, FFont, FFill.Color(), FHorz, FVert, FWordWrap);
}

TvxHudLabel::TvxHudLabel() { Fill().SetColor(0xFFE0E0E0); }

void TvxHudLabel::ApplyStyleLookup() {
  if (auto* part = FindStyleResource<TvxText>(QStringLiteral("text")))
    Fill().SetColor(part->Fill().Color());
}
