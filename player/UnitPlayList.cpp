/*
 * Builds song records from audio files and registers the player's file types under the classes
 * root. SongsFromFiles reads every file's tags in parallel through ReadTags, then SongFromTags
 * turns each file's tags into a record in file order; SongFromFile does the same for one file on
 * the calling thread. RegisterFileTypes batches the key writes of RegisterFileType, which writes a
 * fixed sequence of keys per extension ending with OpenCommand.
 */
#include "player/UnitPlayList.h"

#include "audio/AudioEngine.h"
#include "platform/system/Paths.h"
#include "platform/system/Registry.h"
#include "platform/system/TextUtil.h"
#include "player/quavelMain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

// Each entry is used verbatim, both in the ".ext" key and in the "Zolta_ext" class id.
const char* const kFileTypeExts[16] = {"AAC", "AC3", "ape", "CDA", "CUE", "dks",  "FLAC", "lrcx",
                                       "M4A", "MP1", "MP2", "MP3", "OGG", "TTA", "WAV", "wma"};

void RegisterFileTypes() {
  // One store of the classes root and one refresh of the desktop for all of them.
  platform::TRegistryBatch batch(platform::RegRoot::ClassesRoot);
  for (const char* ext : kFileTypeExts) RegisterFileType(QString::fromLatin1(ext));
}

QString OpenCommand() {
  return QLatin1Char('"') + platform::FromUtf8(platform::ProgramDir()) +
         QStringLiteral("Zolta\" \"%1\"");
}

void RegisterFileType(const QString& ext) {
  const QString id = QStringLiteral("Zolta_") + ext;
  const QString dir = platform::FromUtf8(platform::ProgramDir());
  struct Step {
    QString key;
    bool write;
    QString value;
  };
  // The extension key points at id, and the id's keys follow. A step whose key cannot be opened
  // ends the whole extension if it writes, while a step that only creates its key is skipped.
  const Step steps[] = {
      {QStringLiteral("\\.") + ext, true, id},
      {QStringLiteral("\\") + id + QStringLiteral("\\DefaultIcon"), true,
       dir + QStringLiteral("logo.ico")},
      {QStringLiteral("\\") + id, false, {}},
      {QStringLiteral("\\") + id + QStringLiteral("\\shell"), false, {}},
      {QStringLiteral("\\") + id + QStringLiteral("\\shell\\open"), true,
       QStringLiteral("用Zolta 播放")},
      {QStringLiteral("\\") + id + QStringLiteral("\\shell\\open\\command"), true, OpenCommand()},
  };
  try {
    platform::TRegistry reg(platform::RegRoot::ClassesRoot);
    for (const Step& s : steps) {
      const bool opened = reg.OpenKey(s.key, true);
      if (!opened) {
        if (s.write) return;
        continue;  // a key without a value is passed over
      }
      if (s.write) reg.WriteString(QString(), s.value);
      reg.CloseKey();
    }
  } catch (const std::exception&) {
    // The work on this extension ends at the first failure; what was written stays.
  }
}

QString FileTitleFromPath(const QString& path) {
  // With no '/', lastIndexOf gives -1 and the whole path is kept; "a/b.c.mp3" gives "b.c", because
  // only the last dot starts the extension.
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

int64_t AddTimeOf(const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  // Two decimal digits per field, with only the last two of the year, so minute, hour, day, month
  // and year sit in successive digit pairs.
  return int64_t(d.year() % 100) * 100000000 + int64_t(d.month()) * 1000000 +
         int64_t(d.day()) * 10000 + int64_t(t.hour()) * 100 + t.minute();
}

namespace {

void SongFromTags(TSongList& list, const QString& file, const TTags& tags) {
  auto song = std::make_unique<TTSL>();
  // A title that is blank after trimming falls back to the file name; Album goes into s_artist and
  // Artist into s_singer as they stand.
  song->s_title = platform::Trim(tags.Title).isEmpty() ? FileTitleFromPath(file) : tags.Title;
  song->s_path = file;
  song->s_artist = tags.Album;
  song->s_singer = tags.Artist;
  // Longtime counts days, so 0.0025 days gives 216 seconds; zero, negative, NaN or anything beyond
  // int32 stores 0.
  const double seconds = std::round(tags.Longtime * 86400.0);
  song->s_ltime = seconds > 0 && seconds < 2147483647.0 ? int32_t(seconds) : 0;
  song->s_addtime = AddTimeOf(QDateTime::currentDateTime());
  list.push_back(std::move(song));
}

// Tags of every file, read on up to kReaders threads (the calling one among them); entry i
// is the tags of files[i].
std::vector<TTags> ReadTags(TAudioEngine* engine, const QStringList& files) {
  constexpr int kReaders = 4;
  std::vector<TTags> tags(size_t(files.size()));
  if (!engine) return tags;
  const int n = int(files.size());
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  // With 10 files on 2 cores this gives 2 readers, the caller and one thread; with no files it is
  // 0, no thread starts and read returns at once.
  const int readers = std::min({kReaders, cores, n});
  std::atomic<int> next{0};
  const auto read = [&] {
    for (int i; (i = next++) < n;) tags[size_t(i)] = engine->GetSongLength(files[i]);
  };
  std::vector<std::thread> others;
  for (int r = 1; r < readers; ++r) {
    try {
      // If a thread cannot be started, no more are tried; the readers already running, the caller
      // among them, still take every index from next.
      others.emplace_back(read);
    } catch (const std::system_error& e) {
      qCWarning(lcPlayer) << "tags read on fewer threads:" << e.what();
      break;
    }
  }
  read();
  // The threads hold tags and next by reference, so they are joined before the vector is returned.
  for (std::thread& t : others) t.join();
  return tags;
}

}  // namespace

void SongFromFile(TSongList& list, const QString& file) {
  SongFromTags(list, file, PlayerEngine ? PlayerEngine->GetSongLength(file) : TTags{});
}

void SongsFromFiles(TSongList& list, const QStringList& files) {
  const std::vector<TTags> tags = ReadTags(PlayerEngine, files);
  for (int i = 0; i < files.size(); ++i) SongFromTags(list, files[i], tags[size_t(i)]);
}
