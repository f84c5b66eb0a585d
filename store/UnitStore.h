// The music library store: the database file with its song table and settings row, the
// song record TTSL and the settings record TTSC. Each operation opens and closes its own
// connection, so any thread may call it; failures are raised (ESQLiteException, EConvertError).
#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/SQLiteTable3.h"

// A song's id: the row id of its record, 64-bit as SQLite's.
using TSongId = int64_t;

// One song; a record not read from the store has s_id 0.
struct TTSL {
  TSongId s_id = 0;
  QString s_title;
  QString s_path;    // local file; empty for an online song
  QString s_artist;  // the album
  QString s_singer;  // the performer
  QString s_url;     // stream address of an online song; empty for a local file
  int32_t s_ltime = 0;    // length in seconds
  int64_t s_addtime = 0;  // time of adding, yymmddhhmm as a number
  int32_t s_nowplaytime = 0;
};
using TSL = TTSL*;
// A song row as read: the texts are its UTF-8 bytes, valid only during the call it is
// handed to; the numbers as in TTSL.
struct TSongRow {
  TSongId s_id = 0;
  std::string_view s_title, s_path, s_artist, s_singer, s_url;
  int32_t s_ltime = 0;
  int64_t s_addtime = 0;
  int32_t s_nowplaytime = 0;
};
// A list of songs; whoever holds the list owns its records.
using TSongList = std::vector<std::unique_ptr<TTSL>>;

// The settings row.
struct TTSC {
  int32_t con_volv = 0;  // volume 0..100
  int32_t con_dls = 0;
  int32_t con_ar = 0;
  int32_t con_eq = 0;
  QString skin_name;  // background "1".."8"
  QString skin_path;
  int32_t now_psi = 0;  // index of the current list row
  int32_t sort = 0;     // list order code
  int32_t circle = 0;   // play-mode code
};

// A column text that is not a decimal number of the field's width.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// List order codes.
constexpr int32_t soAddTimeAsc = 10;
constexpr int32_t soSingerDesc = 11;

// <application-data folder>/Zolta and the database file in it, built anew on each call.
std::string StoreDir();
std::string DatabasePath();

// Deletes the older file, then creates folder, file, tables, default row and the index of
// the duplicate test unless the file exists. A new file is built under another name in the
// folder and renamed into place, so it appears whole or not at all (what a build killed
// half-way leaves under its own name is deleted at the next start). An existing file gets
// the index when it has none; one left unfinished by an interrupted start (no table but
// ours, and no row in those there, the settings row among them) is built anew, any other is
// kept as it is. A database file that is a symbolic link is followed. Starts at the same
// moment do this one after the other.
// False only when the folder cannot be created; other failures are raised.
bool InitDatabase();

// Text as a quoted SQL literal: enclosed in single quotes, inner single quotes doubled, NUL
// characters (which would end the statement text) left out.
QString QuotedStr(const QString& text);

// The songs of the table. A NULL or a value that is not a whole number in a number column
// reads as 0, a NULL text as empty; a row that cannot be read at all is left out.
TSongList ListSongs(int32_t sort);
// The same rows handed to each one by one as they are read.
void ListSongRows(int32_t sort, const std::function<void(const TSongRow&)>& each);
TSongList SearchSongs(const QString& keyword);
// The id of no stored song: the store numbers songs from 1.
constexpr TSongId UnknownSongId = 0;

// Stores, in list order, every entry whose title, album and singer are not stored yet, each
// entry committed on its own. Returns for each entry the id under which its song is kept:
// the new row's id, or the id of the stored song it duplicates.
std::vector<TSongId> InsertSongs(const TSongList& infos);
void DeleteSong(TSongId id);
void ClearSongList();
TSongId GetMaxSongId();

// The current settings, set by LoadConfig; null before the first LoadConfig.
extern TTSC* CurConfig;
// Reads the settings row into a new record that lives until the process ends; CurConfig
// refers to it from before its first column is read.
TTSC* LoadConfig();
void SaveConfig(const TTSC* config);
