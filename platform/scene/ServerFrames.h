// Pictures of one square of a window, kept on the window's X server: each is sent once, and
// showing it again is a copy the server makes, with no paint and no wait on this side.
#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <map>
#include <memory>

class QWindow;
struct xcb_connection_t;

class ServerFrames {
 public:
  // None when the window is not shown through an X server (offscreen, Wayland) or the server
  // keeps its pixels in a layout other than the pictures'.
  static std::unique_ptr<ServerFrames> ForWindow(QWindow* window);
  ~ServerFrames();
  ServerFrames(const ServerFrames&) = delete;
  ServerFrames& operator=(const ServerFrames&) = delete;

  // The native window the pictures are shown in.
  uintptr_t Window() const { return FWindow; }
  bool Has(int key) const { return FPictures.count(key) > 0; }
  size_t Count() const { return FPictures.size(); }
  // Sends a picture (device pixels) to be kept under key; pictures of another size than those
  // kept replace them all. False when the server could not take it.
  bool Keep(int key, const QImage& picture);
  // Shows the picture kept under key with its top left at a place of the window (device
  // pixels).
  void Show(int key, QPoint at);
  // Shows a picture once, kept nowhere.
  void Put(const QImage& picture, QPoint at);
  // Sends what was asked so far.
  void Flush();
  void Clear();

 private:
  ServerFrames() = default;
  // How many rows of a picture of this width one request carries.
  int RowsPerRequest(int width) const;
  // Puts an image to a drawable in requests of whole rows; false when a row is too long.
  bool Send(uint32_t drawable, const QImage& picture, QPoint at);

  xcb_connection_t* FConnection = nullptr;
  uint32_t FWindow = 0, FContext = 0;
  uint8_t FDepth = 0;
  uint32_t FMaxRequestBytes = 0;
  QSize FSize;
  std::map<int, uint32_t> FPictures;  // key to pixmap
};
