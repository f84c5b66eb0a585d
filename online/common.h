// The exchanges with the publisher's services: host settings and endpoints, the machine
// identity sent with the messages, usage statistics, play status, suggestions and the
// signed start count. Every exchange drops its own failures and never throws.
#pragma once
#include "platform/http/HttpClient.h"
#include "platform/system/ThreadHelper.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

// Deployment settings of the online exchanges. An empty host means its exchanges are not made.
struct TOnlineSettings {
  QString StatsHost;   // statistics service: usage statistics, token, signed count
  QString SiteHost;    // web site: suggestions, play status, release check
  QString SearchHost;  // outside music-search service
  int ConnectTimeoutMs = platform::THttpClient::kDefaultConnectTimeoutMs;
  int TimeoutMs = platform::THttpClient::kDefaultTimeoutMs;
};

// Name of the settings file in the program folder, and the variables that override it.
inline constexpr char kOnlineSettingsFile[] = "zolta.ini";
inline constexpr char kStatsHostVar[] = "ZOLTA_STATS_HOST";
inline constexpr char kSiteHostVar[] = "ZOLTA_SITE_HOST";
inline constexpr char kSearchHostVar[] = "ZOLTA_SEARCH_HOST";

using EnvLookup = std::function<const char*(const char*)>;
// Reads "Name=Value" lines of file (a missing file gives empty hosts); a variable that is
// set, even to the empty text, overrides the file.
TOnlineSettings ReadOnlineSettings(const std::string& file, const EnvLookup& env);
// The settings in force: read once from the program folder and the environment.
TOnlineSettings OnlineSettings();
void SetOnlineSettings(const TOnlineSettings& settings);

// Paths and queries of the endpoints.
inline constexpr char kStatsPath[] = "/interface.php?m=Index&a=tjOper";
inline constexpr char kTokenPath[] = "/interface.php?s=/Count/getToken.html";
inline constexpr char kSignPath[] = "/interface.php?s=/Count/sign.html";
inline constexpr char kSuggestPath[] = "/index.php?m=question&a=suggest";
inline constexpr char kPlayStatusPath[] = "/player";
inline constexpr char kReleaseCheckPath[] = "/player-check_version?check_from=desktop";

// "http://" + host + pathAndQuery; empty when the host is empty.
std::string ServiceUrl(const QString& host, const char* pathAndQuery);
// The release-check URL for the version-check timer; empty when SiteHost is empty.
QString ReleaseCheckUrl();
// A fresh client for one exchange, with the time-outs in force; it refuses (EHttpError) an
// answer over maxBodyBytes, reading no further.
std::unique_ptr<platform::THttpClient> MakeHttpClient(
    long long maxBodyBytes = platform::THttpClient::kMaxBodyBytes);

// JSON answers (release check, online search) are small: fetch them with
// MakeHttpClient(kMaxJsonAnswerBytes) and read them with ParseBoundedJson.
inline constexpr long long kMaxJsonAnswerBytes = 256 * 1024;
inline constexpr int kMaxJsonDepth = 32;  // arrays and objects, each within the last
// One JSON value from body into out. False, out discarded, for a body over
// kMaxJsonAnswerBytes, nesting deeper than kMaxJsonDepth, invalid UTF-8 or anything else
// that is not exactly one JSON value. Never throws.
bool ParseBoundedJson(const QByteArray& body, nlohmann::json& out);

// Path of the running executable.
std::string OwnExecutablePath();

// Machine identity; never fail, empty when nothing can be read.
// 12 upper-case hex digits of the hardware address of the index-th network interface
// (loopback left out, in interface order).
QString GetMacAddress(int index);
// Dotted form of this machine's IPv4 interface addresses, loopback left out; the last one wins.
QString GetLocalIP();

// One usage-statistics message ("open", "click" or "close") on a thread of its own.
// Make it with new; it starts at once and deletes itself.
class TSendTjMsg : public platform::TThread {
 public:
  TSendTjMsg(const QString& _oper, const QString& _btnName);
  const QString oper;
  const QString btnName;

 protected:
  void Execute() override;
};

// The "close" statistic and the suggestion, on the calling thread.
void PostCloseStat();
void PostSuggestion(const QString& email, const QString& content);

// Play-status codes.
inline constexpr char psStarted[] = "1";  // a song was started
inline constexpr char psLeft[] = "2";     // the tracked song is no longer the current row

void PostPlayStatus(const QString& uid, const QString& song, const QString& singer,
                    const QString& status);

// One play-status report on a thread of its own; uid is always "0".
class TSendLSStatus : public platform::TThread {
 public:
  TSendLSStatus(const QString& sname, const QString& ssinger, const QString& status);
  const QString _SN;
  const QString _SS;
  const QString _ST;

 protected:
  void Execute() override;
};

// The user id sent with the signed count: "1001" without the key, typed text otherwise.
// Throws the registry's failure.
QString ReadAppUID();
// MD5hex(MD5hex(mac) + uid + token + MD5hex(version)), non-ASCII characters taken as '?'.
QString MakeSignCode(const QString& token, const QString& mac, const QString& version,
                     const QString& uid);
// Token GET, then the signed count post, on the calling thread.
void PostSignCount();

// The signed count of this start on a thread of its own.
class TSendTJMessage : public platform::TThread {
 public:
  TSendTJMessage();

 protected:
  void Execute() override;
};
