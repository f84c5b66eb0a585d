// Adding 1 000 MP3 files through the add button into a play list of 10 000 rows: the time
// until the rows are shown, and until the batch is stored and every new row holds its
// stored id. Each run has its own temporary home with a real store; the MP3 files are one
// encoded tone copied under 1 000 names, each with its own ID3 tags.
// Run: build/bench/player/playlist_bench [runs] (headless: QT_QPA_PLATFORM=offscreen).
#include "platform/scene/TdxScene.h"
#include "platform/scene/controls/TvxListBox.h"
#include "platform/sqlite/SQLiteTable3.h"
#include "player/TInfoToData.h"
#include "player/UnitPlayList.h"
#include "player/quavelMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kListed = 10000, kAdded = 1000;

void UseHome(const QString& root) {
  for (const char* sub : {"home", "data", "config", "cache", "runtime"}) QDir(root).mkpath(sub);
  QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", (root + "/home").toUtf8());
  qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
  qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
  qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
}

// The listed songs, in one transaction of the bench's own.
void FillStore() {
  InitDatabase();
  platform::TSQLiteDatabase db(DatabasePath());
  db.ExecSQL(QStringLiteral("begin"));
  for (int i = 0; i < kListed; ++i)
    db.ExecSQL(QStringLiteral("insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,"
                              "s_ltime,s_addtime,s_npt) values('歌曲 song %1','/music/song %1.mp3',"
                              "'专辑 album %2','歌手 singer %3','',200,%4,0)")
                   .arg(i)
                   .arg(i % 500)
                   .arg(i % 300)
                   .arg(2601010000LL + i));
  db.ExecSQL(QStringLiteral("commit"));
}

QStringList MakeMp3s(const QString& dir) {
  const QString tone = dir + "/tone.mp3";
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
                          "-c:a", "libmp3lame", "-b:a", "128k", tone});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  QStringList files;
  for (int i = 0; i < kAdded; ++i) {
    const QString path = QStringLiteral("%1/新歌 %2.mp3").arg(dir).arg(i);
    QFile::copy(tone, path);
    TagLib::MPEG::File f(path.toUtf8().constData());
    TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
    tag->setTitle(TagLib::String(QStringLiteral("新歌 new %1").arg(i).toStdString(), TagLib::String::UTF8));
    tag->setArtist(TagLib::String(QStringLiteral("歌手 %1").arg(i % 50).toStdString(), TagLib::String::UTF8));
    tag->setAlbum(TagLib::String("专辑", TagLib::String::UTF8));
    f.save();
    files << path;
  }
  return files;
}

struct Figures {
  double open, shown, stored, records, lookupOld;
};

Figures RunOnce(const QStringList& mp3s) {
  QTemporaryDir home;
  UseHome(home.path());
  FillStore();
  Figures f{};
  QElapsedTimer t;
  t.start();
  TunitMain w({QStringLiteral("Zolta")});
  f.open = t.nsecsElapsed() / 1e6;

  // The tags alone, read as the add reads them (files warm in the cache).
  TSongList probe;
  t.restart();
  SongsFromFiles(probe, mp3s);
  f.records = t.nsecsElapsed() / 1e6;

  // What one duplicate test cost when every row's tree was searched for its caption.
  t.restart();
  const QString missing = QStringLiteral("no such - song");
  for (int i = 0, n = w.RowCount(); i < n; ++i)
    if (w.Row(i)->Binding(QStringLiteral("Caption")) == missing) break;
  f.lookupOld = t.nsecsElapsed() / 1e6;

  w.SetOpenDialog([&] { return mp3s; });
  t.restart();
  w.btnAddClick(nullptr);
  w.Scene()->RenderToImage();  // the rows on screen
  f.shown = t.nsecsElapsed() / 1e6;
  while (!w.BatchesIdle()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  f.stored = t.nsecsElapsed() / 1e6;
  if (w.RowCount() != kListed + kAdded) std::fprintf(stderr, "rows: %d\n", w.RowCount());
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  QTemporaryDir media;
  const QStringList mp3s = MakeMp3s(media.path());
  if (mp3s.size() != kAdded) {
    std::fprintf(stderr, "could not make the MP3 files (ffmpeg with libmp3lame needed)\n");
    return 1;
  }
  std::vector<double> open, shown, stored, records, lookup;
  for (int r = 0; r < runs; ++r) {
    const Figures f = RunOnce(mp3s);
    std::printf("run %d: window with %d rows %.0f ms; %d files added: rows shown %.0f ms, "
                "batch stored %.0f ms\n",
                r + 1, kListed, f.open, kAdded, f.shown, f.stored);
    open.push_back(f.open);
    shown.push_back(f.shown);
    stored.push_back(f.stored);
    records.push_back(f.records);
    lookup.push_back(f.lookupOld);
  }
  std::printf("median of %d: rows shown %.0f ms, batch stored %.0f ms (of which reading the tags "
              "of %d files %.0f ms); a caption looked up through every row's tree %.1f ms\n",
              runs, Median(shown), Median(stored), kAdded, Median(records), Median(lookup));
  return 0;
}
