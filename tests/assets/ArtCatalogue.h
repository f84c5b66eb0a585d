// The pictures the program loads from ":/art/", with the size each is drawn at and its kind.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

enum class ArtKind {
  Background,  // stretched behind the window: opaque, dark enough for white text
  Picture,     // drawn pictures: cards, signs, the disc
  Icon,        // light glyphs on a clear ground
  Empty,       // a picture that must draw nothing
};

struct ArtEntry {
  const char* name;
  int width;
  int height;
  ArtKind kind;
};

const QVector<ArtEntry>& ArtCatalogue();

// The resource path of a picture, ":/art/NAME".
QString ArtPath(const ArtEntry& e);

// The picture rendered at width x height (its own size when both are 0), on a clear ground.
QImage RenderArt(const QString& path, int width = 0, int height = 0);
