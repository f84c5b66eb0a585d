// A small HTTP/1.x server on 127.0.0.1 for tests: records each raw request (request line,
// headers in order, body) and answers with what the test's handler returns. Every wait in it
// is bounded, and it stops when destroyed.
#pragma once
#include "tests/common/ClosedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive, as HTTP header names are; the cast to unsigned char keeps std::tolower defined
// for bytes above 127.
inline bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

struct RecordedRequest {
  std::string method, target, version;
  HeaderList headers;
  std::string body;

  // The first match wins. Header gives an empty string both for a missing header and for an empty
  // one, so HasHeader is what tells them apart.
  bool HasHeader(const std::string& name) const {
    for (const auto& h : headers)
      if (SameText(h.first, name)) return true;
    return false;
  }
  std::string Header(const std::string& name) const {
    for (const auto& h : headers)
      if (SameText(h.first, name)) return h.second;
    return {};
  }
};

// Length sends Content-Length; Chunked sends the body in 5-byte chunks; Close sends neither, so
// the body ends when the connection does.
struct CannedAnswer {
  enum class Framing { Length, Chunked, Close };
  int status = 200;
  std::string reason = "OK";
  HeaderList headers;
  std::string body;
  Framing framing = Framing::Length;
  bool silent = false;  // read the request, then never answer

  static CannedAnswer Ok(std::string body) {
    CannedAnswer a;
    a.body = std::move(body);
    return a;
  }
};

class RecordingServer {
 public:
  using Handler = std::function<CannedAnswer(const RecordedRequest&)>;

  // The default handler answers 200 with an empty body.
  explicit RecordingServer(Handler handler = [](const RecordedRequest&) {
    return CannedAnswer::Ok("");
  })
      : handler_(std::move(handler)) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port lets the kernel pick a free one, which getsockname then reads back.
    socklen_t len = sizeof addr;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      close(listen_);
      throw std::runtime_error("bind/listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    // The acceptor starts last, once listen_ and port_ are set.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  // Stop order: stop_ first, then the acceptor is joined so no worker can be added, then the
  // workers are joined; each notices stop_ within one 20 ms poll of ReadUntil. The listening
  // socket closes last.
  ~RecordingServer() {
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    close(listen_);
  }

  int Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& pathAndQuery) const {
    return "http://" + HostPort() + pathAndQuery;
  }

  std::vector<RecordedRequest> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // Serve notifies after recording each request; false means the timeout came first.
  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
  }

 private:
  // Poll interval, and so the longest delay before stop_ is noticed.
  static constexpr int kPollMs = 20;

  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // A poll timeout or error just loops back to check stop_ again.
      if (poll(&p, 1, kPollMs) <= 0) continue;
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.emplace_back([this, fd] {
        Serve(fd);
        close(fd);
      });
    }
  }

  // Reads until the predicate holds, the peer closes, the server stops or 5 s pass.
  bool ReadUntil(int fd, std::string& buf, const std::function<bool()>& done) {
    // The 5 s limit counts from the start of each call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (stop_ || std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, kPollMs) <= 0) continue;
      char chunk[4096];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      // Zero means the peer closed and a negative value an error; both end the read as a failure.
      if (n <= 0) return false;
      buf.append(chunk, size_t(n));
    }
    return true;
  }

  // The request line splits at its first and last space, so "GET /a b HTTP/1.1" gives the target
  // "/a b". Header lines without a colon are skipped; names keep their case, order and duplicates,
  // and only leading spaces are trimmed from values.
  static RecordedRequest Parse(const std::string& head) {
    RecordedRequest r;
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t s1 = first.find(' '), s2 = first.rfind(' ');
    r.method = first.substr(0, s1);
    r.target = first.substr(s1 + 1, s2 - s1 - 1);
    r.version = first.substr(s2 + 1);
    size_t pos = lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      pos = end + 2;
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      r.headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
    return r;
  }

  void Serve(int fd) {
    std::string buf;
    size_t headEnd = std::string::npos;
    // The predicate sets headEnd as a side effect; when no complete head arrives, nothing is
    // recorded.
    if (!ReadUntil(fd, buf, [&] { return (headEnd = buf.find("\r\n\r\n")) != std::string::npos; }))
      return;
    RecordedRequest req = Parse(buf.substr(0, headEnd));
    // A missing or unparsable Content-Length reads as 0, so only a declared body is read; chunked
    // request bodies are not decoded.
    const size_t length = std::strtoul(req.Header("Content-Length").c_str(), nullptr, 10);
    const size_t bodyStart = headEnd + 4;
    // If the body arrives short, the recorded body is whatever came, since substr clamps at the
    // end of buf.
    ReadUntil(fd, buf, [&] { return buf.size() - bodyStart >= length; });
    req.body = buf.substr(bodyStart, length);

    // Recording happens after the handler and before the answer is sent, so a client that has its
    // answer always finds its request in Requests().
    const CannedAnswer answer = handler_(req);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req);
    }
    cv_.notify_all();

    // A silent answer keeps the connection open, reading until the peer closes, 5 s pass or the
    // server stops, so the client gets nothing before its own timeout.
    if (answer.silent) {
      std::string ignored;
      ReadUntil(fd, ignored, [] { return false; });
      return;
    }
    Send(fd, Render(answer));
  }

  static std::string Render(const CannedAnswer& a) {
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + a.reason + "\r\n";
    for (const auto& h : a.headers) out += h.first + ": " + h.second + "\r\n";
    // Always added, after the handler's own headers.
    out += "Connection: close\r\n";
    switch (a.framing) {
      case CannedAnswer::Framing::Length:
        out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
        break;
      case CannedAnswer::Framing::Close:
        out += "\r\n" + a.body;
        break;
      case CannedAnswer::Framing::Chunked: {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // Hex chunk sizes; for example, a 12-byte body goes as chunks of 5, 5 and 2, then the
        // final 0 chunk.
        for (size_t i = 0; i < a.body.size(); i += 5) {
          const std::string piece = a.body.substr(i, 5);
          char size[16];
          std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
          out += size + piece + "\r\n";
        }
        out += "0\r\n\r\n";
        break;
      }
    }
    return out;
  }

  static void Send(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
    // Shutting the write side marks the end of a Close-framed body; after a failed send the
    // function returns without it, and the worker closes the socket either way.
    shutdown(fd, SHUT_WR);
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  // Atomic because the acceptor and the workers read it while the destructor sets it.
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  // workers_ and requests_ are guarded by mutex_, which is mutable so the const readers can lock
  // it.
  std::vector<std::thread> workers_;
  std::vector<RecordedRequest> requests_;
};


}  // namespace testsupport
