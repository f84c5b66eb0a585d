// A fake music-search service on 127.0.0.1 for the online page tests: it records every
// request, answers the search path with what the test sets per case, serves other paths from
// a table (an audio file for a picked result), and takes the usage statistics too.
#pragma once
#include "online/common.h"
#include "tests/platform/http/RecordingServer.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class OnlineService {
 public:
  using Answer = std::function<testsupport::CannedAnswer(const testsupport::RecordedRequest&)>;

  // Search and statistics hosts point at the server, with short time-outs.
  void Use(int connectMs = 500, int totalMs = 1000) const {
    TOnlineSettings s;
    s.SearchHost = QString::fromStdString(server.HostPort());
    s.StatsHost = s.SearchHost;
    s.ConnectTimeoutMs = connectMs;
    s.TimeoutMs = totalMs;
    SetOnlineSettings(s);
  }

  void AnswerSearch(Answer a) {
    std::lock_guard<std::mutex> lock(mutex);
    search = std::move(a);
  }
  void AnswerSearch(const std::string& body) {
    AnswerSearch([body](const testsupport::RecordedRequest&) {
      return testsupport::CannedAnswer::Ok(body);
    });
  }
  void Serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex);
    files[path] = std::move(body);
  }

  // Targets of the search requests, in order.
  std::vector<std::string> Searches() const { return Targets("/tm/search/search.html"); }
  std::vector<std::string> Targets(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& r : server.Requests())
      if (r.target.rfind(prefix, 0) == 0) out.push_back(r.target);
    return out;
  }
  // Control names of the "click" statistics received so far.
  std::vector<std::string> Clicks() const {
    std::vector<std::string> out;
    const std::string head = "oper=click&btnName=";
    for (const auto& r : server.Requests())
      if (r.target == kStatsPath && r.body.rfind(head, 0) == 0)
        out.push_back(r.body.substr(head.size()));
    return out;
  }
  std::string Url(const std::string& path) const { return server.Url(path); }

 private:
  testsupport::CannedAnswer Handle(const testsupport::RecordedRequest& r) {
    std::lock_guard<std::mutex> lock(mutex);
    if (r.target.rfind("/tm/search/search.html", 0) == 0 && search) return search(r);
    const auto f = files.find(r.target);
    if (f != files.end()) {
      testsupport::CannedAnswer a = testsupport::CannedAnswer::Ok(f->second);
      a.headers.push_back({"Content-Type", "audio/mpeg"});
      return a;
    }
    return testsupport::CannedAnswer::Ok("");
  }

  mutable std::mutex mutex;
  Answer search;
  std::map<std::string, std::string> files;

 public:
  testsupport::RecordingServer server{[this](const testsupport::RecordedRequest& r) {
    return Handle(r);
  }};
};
