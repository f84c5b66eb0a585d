// The release check: asks the web site for the current release and, when it is newer than
// the player's own file version, starts the updater from the program folder. Also the
// version-number encoding by which two version texts are compared.
#pragma once
#include "platform/system/ThreadHelper.h"

#include <QString>
#include <cstdint>
#include <string>

// a.b.c.d as a*2^24 + b*2^16 + c*2^8 + d in 32 bits (parts not masked); 16777216 (1.0.0.0)
// for a text that is not four integers.
uint32_t VersionStrToInt(const QString& text);

// The two updater arguments: Base64 of the installer's URL and of the executable's file name.
struct TUpdaterArgs {
  std::string url;
  std::string exeName;
};
TUpdaterArgs MakeUpdaterArgs(const QString& downloadUrl, const QString& exeFileName);

// One check on the calling thread. exePath: the player whose version and file name count;
// programDir (ending in '/'): where "Update" lives. Every failure is dropped; true when the
// updater was started.
bool RunReleaseCheck(const QString& url, const std::string& exePath,
                     const std::string& programDir);

// One check on a thread of its own; make it with new, it starts at once and deletes itself.
class TCheckVersion : public platform::TThread {
 public:
  // The running player in its own program folder.
  explicit TCheckVersion(const QString& _url);
  TCheckVersion(const QString& _url, const std::string& exePath, const std::string& programDir);
  const QString FUrl;

 protected:
  void Execute() override;

 private:
  const std::string exePath_;
  const std::string programDir_;
};
