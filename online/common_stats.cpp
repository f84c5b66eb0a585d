// Usage statistics, suggestions and play-status reports: fire-and-forget form posts.
#include "online/common.h"

namespace {

// Posts the form when the service has a host; every failure is dropped.
void PostQuietly(const QString& host, const char* path, const platform::TFormFields& fields) {
  try {
    const std::string url = ServiceUrl(host, path);
    // An empty host gives an empty URL, and then nothing is sent.
    if (url.empty()) return;
    // Uses the default body limit, and the answer is not looked at.
    MakeHttpClient()->Post(url, fields);
  } catch (...) {
  }
}

}  // namespace

TSendTjMsg::TSendTjMsg(const QString& _oper, const QString& _btnName)
    : oper(_oper), btnName(_btnName) {
  // Start comes after oper and btnName are set, so Execute sees both.
  Start();
}

void TSendTjMsg::Execute() {
  try {
    platform::TFormFields fields;
    // Only "open" sends IP and MAC, and only "click" sends btnName. Any other oper sends nothing.
    if (oper == QLatin1String("open")) {
      fields.SetValue("IP", GetLocalIP());
      fields.SetValue("MAC", GetMacAddress(0));
      fields.SetValue("oper", "open");
    } else if (oper == QLatin1String("click")) {
      fields.SetValue("oper", "click");
      fields.SetValue("btnName", btnName);
    } else if (oper == QLatin1String("close")) {
      fields.SetValue("oper", "close");
    } else {
      return;
    }
    // The host is read on the worker thread at the moment of sending.
    PostQuietly(OnlineSettings().StatsHost, kStatsPath, fields);
  } catch (...) {
  }
}

// Posts the same form that TSendTjMsg posts for "close", but on the calling thread.
void PostCloseStat() {
  try {
    platform::TFormFields fields;
    fields.SetValue("oper", "close");
    PostQuietly(OnlineSettings().StatsHost, kStatsPath, fields);
  } catch (...) {
  }
}

void PostSuggestion(const QString& email, const QString& content) {
  try {
    platform::TFormFields fields;
    fields.SetValue("email", email);
    fields.SetValue("content", content);
    PostQuietly(OnlineSettings().SiteHost, kSuggestPath, fields);
  } catch (...) {
  }
}

void PostPlayStatus(const QString& uid, const QString& song, const QString& singer,
                    const QString& status) {
  try {
    platform::TFormFields fields;
    // The first qualifying interface from GetMacAddress, or empty if there is none.
    fields.SetValue("mac", GetMacAddress(0));
    fields.SetValue("uid", uid);
    fields.SetValue("song_name", song);
    fields.SetValue("singer", singer);
    fields.SetValue("status", status);
    PostQuietly(OnlineSettings().SiteHost, kPlayStatusPath, fields);
  } catch (...) {
  }
}

TSendLSStatus::TSendLSStatus(const QString& sname, const QString& ssinger, const QString& status)
    : _SN(sname), _SS(ssinger), _ST(status) {
  Start();
}

// The uid is "0", and the three fields go in as song, singer and status.
void TSendLSStatus::Execute() { PostPlayStatus("0", _SN, _SS, _ST); }
