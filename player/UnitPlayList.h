// Song records built from files, and the file types the player opens. Used by the main
// window (the add dialog, the command-line file, start-up); runs on the user-interface thread.
#pragma once
#include "store/UnitStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The extensions registered, in order and in this letter case.
extern const char* const kFileTypeExts[16];

// Registers the player as the opener of its sixteen file types, at every start. Silent:
// an extension whose keys cannot be written is left as far as it got.
void RegisterFileTypes();
void RegisterFileType(const QString& ext);
// The open command of the file types: "<program folder>Zolta" "%1".
QString OpenCommand();
// The file name without folder and extension. The folder ends at the last '/'; a backslash
// or colon is part of a file name here.
QString FileTitleFromPath(const QString& path);
// Time of adding: yymmddhhmm of a local time as a decimal number.
int64_t AddTimeOf(const QDateTime& local);
// Appends one record per file name, in their order, tags read through PlayerEngine (a file
// it cannot open, or no engine, gives the file-name title, empty tags and length 0). The
// files of a list are read on a few threads; the call returns when all are read.
void SongsFromFiles(TSongList& list, const QStringList& files);
void SongFromFile(TSongList& list, const QString& file);
