/*
 * Does the file work behind desktop entries: reading a file whole, writing one atomically only
 * when its bytes differ, deleting one only when it carries a marker line, and preparing an icon.
 * WriteFileIfChanged compares through ReadFileText before writing. InstallIcon writes its
 * converted PNG through WriteFileIfChanged, then stamps it with the source's times so a later call
 * can skip the conversion.
 */
#include "platform/system/DesktopFiles.h"

#include "platform/system/Paths.h"
#include "platform/system/TextUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace platform {

std::string ReadFileText(const std::string& path, bool* ok) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file counts as read, with empty text; any other open error sets *ok false.
    if (ok) *ok = errno == ENOENT;
    return text;
  }
  char buf[65536];
  ssize_t n;
  // Reads interrupted by a signal are retried; the loop stops at end of file (n == 0), or at
  // another error, which sets *ok false.
  while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buf, std::size_t(n));
  if (ok) *ok = n == 0;
  close(fd);
  return text;
}

bool WriteFileIfChanged(const std::string& path, const QByteArray& bytes) {
  if (FileExists(path) && ReadFileText(path) == bytes.toStdString()) return false;
  const std::string dir = path.substr(0, path.rfind('/'));
  if (!ForceDirectories(dir)) throw std::runtime_error("cannot create " + dir);
  std::string tmpl = path + ".tmp-XXXXXX";
  // The temporary sits beside the target, so rename replaces the target in one step; mkostemp
  // fills in the six X's.
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  // mkostemp creates the file with mode 0600; it is widened to 0644 before the rename.
  fchmod(fd, 0644);
  const char* p = bytes.constData();
  std::size_t left = std::size_t(bytes.size());
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    // Short writes advance the pointer and loop; a zero or failed write stops the loop.
    if (ok) p += n, left -= std::size_t(n);
  }
  // close is checked too, since a write error can first show there.
  ok = close(fd) == 0 && ok;
  // On any failure the temporary is deleted and the old file stays as it was.
  if (!ok || rename(tmpl.c_str(), path.c_str()) != 0) {
    unlink(tmpl.c_str());
    throw std::runtime_error("cannot write " + path);
  }
  return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveOwnFile(const std::string& path, const std::string& marker) {
  // The leading newline lets a marker on the first line match; a marker on the last line without a
  // trailing newline does not.
  const std::string text = "\n" + ReadFileText(path);
  if (text.find("\n" + marker + "\n") == std::string::npos) return false;
  return RemoveFile(path);
}

std::string InstallIcon(const QString& source, const std::string& pngPath) {
  const std::string src = ToUtf8(source);
  struct stat in {};
  // Only an existing regular file is used; anything else yields an empty result.
  if (src.empty() || stat(src.c_str(), &in) != 0 || !S_ISREG(in.st_mode)) return {};
  const QString suffix = QFileInfo(source).suffix().toLower();
  // These formats are named in place, without copying or conversion.
  if (suffix == "png" || suffix == "svg" || suffix == "xpm") return src;

  // Converted once per version of the source: the PNG carries the source's time.
  struct stat out {};
  // Both seconds and nanoseconds of the modification time must match for the existing PNG to be
  // reused.
  if (stat(pngPath.c_str(), &out) == 0 && out.st_mtim.tv_sec == in.st_mtim.tv_sec &&
      out.st_mtim.tv_nsec == in.st_mtim.tv_nsec)
    return pngPath;
  QImageReader reader(source);
  QImage best;
  // A reader that reports no image count still gets one read.
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage img = reader.read();
    if (img.isNull()) continue;
    // Keeps the largest area; at equal size the deeper image wins.
    if (best.isNull() || img.width() * img.height() > best.width() * best.height() ||
        (img.size() == best.size() && img.depth() > best.depth()))
      best = img;
  }
  if (best.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!best.save(&buffer, "PNG")) return {};
  WriteFileIfChanged(pngPath, png);
  // Copies the source's access and modification times onto the PNG, which the check above compares
  // on the next call.
  const struct timespec times[2] = {in.st_atim, in.st_mtim};
  utimensat(AT_FDCWD, pngPath.c_str(), times, 0);
  return pngPath;
}

}  // namespace platform
