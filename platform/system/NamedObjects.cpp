/*
 * Maps each named object to a path in the runtime folder through NamedObjectPath and EncodeName.
 * NamedMutex holds an exclusive flock on a private file, and NamedMutexHeld probes that file with
 * a shared lock. SharedBlock maps a reserved file as shared memory and also offers pread/pwrite
 * copies. WindowChannel serves a QLocalServer, and WindowExists and SendWindowMessage are its
 * client side. Both sides exchange frames through Frame and TakeFrame: a 4-byte little-endian
 * length, then that many bytes.
 */
#include "platform/system/NamedObjects.h"

#include "platform/system/Paths.h"
#include "platform/system/TextUtil.h"
#include "platform/system/ThreadHelper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace platform {
namespace {

// Names longer than this are stood for by their digest, so paths (and the 108-byte limit
// of socket addresses) stay short.
constexpr std::size_t kMaxEncodedName = 64;
constexpr uint32_t kMaxMessage = kMaxWindowMessage;
// Limits per window channel: connections open at once, messages per connection, and milliseconds
// of silence before a connection is dropped.
constexpr int kMaxConnections = 4;
constexpr int kMaxMessagesPerConnection = 4;
constexpr int kIdleMs = 1000;

// Keeps letters, digits, "-_. " and bytes of 0x80 and above, so UTF-8 passes through unchanged.
// Every other byte becomes %XX, so "a/b" becomes "a%2Fb". When the encoded form is longer than 64,
// the MD5 digest of the raw name is used instead.
std::string EncodeName(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == ' ' || c >= 0x80;
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.size() > kMaxEncodedName)
    out = "md5-" + ToUtf8(Md5HexUpper(QByteArray(name.data(), int(name.size()))));
  return out;
}

// Opens (creating) a file of ours in the runtime folder: never through a link, never
// one that belongs to someone else.
int OpenPrivateFile(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link as the last component. A new file is created with mode
  // 0600.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  // Refuses anything but a regular file owned by this effective user.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  // An existing file open to group or others is narrowed to 0600.
  if ((st.st_mode & 0077) != 0) fchmod(fd, 0600);
  return fd;
}

QByteArray Frame(const std::string& text) {
  QByteArray out;
  uint32_t n = uint32_t(text.size());
  // The length is written least significant byte first, so 300 gives bytes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out.append(char((n >> (8 * i)) & 0xFF));
  out.append(text.data(), int(text.size()));
  return out;
}

// Takes one whole frame off the front of buffer; false while it is incomplete.
bool TakeFrame(QByteArray* buffer, std::string* text, bool* tooLong) {
  *tooLong = false;
  if (buffer->size() < 4) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t((*buffer)[i])) << (8 * i);
  // A length over the limit is reported and the buffer is left untouched.
  if (n > kMaxMessage) {
    *tooLong = true;
    return false;
  }
  // The length is known, but not all of its bytes have arrived yet.
  if (uint32_t(buffer->size() - 4) < n) return false;
  text->assign(buffer->constData() + 4, n);
  buffer->remove(0, int(4 + n));
  return true;
}

}  // namespace

std::string NamedObjectPath(const std::string& kind, const std::string& name) {
  return RuntimeDir() + kind + "-" + EncodeName(name);
}

// ---- named mutex ----

NamedMutex::NamedMutex(const std::string& name, int waitMs) {
  try {
    // A failure to form the path is treated like a failed open: nothing is held, and exists_ stays
    // false.
    fd_ = OpenPrivateFile(NamedObjectPath("mutex", name));
  } catch (const std::runtime_error&) {
    fd_ = -1;
  }
  if (fd_ < 0) return;
  QDeadlineTimer deadline(waitMs);
  int rc;
  for (;;) {
    // A non-blocking attempt repeated every 10 ms until the deadline. With waitMs 0 the deadline
    // has already expired, so only one attempt is made.
    rc = flock(fd_, LOCK_EX | LOCK_NB);
    // An interrupted call is retried at once.
    if (rc == 0 || errno == EINTR) {
      if (rc == 0) break;
      continue;
    }
    if (errno != EWOULDBLOCK || deadline.hasExpired()) break;
    QThread::msleep(10);
  }
  if (rc == 0) {
    held_ = true;
  } else {
    // Only a busy lock sets exists_; other errors leave it false.
    exists_ = errno == EWOULDBLOCK;
    close(fd_);
    fd_ = -1;
  }
}

bool NamedMutexHeld(const std::string& name) {
  std::string path;
  try {
    path = NamedObjectPath("mutex", name);
  } catch (const std::runtime_error&) {
    return false;
  }
  // There is no O_CREAT, so nothing is created, and a missing file means the lock is not held.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  int rc;
  do {
    rc = flock(fd, LOCK_SH | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  // A shared lock is refused only while some handle holds the exclusive lock.
  const bool held = rc != 0 && errno == EWOULDBLOCK;
  close(fd);  // also lets go of the shared lock
  return held;
}

NamedMutex::~NamedMutex() { Release(); }

// Can be called more than once; after the first call fd_ is -1.
void NamedMutex::Release() {
  if (fd_ >= 0) {
    // The file stays: removing it would let a newcomer lock a fresh file beside a holder.
    flock(fd_, LOCK_UN);
    close(fd_);
  }
  fd_ = -1;
  held_ = false;
}

// ---- shared block ----

SharedBlock::SharedBlock(const std::string& name, std::size_t size) {
  // A size of 0 leaves Data() null.
  if (size == 0) return;
  int fd = -1;
  try {
    fd = OpenPrivateFile(NamedObjectPath("block", name));
  } catch (const std::runtime_error&) {
    return;
  }
  if (fd < 0) return;
  // Space reserved now, so a full file system fails here and not as a fault at a write.
  if (posix_fallocate(fd, 0, off_t(size)) == 0) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) {
      data_ = p;
      size_ = size;
      fd_ = fd;
      return;
    }
  }
  // A file this start made and could not fill is not left behind.
  struct stat st {};
  // Only a file still empty is removed, so a block another process already sized stays.
  if (fstat(fd, &st) == 0 && st.st_size == 0) unlink(NamedObjectPath("block", name).c_str());
  close(fd);
}

