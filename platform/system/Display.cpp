/*
 * Decides, before Qt starts, whether the platform Qt would load can find a display.
 * DisplayAvailable reads DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM. For X11 it makes a real
 * connection through XServerAnswers, which parses the display string and picks ConnectUnix (a
 * socket path or abstract name) or ConnectTcp. Each test connection is closed at once and nothing
 * is sent over it. Wayland is judged by its variable alone.
 */
#include "platform/system/Display.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// Connects to a Unix socket and closes it at once. With abstract, a leading NUL in sun_path puts
// the name in the abstract namespace rather than the file system.
bool ConnectUnix(const QByteArray& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  // The >= keeps one byte spare, so a file path stays NUL-terminated by the zeroed addr.
  if (path.size() + offset >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + offset, path.constData(), size_t(path.size()));
  // The length covers only the bytes used, so the trailing zeros of sun_path do not become part of
  // an abstract name.
  const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  close(fd);
  return ok;
}

// A TCP connection to host:port within a second.
bool ConnectTcp(const QByteArray& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
    return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    // Non-blocking, so connect can return EINPROGRESS and poll can bound the wait to 1000 ms per
    // address.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      // A socket that is writable after poll may still have failed; SO_ERROR holds the connect
      // result.
      ok = poll(&p, 1, 1000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
           err == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

// Whether an X server listens at DISPLAY ("[host]:N[.S]"): only a connection tells, as Qt's
// platform aborts the process when it finds none.
bool XServerAnswers(const QByteArray& display) {
  const int colon = display.lastIndexOf(':');
  if (colon < 0) return false;
  QByteArray host = display.left(colon);
  bool ok = false;
  // The screen part is ignored: "host:0.1" gives "0.1", then "0", then the number 0.
  const int number = display.mid(colon + 1).split('.').first().toInt(&ok);
  if (!ok || number < 0) return false;
  if (host.startsWith('/')) return ConnectUnix(host, false);  // a launchd-style socket path
  if (host.isEmpty() || host == "unix") {
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    // The abstract socket is tried first, then the file of the same name.
    return ConnectUnix(path, true) || ConnectUnix(path, false);
  }
  // The X11 TCP port is 6000 plus the display number, so "remote:2" is tried at port 6002.
  return ConnectTcp(host, 6000 + number);
}

}  // namespace

bool DisplayAvailable() {
  const QByteArray display = qgetenv("DISPLAY");
  const bool x11 = !display.isEmpty() && XServerAnswers(display);
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
  // With no platform chosen, either display is enough.
  if (chosen.isEmpty()) return x11 || wayland;
  // A list "wayland;xcb" is tried in order; "name:options" carries options.
  for (const QByteArray& entry : chosen.split(';')) {
    const QByteArray name = entry.split(':').first().trimmed();
    if (name.isEmpty()) continue;
    if (name.startsWith("xcb")) {
      if (x11) return true;
    } else if (name.startsWith("wayland")) {
      if (wayland) return true;
    } else {
      // An entry that is neither xcb nor wayland needs no display check here, so it counts as
      // available.
      return true;
    }
  }
  // Reached when every named entry was xcb or wayland with its display missing, or when the list
  // held only empty entries.
  return false;
}

}  // namespace platform
