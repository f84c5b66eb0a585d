// Texts drawn on one line: line breaks and tabs as blanks, changes of direction kept inside
// the text, and "…" at the end of a text that does not fit; the text itself stays as set.
#include "SceneFixture.h"

#include "platform/scene/TvxText.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A one-line white text of the given width on a transparent scene.
QImage Draw(const QString& text, float width = 380, bool wordWrap = false) {
  SceneFixture f(400, 100);
  auto* t = f.Add<TvxText>();
  t->SetBounds(10, 10, width, 80);
  t->SetText(text);
  t->Fill().SetColor(vcWhite);
  t->SetFontSize(16);
  t->SetHorzTextAlign(vgTextAlignNear);
  t->SetWordWrap(wordWrap);
  EXPECT_EQ(t->Text(), text);
  return f.scene->RenderToImage().convertToFormat(QImage::Format_ARGB32);
}

// The image rows (first, last) that hold any ink; (-1, -1) for none.
std::pair<int, int> InkRows(const QImage& img) {
  int first = -1, last = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

int DifferentPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace

TEST(OneLineText, LineBreaksAndTabsAreDrawnAsBlanksOnOneLine) {
  const QImage one = Draw(QStringLiteral("Line1 Line2"));
  const auto [top, bottom] = InkRows(one);
  ASSERT_GE(top, 0);
  for (const QString& text :
       {QStringLiteral("Line1\nLine2"), QStringLiteral("Line1\tLine2"), QStringLiteral("Line1\u2028Line2"),
        QStringLiteral("Line1\rLine2")}) {
    const QImage img = Draw(text);
    EXPECT_EQ(InkRows(img), std::make_pair(top, bottom)) << text.toStdString();
    EXPECT_EQ(DifferentPixels(img, one), 0) << text.toStdString();
  }
  // A wrapped text keeps its lines.
  EXPECT_GT(InkRows(Draw(QStringLiteral("Line1\nLine2"), 380, true)).second, bottom + 5);
}

TEST(OneLineText, DirectionOverridesStayInsideTheirText) {
  EXPECT_EQ(vgOneLineText(QStringLiteral("a\nb\tc")), QStringLiteral("a b c"));
  EXPECT_EQ(vgOneLineText(QStringLiteral("七里香")), QStringLiteral("七里香"));
  EXPECT_EQ(vgOneLineText(QStringLiteral("rtl\u202eevil.mp3\u202c")),
            QStringLiteral("\u2068rtl\u2067evil.mp3\u2069\u2069"));
  EXPECT_EQ(vgIsolated(QStringLiteral("plain")), QStringLiteral("plain"));
  EXPECT_EQ(vgIsolated(QStringLiteral("a\u202eb")), QStringLiteral("\u2068a\u202eb\u2069"));

  // Drawn, the override no longer turns the name around.
  EXPECT_EQ(DifferentPixels(Draw(QStringLiteral("rtl\u202eevil.mp3\u202c")),
                            Draw(QStringLiteral("rtlevil.mp3"))),
            0);
  // An override left open ends with its text: what follows in a joined text keeps its order.
  EXPECT_EQ(DifferentPixels(Draw(vgIsolated(QStringLiteral("ab\u202e")) + QStringLiteral("-cd")),
                            Draw(QStringLiteral("ab-cd"))),
            0);
}

TEST(OneLineText, ATextThatDoesNotFitEndsWithAnEllipsis) {
  const QString longText = QStringLiteral("一首很长很长的歌名 A Very Long Song Title That Goes On");
  const QImage img = Draw(longText, 120);

  // The same as the font's own elided form drawn whole, and ink stays in the text's box.
  TvxFont font;
  font.Size = 16;
  const QString elided =
      QFontMetricsF(font.ToQFont(), &img).elidedText(longText, Qt::ElideRight, 120);
  ASSERT_TRUE(elided.endsWith(QChar(0x2026))) << elided.toStdString();
  EXPECT_EQ(DifferentPixels(img, Draw(elided, 120)), 0);
  EXPECT_NE(DifferentPixels(img, Draw(longText.left(elided.size() - 1), 120)), 0);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 131; x < img.width(); ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;

  // A text that fits is drawn as it is.
  const QImage fits = Draw(QStringLiteral("Short"), 120);
  EXPECT_EQ(DifferentPixels(fits, Draw(QStringLiteral("Short"), 380)), 0);
}
