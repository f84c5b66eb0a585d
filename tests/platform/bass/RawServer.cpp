/*
 * Serves scripted HTTP answers on a loopback port. The constructor binds a listening socket and
 * starts acceptLoop on a thread; each accepted connection gets a worker thread that reads the
 * request head, runs the handler with a Conn and then closes the socket. Every loop polls in 50 ms
 * steps and checks the shared stop_ flag, so the destructor can set it, join the accept thread,
 * then join the workers. DeadListener uses the same listening setup but accepts only when
 * TakeConnections is called.
 */
#include "RawServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace fixtures {

namespace {

int ListenLoopback(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // With a zeroed port the kernel picks a free one; getsockname below reads it back.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0)
    std::abort();
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// Reads up to the end of the request head: at most 64 KiB and 2 s.
std::string ReadHead(int fd) {
  std::string head;
  char buf[4096];
  // Up to 40 polls of 50 ms each (2 s in all), ending early at the blank line, at 64 KiB, or when
  // the peer closes or errs.
  for (int i = 0; i < 40 && head.find("\r\n\r\n") == std::string::npos && head.size() < 65536;
       ++i) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, size_t(n));
  }
  // Without a blank line find gives npos, and substr then keeps everything read.
  return head.substr(0, head.find("\r\n\r\n"));
}

}  // namespace

// Non-blocking sends paced by poll let a stalled peer be abandoned once the server stops;
// MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
bool RawServer::Conn::Send(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    if (stopping()) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string RawServer::Head(long long length, const std::string& type) {
  std::string h = "HTTP/1.0 200 OK\r\nServer: SimpleHTTP/0.6 Python/3.11.2\r\n"
                  "Content-type: " + type + "\r\n";
  // With no length the body ends only when the connection closes, which is how an endless body is
  // served.
  if (length >= 0) h += "Content-Length: " + std::to_string(length) + "\r\n";
  return h + "\r\n";
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  fd_ = ListenLoopback(&port_);
  thread_ = std::thread([this] { acceptLoop(); });
}

// The accept thread is joined before workers_ is taken, so no worker can be added after the swap;
// the listening socket is closed last.
RawServer::~RawServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lk(m_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
  close(fd_);
}

std::string RawServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawServer::acceptLoop() {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    ++connections_;
    // The lock is held while adding because the destructor swaps workers_ under the same mutex.
    std::lock_guard<std::mutex> lk(m_);
    workers_.emplace_back([this, c] {
      Conn conn{c, ReadHead(c), &stop_};
      handler_(conn);
      // shutdown before close so the client sees the end of the stream at once.
      shutdown(c, SHUT_RDWR);
      close(c);
    });
  }
}

DeadListener::DeadListener() { fd_ = ListenLoopback(&port_); }

DeadListener::~DeadListener() { close(fd_); }

// A zero poll timeout takes only what already waits in the backlog, at most 64 connections per
// call.
int DeadListener::TakeConnections() {
  int n = 0;
  for (int i = 0; i < 64; ++i) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) break;
    close(c);
    ++n;
  }
  return n;
}

}  // namespace fixtures
