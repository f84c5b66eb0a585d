/*
 * Lists the pictures the program loads, with the pixel size each is drawn at and its kind. It also
 * renders an SVG resource into an ARGB image that the tests can measure pixel by pixel.
 * ArtCatalogue is the one table the tests walk. ArtPath turns an entry's name into its resource
 * path, and RenderArt draws the file at a given or default size.
 */
#include "ArtCatalogue.h"

#include <QPainter>
#include <QSvgRenderer>

const QVector<ArtEntry>& ArtCatalogue() {
  using K = ArtKind;
  // Built once, on the first call. The names must match the files under :/art exactly, because one
  // test compares the two sets.
  static const QVector<ArtEntry> entries = {
      {"bg1.svg", 520, 315, K::Background},   {"bg2.svg", 520, 315, K::Background},
      {"bg3.svg", 520, 315, K::Background},   {"bg4.svg", 520, 315, K::Background},
      {"bg5.svg", 520, 315, K::Background},   {"bg6.svg", 520, 315, K::Background},
      {"bg7.svg", 520, 315, K::Background},   {"bg8.svg", 520, 315, K::Background},
      {"settings_panel.svg", 414, 256, K::Background},
      {"disc.svg", 106, 106, K::Picture},     {"artist.svg", 120, 108, K::Picture},
      {"tip.svg", 405, 264, K::Picture},      {"question.svg", 100, 100, K::Picture},
      {"ol_prev.svg", 32, 32, K::Icon},       {"ol_next.svg", 32, 32, K::Icon},
      {"bmp00.svg", 16, 16, K::Icon},         {"bmp01.svg", 16, 16, K::Icon},
      {"bmp02.svg", 16, 16, K::Icon},         {"bmp03.svg", 32, 32, K::Icon},
      {"bmp04.svg", 32, 32, K::Icon},         {"bmp05.svg", 32, 32, K::Icon},
      {"bmp06.svg", 32, 32, K::Icon},         {"bmp07.svg", 48, 48, K::Icon},
      {"bmp08.svg", 48, 48, K::Icon},         {"bmp09.svg", 32, 32, K::Icon},
      {"bmp10.svg", 16, 16, K::Icon},         {"bmp11.svg", 36, 36, K::Icon},
      {"bmp12.svg", 16, 16, K::Icon},         {"bmp13.svg", 16, 16, K::Icon},
      {"bmp14.svg", 16, 16, K::Icon},         {"bmp15.svg", 16, 16, K::Icon},
      {"bmp16.svg", 16, 16, K::Icon},         {"bmp17.svg", 64, 64, K::Picture},
      {"bmp18.svg", 16, 16, K::Icon},         {"bmp19.svg", 25, 35, K::Empty},
      {"bmp20.svg", 16, 16, K::Icon},         {"bmp21.svg", 16, 16, K::Icon},
      {"m_rnd.svg", 16, 16, K::Icon},         {"m_play.svg", 16, 16, K::Icon},
      {"m_pause.svg", 16, 16, K::Icon},       {"m_next.svg", 16, 16, K::Icon},
      {"zolta.svg", 32, 32, K::Picture},
  };
  return entries;
}

QString ArtPath(const ArtEntry& e) { return QStringLiteral(":/art/") + QLatin1String(e.name); }

QImage RenderArt(const QString& path, int width, int height) {
  QSvgRenderer svg(path);
  // A missing or unreadable file gives a null QImage.
  if (!svg.isValid()) return {};
  // Only both sizes 0 select the SVG's own size; a single 0 leaves that side 0, giving a null
  // image.
  if (width == 0 && height == 0) {
    width = svg.defaultSize().width();
    height = svg.defaultSize().height();
  }
  QImage img(width, height, QImage::Format_ARGB32);
  // A new ARGB32 image is not initialised, and the tests count alpha-0 pixels as clear, so it must
  // start fully transparent.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing is stretched over the whole rectangle: a 520x315 background asked for at 40x40 is
  // squeezed into the thumbnail.
  svg.render(&p, QRectF(0, 0, width, height));
  return img;
}