SharedBlock::~SharedBlock() {
  if (data_) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);
}

std::size_t SharedBlock::Read(std::size_t offset, void* buffer, std::size_t n) const {
  if (fd_ < 0 || offset >= size_) return 0;
  // Clamps to the block: with size 100, offset 90 and n 20, at most 10 bytes are read.
  n = std::min(n, size_ - offset);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = pread(fd_, static_cast<char*>(buffer) + done, n - done, off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    // A read of 0 means end of file, so a file cut short yields fewer bytes.
    if (r <= 0) break;
    done += std::size_t(r);
  }
  return done;
}

bool SharedBlock::Write(std::size_t offset, const void* bytes, std::size_t n) {
  // Written as n > size_ - offset so that offset + n cannot overflow.
  if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r =
        pwrite(fd_, static_cast<const char*>(bytes) + done, n - done, off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += std::size_t(r);
  }
  return true;
}

// ---- window channel ----

WindowChannel::WindowChannel(const std::string& title, Handler handler)
    : server_(std::make_unique<QLocalServer>()), handler_(std::move(handler)) {
  std::string path;
  try {
    path = NamedObjectPath("window", title);
  } catch (const std::runtime_error&) {
    return;
  }
  const QString qpath = QString::fromStdString(path);
  // UserAccessOption restricts the socket file to this user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  {
    // A live window keeps its title; a file left by a window that died is taken over.
    QLocalSocket probe;
    probe.connectToServer(qpath);
    // A server that answers means a live window owns the title. This object then does not listen,
    // and Listening() is false.
    if (probe.waitForConnected(500)) return;
  }
  // Removes a stale socket file so that listen can bind the path.
  QLocalServer::removeServer(qpath);
  if (!server_->listen(qpath)) return;
  QLocalServer* server = server_.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      // A fifth connection while four are open is aborted at once.
      if (connections_ >= kMaxConnections || socket->state() != QLocalSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      ++connections_;
      // The count drops when the socket is destroyed, by whichever path deletes it.
      QObject::connect(socket, &QObject::destroyed, server, [this] { --connections_; });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      // The timer is a child of the socket and restarts after each reply. One second of silence
      // aborts the connection.
      auto* idle = new QTimer(socket);
      idle->setSingleShot(true);
      QObject::connect(idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
      });
      idle->start(kIdleMs);
      // Shared pointers carry this connection's buffer and message count across readyRead calls.
      auto buffer = std::make_shared<QByteArray>();
      auto handled = std::make_shared<int>(0);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, handled, idle] {
        // Never more than one frame beyond the limit is held.
        buffer->append(socket->read(qint64(2 * (4 + kMaxMessage)) - buffer->size()));
        std::string message;
        bool tooLong = false;
        bool drop = false;
        while (!drop && TakeFrame(buffer.get(), &message, &tooLong)) {
          std::string reply;
          RunGuarded([&] {
            if (handler_) reply = handler_(message);
          });
          // A reply over the limit is sent as an empty frame, so the client still gets an answer.
          socket->write(Frame(reply.size() <= kMaxMessage ? reply : std::string()));
          socket->flush();
          // After the fourth message no more frames are handled.
          drop = ++*handled >= kMaxMessagesPerConnection;
          idle->start(kIdleMs);
        }
        // An oversized frame, or bytes left beyond the buffer cap, aborts the connection.
        if (tooLong || socket->bytesAvailable() > 0) {
          socket->abort();
          socket->deleteLater();
        } else if (drop) {
          socket->disconnectFromServer();  // the replies go out first
        }
      });
    }
  });
}

WindowChannel::~WindowChannel() {
  if (server_) server_->close();  // removes the socket file
}

bool WindowChannel::Listening() const { return server_ && server_->isListening(); }

bool WindowExists(const std::string& title, int timeoutMs) {
  std::string path;
  try {
    path = NamedObjectPath("window", title);
  } catch (const std::runtime_error&) {
    return false;
  }
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  // Connecting is the whole test; the socket is aborted without sending.
  const bool found = socket.waitForConnected(timeoutMs);
  socket.abort();
  return found;
}

bool SendWindowMessage(const std::string& title, const std::string& message, std::string* reply,
                       int timeoutMs) {
  // A message over the limit is refused before any connection is made.
  if (message.size() > kMaxMessage) return false;
  std::string path;
  try {
    path = NamedObjectPath("window", title);
  } catch (const std::runtime_error&) {
    return false;
  }
  // One deadline covers the connect, the write and every wait for the reply.
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path));
  if (!socket.waitForConnected(int(deadline.remainingTime()))) return false;
  socket.write(Frame(message));
  QByteArray buffer;
  std::string answer;
  bool tooLong = false;
  while (!TakeFrame(&buffer, &answer, &tooLong)) {
    if (tooLong || deadline.hasExpired()) return false;
    // Without an event loop, pending bytes are pushed out before waiting for the reply.
    if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(int(deadline.remainingTime()));
    // Fails only when the wait ran out with nothing to read.
    if (!socket.waitForReadyRead(int(deadline.remainingTime())) && socket.bytesAvailable() == 0)
      return false;
    buffer.append(socket.readAll());
  }
  if (reply) *reply = answer;
  return true;
}

}  // namespace platform
