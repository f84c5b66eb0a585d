// Every picture under ":/art/" loads, has the size it is drawn at and draws what its kind needs.
#include "ArtCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

struct Coverage {
  int clear = 0;   // alpha 0
  int opaque = 0;  // alpha 255
  int total = 0;
  double lightness = 0;  // mean luminance of the drawn pixels, weighted by alpha, 0..1
};

// Lightness is each drawn pixel's Rec. 709 luminance weighted by its alpha. For example, a white
// pixel at alpha 255 and a black one at alpha 85 give 255/340 = 0.75. A wholly clear image keeps
// lightness 0.
Coverage Measure(const QImage& img) {
  Coverage c;
  double weight = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb px = img.pixel(x, y);
      const int a = qAlpha(px);
      ++c.total;
      if (a == 0) ++c.clear;
      if (a == 255) ++c.opaque;
      if (a > 0) {
        const QColor col = QColor::fromRgba(px);
        c.lightness += (0.2126 * col.redF() + 0.7152 * col.greenF() + 0.0722 * col.blueF()) * a;
        weight += a;
      }
    }
  }
  if (weight > 0) c.lightness /= weight;
  return c;
}

// What Qt's SVG reader complains about while the pictures load: a gradient it cannot read or
// an element it does not know is drawn as nothing, silently, unless it is caught here.
QStringList svgWarnings;

// Collects qt.svg messages and prints other non-debug messages to stderr, so they are not lost
// while this handler is installed. Debug messages from other categories are dropped.
void CollectSvgWarnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (ctx.category && QByteArray(ctx.category) == "qt.svg") {
    svgWarnings << msg;
  } else if (type != QtDebugMsg) {
    fprintf(stderr, "%s\n", qPrintable(msg));
  }
}

// Mean absolute difference per colour channel, 0..255, with alpha ignored: black against white
// gives 255. It walks a's size, which for the thumbnails is 40x40 for both images.
double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

}  // namespace

TEST(ArtResources, TheResourceFolderHoldsExactlyTheCatalogue) {
  QSet<QString> listed;
  for (const ArtEntry& e : ArtCatalogue()) listed.insert(QLatin1String(e.name));
  const QStringList present = QDir(QStringLiteral(":/art")).entryList(QDir::Files);
  // Comparing sets fails on a file missing from the catalogue as well as on an entry with no file.
  EXPECT_EQ(QSet<QString>(present.begin(), present.end()), listed);
}

TEST(ArtResources, EachPictureRendersAtItsOwnSize) {
  for (const ArtEntry& e : ArtCatalogue()) {
    SCOPED_TRACE(e.name);
    svgWarnings.clear();
    // The handler is installed only around the constructor, because that is where the file is
    // parsed and its warnings are raised.
    const QtMessageHandler previous = qInstallMessageHandler(CollectSvgWarnings);
    QSvgRenderer svg(ArtPath(e));
    qInstallMessageHandler(previous);
    EXPECT_EQ(svgWarnings.join(QLatin1Char('\n')).toStdString(), "");
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.defaultSize(), QSize(e.width, e.height));
    // With the view box at (0,0,width,height), rendering at the catalogue size maps one SVG unit
    // to one pixel.
    EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, e.width, e.height));
    const Coverage c = Measure(RenderArt(ArtPath(e)));
    ASSERT_GT(c.total, 0);
    if (e.kind == ArtKind::Empty) {
      // An Empty picture must leave every pixel clear; any other kind must draw at least one
      // pixel.
      EXPECT_EQ(c.clear, c.total);
    } else {
      EXPECT_LT(c.clear, c.total);
    }
  }
}

TEST(ArtResources, BackgroundsAreOpaqueAndDarkEnoughForWhiteText) {
  for (const ArtEntry& e : ArtCatalogue()) {
    if (e.kind != ArtKind::Background) continue;
    SCOPED_TRACE(e.name);
    const Coverage c = Measure(RenderArt(ArtPath(e)));
    EXPECT_EQ(c.opaque, c.total);
    // 0.4 is the upper bound on weighted luminance.
    EXPECT_LT(c.lightness, 0.4);
  }
}

