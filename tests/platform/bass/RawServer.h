// A bare HTTP server on 127.0.0.1 for answers a library server would not give: no byte
// ranges, endless bodies; and a listener that never answers. Each connection runs the
// handler on a thread of its own; everything ends when the server is destroyed.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fixtures {

class RawServer {
 public:
  struct Conn {
    int fd;
    std::string request;  // the request head, up to the blank line
    const std::atomic<bool>* stop;
    // Writes all of data; false once the peer has gone or the server stops.
    bool Send(const std::string& data);
    bool stopping() const { return stop->load(); }
  };
  using Handler = std::function<void(Conn&)>;

  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string Url(const std::string& path) const;
  int Connections() const { return connections_; }

  // The head of a plain answer as Python's http.server gives it: HTTP/1.0, a length (none
  // when negative), no byte ranges.
  static std::string Head(long long length, const std::string& type);

 private:
  void acceptLoop();

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::mutex m_;
  std::vector<std::thread> workers_;
};

// A port on 127.0.0.1 that accepts connections into the kernel's backlog and never
// answers; closed by the destructor.
class DeadListener {
 public:
  DeadListener();
  ~DeadListener();
  int port() const { return port_; }
  // Connections made to it so far (each is taken out of the backlog and closed).
  int TakeConnections();

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace fixtures
