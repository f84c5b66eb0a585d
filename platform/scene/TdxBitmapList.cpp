/*
 * Stores named pictures in a vector and hands them out by the index Add returned. Plain images are
 * wrapped as already-drawn lazy images, and an index out of range gives an empty result.
 */
#include "platform/scene/TdxBitmapList.h"

int TdxBitmapList::Add(const QString& name, const QImage& bitmap) {
  return Add(name, TvxLazyImage::Drawn(bitmap));
}

int TdxBitmapList::Add(const QString& name, const TvxLazyImage& bitmap) {
  FItems.push_back({name, bitmap});
  // The new item's position is its index; names may repeat.
  return int(FItems.size()) - 1;
}

QImage TdxBitmapList::Bitmap(int i) const {
  if (i < 0 || i >= Count()) return QImage();
  return FItems[size_t(i)].Bitmap.Image();
}

QString TdxBitmapList::Name(int i) const {
  if (i < 0 || i >= Count()) return QString();
  return FItems[size_t(i)].Name;
}

int TdxBitmapList::IndexOf(const QString& name) const {
  // The first item with that name wins; -1 when none matches.
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].Name == name) return i;
  return -1;
}
