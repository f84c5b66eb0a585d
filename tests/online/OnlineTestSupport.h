// Shared by the online tests: a recording server wired into the host settings with short
// time-outs, and the form fields of a recorded post in their order.
#pragma once
#include "online/common.h"
#include "tests/platform/http/RecordingServer.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Splits a urlencoded body into name and still-encoded value, in order.
inline Fields FormFieldsOf(const std::string& body) {
  Fields out;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(pos, end - pos);
    const size_t eq = pair.find('=');
    out.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    pos = end + 1;
  }
  return out;
}

// Both publisher hosts pointed at the server; time-outs short enough for tests.
inline void UseServer(const RecordingServer& server) {
  TOnlineSettings s;
  s.StatsHost = QString::fromStdString(server.HostPort());
  s.SiteHost = s.StatsHost;
  s.ConnectTimeoutMs = 500;
  s.TimeoutMs = 800;
  SetOnlineSettings(s);
}

inline void UseHost(const std::string& hostPort) {
  TOnlineSettings s;
  s.StatsHost = QString::fromStdString(hostPort);
  s.SiteHost = s.StatsHost;
  s.ConnectTimeoutMs = 500;
  s.TimeoutMs = 800;
  SetOnlineSettings(s);
}

constexpr std::chrono::seconds kWait{5};

}  // namespace testsupport
