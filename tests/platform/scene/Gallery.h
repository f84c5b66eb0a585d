// Writes a picture of the scene tests into the build folder's scene-gallery/, for people to
// look at; the tests that call it check that the file was written.
#pragma once
#include <QDir>
#include <QImage>
#include <QString>

inline QString SaveGalleryPicture(const QString& name, const QImage& image) {
  const QString dir = QStringLiteral(ZOLTA_SCENE_GALLERY_DIR);
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  return image.save(path) ? path : QString();
}
