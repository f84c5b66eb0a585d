// Host settings, endpoints and the client of one exchange.
#include "online/common.h"

#include "platform/system/Paths.h"
#include "platform/system/TextUtil.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace {

// Never destroyed: workers that outlive main() may still read the settings.
struct SettingsStore {
  std::mutex mutex;
  bool loaded = false;
  TOnlineSettings settings;
};
SettingsStore& Store() {
  static SettingsStore* store = new SettingsStore;
  return *store;
}

// Only a variable that is set replaces host. A null from env keeps the file's value, while an
// empty variable empties the host and so turns its exchanges off.
void Override(QString& host, const EnvLookup& env, const char* var) {
  if (!env) return;
  if (const char* v = env(var)) host = platform::Trim(QString::fromUtf8(v));
}

}  // namespace

TOnlineSettings ReadOnlineSettings(const std::string& file, const EnvLookup& env) {
  TOnlineSettings s;
  std::ifstream in(file);
  std::string raw;
  // A file that cannot be opened leaves in false, so no line is read and every host stays empty.
  while (in && std::getline(in, raw)) {
    const QString line = platform::Trim(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    // Sections are skipped but not told apart, so a known name counts in whichever section it
    // stands.
    if (line.isEmpty() || line.startsWith('#') || line.startsWith(';') || line.startsWith('['))
      continue;
    const qsizetype eq = line.indexOf('=');
    // Skips a line with no '=' or with nothing before it. For "SiteHost = example.org" eq is 9, so
    // the name is "SiteHost" and the value "example.org". Unknown names are ignored, and a
    // repeated name keeps its last value.
    if (eq <= 0) continue;
    const QString name = platform::Trim(line.left(eq));
    const QString value = platform::Trim(line.mid(eq + 1));
    if (name.compare("StatsHost", Qt::CaseInsensitive) == 0)
      s.StatsHost = value;
    else if (name.compare("SiteHost", Qt::CaseInsensitive) == 0)
      s.SiteHost = value;
    else if (name.compare("SearchHost", Qt::CaseInsensitive) == 0)
      s.SearchHost = value;
  }
  // The environment is applied after the whole file has been read, so it wins over any line.
  Override(s.StatsHost, env, kStatsHostVar);
  Override(s.SiteHost, env, kSiteHostVar);
  Override(s.SearchHost, env, kSearchHostVar);
  return s;
}

TOnlineSettings OnlineSettings() {
  SettingsStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  // Only the first caller reads the file and the environment; every caller gets a copy made under
  // the lock.
  if (!store.loaded) {
    store.settings = ReadOnlineSettings(platform::ProgramDir() + kOnlineSettingsFile,
                                        [](const char* name) { return std::getenv(name); });
    // Set even when every host came out empty, so a missing file is not looked for again.
    store.loaded = true;
  }
  return store.settings;
}

void SetOnlineSettings(const TOnlineSettings& settings) {
  SettingsStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.settings = settings;
  // Marking the store loaded keeps a later OnlineSettings from replacing these values with the
  // file's.
  store.loaded = true;
}

std::string ServiceUrl(const QString& host, const char* pathAndQuery) {
  if (host.isEmpty()) return {};
  // No separator is added, so pathAndQuery has to start with '/', as each endpoint path constant
  // does.
  return "http://" + host.toStdString() + pathAndQuery;
}

QString ReleaseCheckUrl() {
  return QString::fromStdString(ServiceUrl(OnlineSettings().SiteHost, kReleaseCheckPath));
}

std::unique_ptr<platform::THttpClient> MakeHttpClient(long long maxBodyBytes) {
  // The settings are read for each client, so a SetOnlineSettings call counts from the next
  // exchange on.
  const TOnlineSettings s = OnlineSettings();
  auto client = std::make_unique<platform::THttpClient>();
  client->SetTimeouts(s.ConnectTimeoutMs, s.TimeoutMs);
  client->SetMaxBodyBytes(maxBodyBytes);
  return client;
}

bool ParseBoundedJson(const QByteArray& body, nlohmann::json& out) {
  using json = nlohmann::json;
  // out is discarded before any check, so each false return leaves it discarded.
  out = json(json::value_t::discarded);
  if (body.size() > kMaxJsonAnswerBytes) return false;
  // The parser goes on to the end of the body; past the limit nothing more is kept.
  bool tooDeep = false;
  // Returning false drops an element. Once an object or array opens at depth kMaxJsonDepth or
  // deeper, tooDeep stays set and every later element is dropped as well.
  const json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t event,
                                                   json&) {
    if ((event == json::parse_event_t::object_start ||
         event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      tooDeep = true;
    return !tooDeep;
  };
  try {
    // With exceptions turned off, a syntax error gives a discarded value instead of throwing. The
    // catch covers what can still be thrown.
    json parsed = json::parse(body.begin(), body.end(), limit, false);
    if (tooDeep || parsed.is_discarded()) return false;
    out = std::move(parsed);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string OwnExecutablePath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, size_t(n));
  // A replaced executable still runs under its old name.
  const std::string deleted = " (deleted)";
  // cut wraps around when the path is shorter than the suffix. The size test that comes first
  // keeps it from being used then.
  const size_t cut = path.size() - deleted.size();
  if (path.size() > deleted.size() && path.compare(cut, deleted.size(), deleted) == 0)
    path.resize(cut);
  return path;
}