TEST(ArtResources, IconsAreLightGlyphsOnAClearGround) {
  for (const ArtEntry& e : ArtCatalogue()) {
    if (e.kind != ArtKind::Icon) continue;
    SCOPED_TRACE(e.name);
    const QImage img = RenderArt(ArtPath(e));
    // All four corners must be fully clear.
    for (QPoint corner : {QPoint(0, 0), QPoint(e.width - 1, 0), QPoint(0, e.height - 1),
                          QPoint(e.width - 1, e.height - 1)})
      EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << corner.x() << "," << corner.y();
    const Coverage c = Measure(img);
    // More than a fifth of the pixels must be clear: for 16x16 that is 256/5 = 51, so at least 52.
    EXPECT_GT(c.clear, c.total / 5);
    EXPECT_GT(c.lightness, 0.7);
  }
}

// The backgrounds are chosen from 40x40 thumbnails: no two may look alike there.
TEST(ArtResources, NoTwoBackgroundThumbnailsLookAlike) {
  QVector<QImage> thumbs;
  // The eight backgrounds are named bg1..bg8 here rather than taken from the catalogue.
  for (int i = 1; i <= 8; ++i)
    thumbs.push_back(RenderArt(QStringLiteral(":/art/bg%1.svg").arg(i), 40, 40));
  for (int i = 0; i < thumbs.size(); ++i)
    for (int j = i + 1; j < thumbs.size(); ++j) {
      SCOPED_TRACE(QStringLiteral("bg%1 and bg%2").arg(i + 1).arg(j + 1).toStdString());
      // Each pair must differ by more than 12 on the 0..255 scale, averaged over pixels and
      // channels.
      EXPECT_GT(MeanDifference(thumbs[i], thumbs[j]), 12.0);
    }
}

// The disc turns about its centre: nothing may stick out of its circle.
TEST(ArtResources, TheDiscIsRoundAndFillsItsCircle) {
  const QImage img = RenderArt(QStringLiteral(":/art/disc.svg"));
  // c is both the centre and the radius: a width of 106 gives 53.
  const double c = img.width() / 2.0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Measured from the pixel's centre, hence the +0.5.
      const double r = std::hypot(x + 0.5 - c, y + 0.5 - c);
      const int a = qAlpha(img.pixel(x, y));
      // The ring between c-2 and c+1 is not checked, which leaves room for anti-aliased edges.
      if (r > c + 1) {  // anti-aliasing may spill a little
        ASSERT_EQ(a, 0) << x << "," << y;
      } else if (r < c - 2) {
        ASSERT_EQ(a, 255) << x << "," << y;
      }
    }
}

// Text in a picture must come out in a font that is there and has every character of it.
TEST(ArtResources, TextsAreSetInAnInstalledFontThatHasTheirCharacters) {
  const QStringList installed = QFontDatabase::families();
  int texts = 0;
  for (const ArtEntry& e : ArtCatalogue()) {
    QFile f(ArtPath(e));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList families;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement()) {
        const QString family = xml.attributes().value(QLatin1String("font-family")).toString();
        // The list acts as a stack with one entry per open element. An element without font-family
        // inherits its parent's, so text is checked in the nearest family set above it.
        families.push_back(family.isEmpty() && !families.isEmpty() ? families.back() : family);
      } else if (xml.isEndElement()) {
        families.pop_back();
      } else if (xml.isCharacters() && !xml.isWhitespace() && !families.isEmpty()) {
        SCOPED_TRACE(std::string(e.name) + ": " + xml.text().toString().toStdString());
        ++texts;
        // Only the first family of a comma list must be installed; fallbacks are not consulted.
        const QString first = families.back().split(QLatin1Char(',')).first().trimmed();
        ASSERT_TRUE(installed.contains(first)) << first.toStdString();
        const QFontMetricsF metrics(QFont(first, 12));
        for (char32_t ch : xml.text().toString().toUcs4()) {
          // Spaces are skipped, so only the visible characters have to be in the font.
          if (ch == U' ') continue;
          EXPECT_TRUE(metrics.inFontUcs4(ch)) << std::hex << ch;
        }
      }
    }
    EXPECT_FALSE(xml.hasError()) << e.name;
  }
  // Fails if no picture contains any text, in which case the loop above checked nothing.
  EXPECT_GT(texts, 0);
}
