// makeicon SVG ICO [SIZE...]: renders the SVG picture at each size (16, 32, 48 and 256 when none
// are named) and writes them as one icon file, every entry a 32-bit PNG.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

QByteArray RenderPng(QSvgRenderer& svg, int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&p, QRectF(0, 0, size, size));
  }
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "PNG")) return {};
  return png;
}

template <typename T>
void Put(QByteArray& out, T v) {
  char b[sizeof(T)];
  qToLittleEndian(v, b);
  out.append(b, sizeof(T));
}

// The icon file: a 6-byte header, one 16-byte entry per picture, then the pictures.
QByteArray IcoFile(const std::vector<std::pair<int, QByteArray>>& entries) {
  QByteArray out;
  Put<quint16>(out, 0);  // reserved
  Put<quint16>(out, 1);  // type: icon
  Put<quint16>(out, static_cast<quint16>(entries.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(entries.size());
  for (const auto& [size, png] : entries) {
    const quint8 side = size >= 256 ? 0 : static_cast<quint8>(size);  // 0 stands for 256
    Put<quint8>(out, side);
    Put<quint8>(out, side);
    Put<quint8>(out, 0);    // no palette
    Put<quint8>(out, 0);    // reserved
    Put<quint16>(out, 1);   // colour planes
    Put<quint16>(out, 32);  // bits per pixel
    Put<quint32>(out, static_cast<quint32>(png.size()));
    Put<quint32>(out, offset);
    offset += static_cast<quint32>(png.size());
  }
  for (const auto& entry : entries) out.append(entry.second);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // A build step: never needs a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SVG ICO [SIZE...]\n", argv[0]);
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    bool ok = false;
    const int s = QByteArray(argv[i]).toInt(&ok);
    if (!ok || s < 1 || s > 256) {
      std::fprintf(stderr, "makeicon: size %s is not between 1 and 256\n", argv[i]);
      return 2;
    }
    sizes.push_back(s);
  }
  if (sizes.empty()) sizes = {16, 32, 48, 256};

  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "makeicon: %s is not a readable SVG picture\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<int, QByteArray>> entries;
  for (int s : sizes) {
    QByteArray png = RenderPng(svg, s);
    if (png.isEmpty()) {
      std::fprintf(stderr, "makeicon: could not encode the %d-pixel picture\n", s);
      return 1;
    }
    entries.emplace_back(s, png);
  }
  QSaveFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(IcoFile(entries)) < 0 || !out.commit()) {
    std::fprintf(stderr, "makeicon: cannot write %s: %s\n", argv[2],
                 qPrintable(out.errorString()));
    return 1;
  }
  return 0;
}
