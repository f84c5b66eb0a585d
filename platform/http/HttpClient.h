// HTTP client of one exchange over libcurl: GET returns the whole body, a form post
// discards the answer. Make one client per exchange; nothing carries over between clients.
// Failures (look-up, connection, time-out, status other than 2xx) throw EHttpError.
#pragma once
#include "platform/http/FormFields.h"

#include <QByteArray>
#include <stdexcept>
#include <string>

namespace platform {

class EHttpError : public std::runtime_error {
 public:
  // status: the answer's HTTP status, or 0 when no answer came.
  EHttpError(const std::string& what, long status = 0)
      : std::runtime_error(what), status_(status) {}
  long Status() const { return status_; }

 private:
  long status_;
};

class THttpClient {
 public:
  static constexpr int kDefaultConnectTimeoutMs = 5000;
  static constexpr int kDefaultTimeoutMs = 8000;
  // A GET answer larger than this is refused rather than held in memory.
  static constexpr long long kMaxBodyBytes = 16LL * 1024 * 1024;

  THttpClient();
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // connectMs bounds the connection, totalMs the whole request; values <= 0 keep the defaults.
  void SetTimeouts(int connectMs, int totalMs);
  // A GET answer larger than bytes is refused, reading stopping there; values <= 0 or above
  // kMaxBodyBytes keep kMaxBodyBytes.
  void SetMaxBodyBytes(long long bytes);

  // GET as HTTP/1.1; the body read whole, with or without a length, chunked or not.
  QByteArray Get(const std::string& url);
  // Form post as HTTP/1.0, application/x-www-form-urlencoded; the answer is read and dropped.
  void Post(const std::string& url, const TFormFields& fields);

 private:
  struct Impl;
  Impl* d_;
};

}  // namespace platform
