/*
 * Draws text for the scene: it converts TvxFont to a QFont, rewrites text for single-line drawing,
 * and paints it aligned, clipped and, on one line, elided at the right. TvxText keeps a
 * premultiplied picture of its drawn text when the same look is painted twice in a row. All texts
 * share a byte budget of 8 << 20 bytes for these pictures, and any text over budget is drawn
 * directly. TvxHudLabel is a light grey text that takes its colour from its style's "text" part.
 */
#include "platform/scene/TvxText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {

// Bytes of shaped pictures all texts keep together; past it texts are drawn directly.
constexpr qint64 kShapedBudget = 8 << 20;
qint64 g_shapedBytes = 0;

}  // namespace

QFont TvxFont::ToQFont() const {
  QFont f = QGuiApplication::font();
  if (!Family.isEmpty()) f.setFamilies({Family, f.family()});
  // The size is rounded to whole pixels with a floor of 1: 11.6 gives 12, and 0.2 gives 1.
  f.setPixelSize(std::max(1, int(Size + 0.5f)));
  f.setBold(Style & vgFontBold);
  f.setItalic(Style & vgFontItalic);
  f.setUnderline(Style & vgFontUnderline);
  f.setStrikeOut(Style & vgFontStrikeout);
  return f;
}

namespace {

constexpr char16_t kLri = 0x2066, kRli = 0x2067, kFsi = 0x2068, kPdi = 0x2069;

bool IsDirectionControl(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= kLri && c <= kPdi); }

}  // namespace

QString vgIsolated(const QString& text) {
  for (QChar c : text)
    if (IsDirectionControl(c.unicode())) return QChar(kFsi) + text + QChar(kPdi);
  return text;
}

QString vgOneLineText(const QString& text) {
  QString out = text;
  bool direction = false;
  for (QChar& c : out) {
    switch (c.unicode()) {
      case u'\n': case u'\r': case u'\t': case u'\v': case u'\f': case 0x85: case 0x2028:
      case 0x2029:
        // Every line or paragraph break and every tab becomes a space, so "a\nb" is drawn as "a
        // b".
        c = QLatin1Char(' ');
        break;
      case 0x202A: case 0x202D:  // left-to-right embedding, override
        c = QChar(kLri);
        direction = true;
        break;
      case 0x202B: case 0x202E:  // right-to-left embedding, override
        c = QChar(kRli);
        direction = true;
        break;
      case 0x202C:  // end of an embedding or override
        c = QChar(kPdi);
        direction = true;
        break;
      default:
        direction = direction || IsDirectionControl(c.unicode());
    }
  }
  // Once any direction control is present, the whole line is isolated.
  return direction ? QChar(kFsi) + out + QChar(kPdi) : out;
}

void vgDrawText(QPainter& p, const QRectF& rect, const QString& text, const TvxFont& font,
                TAlphaColor color, TvxTextAlign horz, TvxTextAlign vert, bool wordWrap) {
  // The alpha is the top byte of the colour; a fully transparent colour draws nothing.
  if (text.isEmpty() || (color >> 24) == 0) return;
  int flags = 0;
  flags |= horz == vgTextAlignNear ? Qt::AlignLeft : horz == vgTextAlignFar ? Qt::AlignRight
                                                                           : Qt::AlignHCenter;
  flags |= vert == vgTextAlignNear ? Qt::AlignTop : vert == vgTextAlignFar ? Qt::AlignBottom
                                                                          : Qt::AlignVCenter;
  if (wordWrap) flags |= Qt::TextWordWrap;
  p.save();
  p.setFont(font.ToQFont());
  // Unpacks ARGB, so 0x80FF0000 becomes red at alpha 128.
  p.setPen(QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF),
                  int(color >> 24)));
  p.setClipRect(rect, Qt::IntersectClip);
  if (wordWrap) {
    p.drawText(rect, flags, text);
  } else {
    const QString line = vgOneLineText(text);
    const QFontMetricsF metrics(p.font(), p.device());
    // The text is elided only when the rect has a width and the line is wider than it.
    p.drawText(rect, flags, rect.width() > 0 && metrics.horizontalAdvance(line) > rect.width()
                                ? metrics.elidedText(line, Qt::ElideRight, rect.width())
                                : line);
  }
  p.restore();
}

