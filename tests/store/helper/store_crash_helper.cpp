// Inserts "<tag>-0", "<tag>-1", ... into the store named by XDG_DATA_HOME, batch after batch,
// until it is killed or count entries are stored. Used by the crash test. Batches are kept
// small so that the first entries are committed at once, even in slow builds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "store/UnitStore.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s tag count\n", argv[0]);
    return 2;
  }
  const QString tag = QString::fromUtf8(argv[1]);
  const int count = std::atoi(argv[2]);
  const int batchSize = 500;
  try {
    if (!InitDatabase()) return 3;
    for (int first = 0; first < count; first += batchSize) {
      TSongList batch;
      for (int i = first; i < std::min(count, first + batchSize); ++i) {
        auto s = std::make_unique<TTSL>();
        s->s_title = tag + QLatin1Char('-') + QString::number(i);
        s->s_artist = QStringLiteral("专辑 album");
        s->s_singer = QStringLiteral("歌手 singer");
        s->s_path = QStringLiteral("/music/") + s->s_title + QStringLiteral(".mp3");
        s->s_addtime = 2603091405;
        batch.push_back(std::move(s));
      }
      InsertSongs(batch);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
