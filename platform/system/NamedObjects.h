// Named objects shared between processes of one user, in the runtime folder:
// a named mutex (a lock file held with flock), a shared block (a mapped file),
// and a window-title channel (a local socket served by the window bearing the title,
// for short messages).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

class NamedMutex {
 public:
  // Opens the lock named name and tries to hold it, waiting for it up to waitMs while
  // another holds it. AlreadyExists() tells that another process (or handle) holds it.
  // The lock is released when this object is destroyed or the process dies.
  explicit NamedMutex(const std::string& name, int waitMs = 0);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  bool Held() const { return fd_ >= 0 && held_; }
  // Another holder was found. False also when the lock file could not be opened at all.
  bool AlreadyExists() const { return exists_; }
  void Release();

 private:
  int fd_ = -1;
  bool held_ = false;
  bool exists_ = false;
};

// True when another process (or handle) holds the lock named name now. Makes no file.
bool NamedMutexHeld(const std::string& name);

// The file in the runtime folder that stands for the named object name of kind kind
// ("mutex", "block", "window"): a safe file name, one per distinct name.
std::string NamedObjectPath(const std::string& kind, const std::string& name);

class SharedBlock {
 public:
  // Creates or opens the block name of size bytes (a 0600 file with its space reserved,
  // mapped shared). Data() is null when that failed. The caller clears it when it must
  // start zeroed.
  SharedBlock(const std::string& name, std::size_t size);
  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  // Copies through the file rather than the mapping, so a file another process cut short
  // gives fewer bytes (Read returns how many) instead of a fault. False/0 on failure.
  std::size_t Read(std::size_t offset, void* buffer, std::size_t n) const;
  bool Write(std::size_t offset, const void* bytes, std::size_t n);

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;
};

// Longest message (and reply) a window channel carries.
inline constexpr std::size_t kMaxWindowMessage = 4096;

// Serves messages sent to the window titled title, on the thread that owns it (Qt).
// A longer message, more than a few connections at once, more than a few messages on one
// connection and a connection silent for a second are dropped.
class WindowChannel {
 public:
  using Handler = std::function<std::string(const std::string& message)>;
  WindowChannel(const std::string& title, Handler handler);
  ~WindowChannel();
  bool Listening() const;

 private:
  std::unique_ptr<QLocalServer> server_;
  Handler handler_;
  int connections_ = 0;
};

// True when a window titled title is served now (a short connection attempt, nothing sent).
bool WindowExists(const std::string& title, int timeoutMs = 500);

// Sends message to the window titled title and waits for its reply. False (and nothing
// sent) when no such window exists or it does not answer within timeoutMs.
bool SendWindowMessage(const std::string& title, const std::string& message,
                       std::string* reply = nullptr, int timeoutMs = 5000);

}  // namespace platform