TvxText::TvxText() {
  SetHitTest(true);
  // A change of the fill colour repaints the text.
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

// ARect is not used; the text is placed in ContentRect, from the cached picture when possible.
void TvxText::Paint(QPainter& Canvas, const QRectF&) {
  if (PaintShaped(Canvas)) return;
  vgDrawText(Canvas, ContentRect(), FText, FFont, FFill.Color(), FHorz, FVert, FWordWrap);
}

// Returns the picture's bytes to the shared budget.
TvxText::~TvxText() { DropShaped(); }

// Compares every input that changes the drawn pixels, including the sub-pixel offset and the
// device pixel ratio.
bool TvxText::ShapeKey::operator==(const ShapeKey& o) const {
  return text == o.text && family == o.family && size == o.size && style == o.style &&
         horz == o.horz && vert == o.vert && wrap == o.wrap && color == o.color &&
         rect == o.rect && offset == o.offset && dpr == o.dpr;
}

void TvxText::DropShaped() {
  g_shapedBytes -= FShaped.sizeInBytes();
  FShaped = QImage();
}

bool TvxText::PaintShaped(QPainter& Canvas) {
  const QTransform t = Canvas.transform();
  const QRectF r = ContentRect();
  // Only pure translations are cached; scaled or rotated painters, empty text or rect, and
  // transparent colour fall back to direct drawing.
  if (t.type() > QTransform::TxTranslate || FText.isEmpty() || r.isEmpty() ||
      (FFill.Color() >> 24) == 0)
    return false;
  const qreal dpr = Canvas.device() ? Canvas.device()->devicePixelRatioF() : 1.0;
  const QPointF at = t.map(r.topLeft());
  // The position is split into whole pixels and a fraction: (10.3, 4.75) gives whole (10, 4) and
  // offset (0.3, 0.75), and the text is drawn at that offset inside the picture.
  const QPointF whole(std::floor(at.x()), std::floor(at.y()));
  ShapeKey key{FText, FFont.Family, FFont.Size, int(FFont.Style), int(FHorz), int(FVert),
               FWordWrap, FFill.Color(), r.size(), at - whole, dpr};
  if (!FShaped.isNull() && key == FShapedKey) {
    Canvas.save();
    Canvas.resetTransform();
    Canvas.drawImage(whole, FShaped);
    Canvas.restore();
    return true;
  }
  // The first paint of a look is drawn directly: only texts painted again keep a picture.
  DropShaped();
  // A picture is built only when the previous paint had this same key, so text whose look changes
  // on every paint never builds one.
  const bool again = FSeenOnce && key == FShapedKey;
  FShapedKey = key;
  FSeenOnce = true;
  // For a 100x20 rect, offset (0.3, 0.75) and ratio 2, this gives 201x42 pixels, or 33768 bytes.
  const QSize px(int(std::ceil((r.width() + key.offset.x()) * dpr)),
                 int(std::ceil((r.height() + key.offset.y()) * dpr)));
  const qint64 bytes = qint64(px.width()) * px.height() * 4;
  if (!again || g_shapedBytes + bytes > kShapedBudget) return false;
  FShaped = QImage(px, QImage::Format_ARGB32_Premultiplied);
  FShaped.setDevicePixelRatio(dpr);
  FShaped.fill(Qt::transparent);
  {
    // The inner painter ends at the closing brace, before the picture is counted and drawn.
    QPainter p(&FShaped);
    p.setRenderHints(Canvas.renderHints());
    vgDrawText(p, QRectF(key.offset, r.size()), FText, FFont, FFill.Color(), FHorz, FVert,
               FWordWrap);
  }
  g_shapedBytes += FShaped.sizeInBytes();
  Canvas.save();
  Canvas.resetTransform();
  Canvas.drawImage(whole, FShaped);
  Canvas.restore();
  return true;
}

// The default colour is opaque 0xFFE0E0E0.
TvxHudLabel::TvxHudLabel() { Fill().SetColor(0xFFE0E0E0); }

void TvxHudLabel::ApplyStyleLookup() {
  // When the style has a text part named "text", the label takes that part's fill colour.
  if (auto* part = FindStyleResource<TvxText>(QStringLiteral("text")))
    Fill().SetColor(part->Fill().Color());
}
