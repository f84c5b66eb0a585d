/*
 * Keeps pictures as pixmaps on the X server behind a Qt window, so that drawing one again is a
 * copy the server makes. ForWindow checks the X connection, the window's depth and the server's
 * pixel layout before it builds an instance and its graphics context. Keep uploads a picture into
 * a new pixmap under a key, Show copies a kept pixmap onto the window, and Put uploads straight to
 * the window. All kept pixmaps share one size, FSize, and requests wait in the connection until
 * Flush.
 */
#include "platform/scene/ServerFrames.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Whether the server keeps pixels of this depth as the pictures do: 32 bits each, the low
// byte first, rows on 32-bit bounds.
bool SameLayout(xcb_connection_t* c, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
      QSysInfo::ByteOrder != QSysInfo::LittleEndian)
    return false;
  // The first pixmap format of the window's depth decides.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == depth)
      return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
  return false;
}

}  // namespace

std::unique_ptr<ServerFrames> ServerFrames::ForWindow(QWindow* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !window || !x11->connection()) return nullptr;
  xcb_connection_t* c = x11->connection();
  const auto id = xcb_window_t(window->winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (!geometry) return nullptr;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  // Only 24- and 32-bit windows are taken, so each pixel is the four bytes of a premultiplied
  // ARGB32 image.
  if ((depth != 24 && depth != 32) || !SameLayout(c, depth)) return nullptr;

  std::unique_ptr<ServerFrames> f(new ServerFrames);
  f->FConnection = c;
  f->FWindow = id;
  f->FDepth = depth;
  // The server gives the limit in 4-byte units.
  f->FMaxRequestBytes = xcb_get_maximum_request_length(c) * 4;
  f->FContext = xcb_generate_id(c);
  // No exposure events for copies: nothing on this side waits for them.
  const uint32_t values[] = {0};
  xcb_create_gc(c, f->FContext, id, XCB_GC_GRAPHICS_EXPOSURES, values);
  return f;
}

ServerFrames::~ServerFrames() {
  // The connection goes with the application; its pictures go with the connection.
  if (!qGuiApp) return;
  Clear();
  xcb_free_gc(FConnection, FContext);
  xcb_flush(FConnection);
}

int ServerFrames::RowsPerRequest(int width) const {
  // A request carries its header and whole rows.
  return int((FMaxRequestBytes - 64) / (uint32_t(width) * 4));
}

bool ServerFrames::Send(uint32_t drawable, const QImage& picture, QPoint at) {
  // ARGB32 rows are exactly width * 4 bytes, so n rows starting at constScanLine(y) are contiguous
  // and match the server's layout.
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = img.width(), h = img.height();
  const uint32_t row = uint32_t(w) * 4;
  const int rows = RowsPerRequest(w);
  // A single row longer than one request cannot be sent.
  if (rows < 1) return false;
  for (int y = 0; y < h; y += rows) {
    const int n = std::min(rows, h - y);
    xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, FContext, uint16_t(w),
                  uint16_t(n), int16_t(at.x()), int16_t(at.y() + y), 0, FDepth,
                  row * uint32_t(n), img.constScanLine(y));
  }
  return true;
}

bool ServerFrames::Keep(int key, const QImage& picture) {
  if (picture.isNull()) return false;
  // Show copies FSize for every key, so a picture of a new size drops all the kept ones first.
  if (picture.size() != FSize) {
    Clear();
    FSize = picture.size();
  }
  if (RowsPerRequest(picture.width()) < 1) return false;
  const xcb_pixmap_t pixmap = xcb_generate_id(FConnection);
  // The checked request waits for the server's answer, so a failed pixmap is seen here and not
  // reported later.
  xcb_generic_error_t* error = xcb_request_check(
      FConnection, xcb_create_pixmap_checked(FConnection, FDepth, pixmap, FWindow,
                                             uint16_t(picture.width()), uint16_t(picture.height())));
  if (error) {
    std::free(error);
    return false;
  }
  // The row check above already passed, so Send does not fail here.
  Send(pixmap, picture, QPoint(0, 0));
  auto it = FPictures.find(key);
  // An existing key's old pixmap is freed only after the new one is filled.
  if (it != FPictures.end()) {
    xcb_free_pixmap(FConnection, it->second);
    it->second = pixmap;
  } else {
    FPictures.emplace(key, pixmap);
  }
  return true;
}

void ServerFrames::Show(int key, QPoint at) {
  const auto it = FPictures.find(key);
  if (it == FPictures.end()) return;
  xcb_copy_area(FConnection, it->second, FWindow, FContext, 0, 0, int16_t(at.x()), int16_t(at.y()),
                uint16_t(FSize.width()), uint16_t(FSize.height()));
}

void ServerFrames::Put(const QImage& picture, QPoint at) {
  if (!picture.isNull()) Send(FWindow, picture, at);
}

void ServerFrames::Flush() { xcb_flush(FConnection); }

void ServerFrames::Clear() {
  // Each pixmap is freed on the server; the map then holds no ids.
  for (const auto& [key, pixmap] : FPictures) xcb_free_pixmap(FConnection, pixmap);
  FPictures.clear();
}
