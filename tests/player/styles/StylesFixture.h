// A scene whose GUI layer draws with the main window's style set, over a dark backdrop.
#pragma once
#include "SceneFixture.h"

#include "platform/scene/TvxRectangle.h"
#include "platform/scene/TvxResources.h"
#include "player/styles/MainWindowStyles.h"

#include <QDir>
#include <QImage>

struct StylesFixture : SceneFixture {
  StylesFixture(int w, int h) : SceneFixture(w, h) {
    LoadMainWindowStyles(holder);
    layer->SetStyle(&holder);
    auto* back = Add<TvxRectangle>();
    back->SetAlign(vaClient);
    back->Fill().SetColor(0xFF35495E);
    back->Stroke().SetKind(vgBrushNone);
    back->SetHitTest(false);
  }
  ~StylesFixture() { scene.reset(); }  // the layer's tree goes before the holder
  QImage Render() { return scene->RenderToImage(); }
  QImage Save(const QString& name) {
    QImage img = Render();
    QDir().mkpath(ZOLTA_STYLES_GALLERY_DIR);
    img.save(QString(ZOLTA_STYLES_GALLERY_DIR "/%1.png").arg(name));
    return img;
  }
  QPointF Centre(TvxVisualObject* o) const { return o->LocalToAbsolute(o->LocalRect().center()); }

  TvxResources holder;
};
