// A list of pictures by index, each with a name; the window's button pictures live in one.
// A lazy picture is drawn when it is first read.
#pragma once
#include "platform/scene/TvxLazyImage.h"

#include <QImage>
#include <QString>
#include <vector>

class TdxBitmapList {
 public:
  int Add(const QString& name, const QImage& bitmap);
  int Add(const QString& name, const TvxLazyImage& bitmap);
  int Count() const { return int(FItems.size()); }
  // A copy of picture i (sharing the pixels until either side changes them); an empty picture
  // when i is out of range.
  QImage Bitmap(int i) const;
  QString Name(int i) const;
  int IndexOf(const QString& name) const;
  void Clear() { FItems.clear(); }

 private:
  struct Item {
    QString Name;
    TvxLazyImage Bitmap;
  };
  std::vector<Item> FItems;
};
