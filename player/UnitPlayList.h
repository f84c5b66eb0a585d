// Song records built from files, and the file types the player opens.
#pragma once
#include "store/UnitStore.h"

#include <QString>
#include <QStringList>

// Registers the player as the opener of its sixteen file types, at every start.
void RegisterFileTypes();
void RegisterFileType(const QString& ext);
// The file name without folder and extension.
QString FileTitleFromPath(const QString& path);
// Appends one record per file name.
void SongsFromFiles(TSongList& list, const QStringList& files);
void SongFromFile(TSongList& list, const QString& file);
