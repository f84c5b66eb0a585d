#include "player/UnitPlayList.h"

// Filled in by the play list work.
void RegisterFileTypes() {}
void RegisterFileType(const QString&) {}
QString FileTitleFromPath(const QString& path) { return path; }
void SongsFromFiles(TSongList&, const QStringList&) {}
void SongFromFile(TSongList&, const QString&) {}
