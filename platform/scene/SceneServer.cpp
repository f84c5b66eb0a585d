// Frames the scene sends to the X server itself, past Qt's backing store: a turning object's
// square from pictures of its steps kept on the server, and small changes put straight. Qt's
// backing store waits for the server to answer before it paints again where it last sent a
// frame; these frames wait for nothing.
#include "platform/scene/ServerFrames.h"
#include "platform/scene/TdxScene.h"
#include "platform/scene/TvxVisualObject.h"

#include <QPainter>
#include <QWindow>
#include <cmath>

namespace {

// What a turn's pictures may take on the server.
constexpr qint64 kKeptMaxBytes = 16 << 20;
// What a frame may put straight: a few short requests.
constexpr qint64 kPutMaxPixels = 4096;
constexpr int kPutMaxRects = 8;

}  // namespace

ServerFrames* TdxScene::Server() {
  QWindow* window = this->window()->windowHandle();
  const qreal dpr = devicePixelRatioF();
  if (!window || !window->isExposed() || !isVisible() || dpr != std::round(dpr)) return nullptr;
  if (!FServer || FServer->Window() != window->winId()) {
    // A window the server cannot take pictures for is asked once.
    if (FServerRefused == window->winId()) return nullptr;
    FServer = ServerFrames::ForWindow(window);
    FServerSquare = QRect();
    if (!FServer) {
      FServerRefused = window->winId();
      return nullptr;
    }
  }
  return FServer.get();
}

QImage TdxScene::RenderPart(const QRect& part) {
  const int dpr = int(devicePixelRatioF());
  QImage img(part.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.translate(-part.topLeft());
  PaintArea(p, QRectF(part));
  return img;
}

bool TdxScene::ShowTurnFromServer(TvxVisualObject* o, const QRect& turn) {
  const QRect square = turn & rect();
  const int step = o->TurnStep(o->LocalToAbsolute());
  if (square.isEmpty() || step < 0) return false;
  ServerFrames* server = Server();
  if (!server) return false;
  if (square != FServerSquare) {
    server->Clear();
    FServerSquare = square;
  }
  const int dpr = int(devicePixelRatioF());
  if (!server->Has(step)) {
    if (qint64(server->Count() + 1) * square.width() * square.height() * dpr * dpr * 4 >
        kKeptMaxBytes)
      return false;
    if (!server->Keep(step, RenderPart(square))) return false;
  }
  server->Show(step, mapTo(window(), square.topLeft()) * dpr);
  FServerAhead += square;
  return true;
}

bool TdxScene::PutToServer(const QRegion& part) {
  const QRegion area = part & rect();
  const int dpr = int(devicePixelRatioF());
  qint64 pixels = 0;
  for (const QRect& r : area) pixels += qint64(r.width()) * r.height() * dpr * dpr;
  if (pixels > kPutMaxPixels || area.rectCount() > kPutMaxRects) return false;
  ServerFrames* server = Server();
  if (!server) return false;
  // Something besides the turn changed in its square: its kept pictures are old.
  if (area.intersects(FServerSquare)) server->Clear();
  for (const QRect& r : area) server->Put(RenderPart(r), mapTo(window(), r.topLeft()) * dpr);
  FServerAhead += area;
  return true;
}
