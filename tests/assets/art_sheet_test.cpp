// A contact sheet of every picture in the build folder (art-sheet.png), for people to look at:
// each at its own size on a dark checkerboard, the icons also enlarged pixel by pixel, and the
// backgrounds as the 40x40 thumbnails the settings page shows.
#include "ArtCatalogue.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int kSheetWidth = 1400;
constexpr int kGap = 14;
constexpr int kLabel = 16;

class Sheet {
 public:
  void Add(const QImage& img, const QString& label) {
    if (x_ + img.width() > kSheetWidth - kGap) NewRow();
    items_.push_back({img, label, QPoint(x_, y_)});
    x_ += std::max(img.width(), 60) + kGap;
    row_ = std::max(row_, img.height() + kLabel);
  }
  void NewRow() {
    if (row_ == 0) return;
    x_ = kGap;
    y_ += row_ + kGap;
    row_ = 0;
  }
  QImage Paint() {
    NewRow();
    QImage out(kSheetWidth, y_, QImage::Format_ARGB32);
    QPainter p(&out);
    for (int y = 0; y < out.height(); y += 8)
      for (int x = 0; x < out.width(); x += 8)
        p.fillRect(x, y, 8, 8,
                   ((x + y) / 8) % 2 ? QColor(0x3a, 0x3a, 0x42) : QColor(0x30, 0x30, 0x36));
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    for (const Item& it : items_) {
      p.drawImage(it.at, it.img);
      p.drawText(it.at + QPoint(0, it.img.height() + 11), it.label);
    }
    return out;
  }

 private:
  struct Item {
    QImage img;
    QString label;
    QPoint at;
  };
  QVector<Item> items_;
  int x_ = kGap, y_ = kGap, row_ = 0;
};

}  // namespace

TEST(ArtSheet, WritesAContactSheetOfEveryPicture) {
  Sheet sheet;
  for (ArtKind kind : {ArtKind::Background, ArtKind::Picture, ArtKind::Icon, ArtKind::Empty}) {
    for (const ArtEntry& e : ArtCatalogue())
      if (e.kind == kind) sheet.Add(RenderArt(ArtPath(e)), QLatin1String(e.name));
    sheet.NewRow();
  }
  for (const ArtEntry& e : ArtCatalogue()) {
    if (e.kind != ArtKind::Icon) continue;
    const QImage img = RenderArt(ArtPath(e));
    sheet.Add(img.scaled(img.size() * (e.width <= 16 ? 4 : 2)), QLatin1String(e.name));
  }
  sheet.NewRow();
  for (const ArtEntry& e : ArtCatalogue())
    if (e.kind == ArtKind::Background)
      sheet.Add(RenderArt(ArtPath(e), 40, 40), QLatin1String(e.name));
  for (int s : {16, 22, 32, 48})
    sheet.Add(RenderArt(QStringLiteral(":/art/zolta.svg"), s, s), QString::number(s));
  EXPECT_TRUE(sheet.Paint().save(QStringLiteral(ZOLTA_ART_SHEET)));
}
