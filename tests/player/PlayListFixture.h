// The play list under test: tagged tones to add through the add button, answers to the
// delete and clear questions, the batches waited for, the store read back by path, and the
// store's write lock held from outside, as another program holding the file would.
#pragma once
#include "PlaybackFixture.h"
#include "WindowParts.h"

#include "platform/scene/TvxButton.h"
#include "platform/scene/TvxLayout.h"
#include "platform/scene/controls/TvxMessagePopup.h"
#include "platform/scene/controls/TvxProgressBar.h"
#include "player/TInfoToData.h"

#include <sqlite3.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

class PlayListFixture : public PlaybackFixture {
 protected:
  // A tone written as WAV with an ID3v2 tag (empty texts are left out).
  QString TaggedTone(const QString& name, double seconds, const QString& title,
                     const QString& singer, const QString& album = {}) {
    const QString path = Tone(name, seconds);
    TagLib::RIFF::WAV::File f(path.toUtf8().constData());
    TagLib::ID3v2::Tag* tag = f.ID3v2Tag();
    tag->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
    tag->setArtist(TagLib::String(singer.toStdString(), TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(album.toStdString(), TagLib::String::UTF8));
    EXPECT_TRUE(f.save());
    return path;
  }

  // The add button with the dialog answering these files (empty: cancelled).
  void AddFiles(const QStringList& files) {
    window->SetOpenDialog([files] { return files; });
    Click(parts::btnAdd(*window));
  }
  // Until every batch handed over has come back to the rows.
  bool WaitBatches() {
    return WaitFor([&] { return window->BatchesIdle(); });
  }

  // The next opening of the pop-up is answered by a click on button; not at all once the
  // window is gone.
  void AnswerNext(TvxMessagePopup* pop, TvxVisualObject* button) {
    QTimer::singleShot(0, window->Scene(), [this, pop, button] {
      if (!WaitFor([pop] { return pop->IsOpen(); }, 2000)) return;
      Run(0.5);
      window->Scene()->Click(At(button));
    });
  }
  void AnswerYes() { AnswerNext(parts::MsgPop(*window), parts::msgBtnOk(*window)); }
  void AnswerNo() { AnswerNext(parts::MsgPop(*window), parts::msgBtnNo(*window)); }
  // Hovers row i and presses its delete button, the question answered yes (or no).
  void DeleteRow(int i, bool yes = true) {
    parts::musicListBox(*window)->ScrollIndexInView(i);
    TvxListBoxItem* row = window->Row(i);
    ASSERT_NE(row, nullptr);
    window->Scene()->UpdateScene();
    window->Scene()->PointerMove(At(row));
    auto* lou = AsVisual(row->FindBinding(QStringLiteral("loubtn")));
    ASSERT_TRUE(lou && lou->Visible());
    window->Scene()->UpdateScene();  // the button is placed once shown
    yes ? AnswerYes() : AnswerNo();
    Click(AsVisual(lou->Children(0)));
  }
  void ClearList(bool yes = true) {
    yes ? AnswerYes() : AnswerNo();
    Click(parts::btnClearlist(*window));
  }

  int Rows() const { return window->RowCount(); }
  // What row i shows, read from its song (the row itself exists only while in view).
  TSongId TagOf(int i) const { return window->Song(i)->id; }
  QString TitleOf(int i) const { return window->Song(i)->ShownTitle(); }
  QString PathOf(int i) const { return window->Song(i)->PathOrUrl(); }
  // Stored songs: path (or URL) to id.
  static std::map<QString, TSongId> Stored() {
    std::map<QString, TSongId> out;
    for (const auto& s : ListSongs(soAddTimeAsc))
      out[s->s_path.isEmpty() ? s->s_url : s->s_path] = s->s_id;
    return out;
  }
  // Every row's Tag is the id its song is stored under (rows matched by path).
  void ExpectTagsStored() {
    const auto stored = Stored();
    for (int i = 0; i < Rows(); ++i) {
      const auto it = stored.find(PathOf(i));
      ASSERT_NE(it, stored.end()) << PathOf(i).toStdString();
      EXPECT_EQ(TagOf(i), it->second) << PathOf(i).toStdString();
    }
  }

  // Runs SQL on a connection of the test's own.
  static void Sql(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }

  // Holds the store's write lock on a thread of its own until released (or ms at most).
  class WriteLock {
   public:
    explicit WriteLock(int ms = 3000) {
      std::promise<void> held;
      auto taken = held.get_future();
      thread_ = std::thread([this, ms, held = std::move(held)]() mutable {
        sqlite3* db = nullptr;
        sqlite3_open(DatabasePath().c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        held.set_value();
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return released_; });
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
      });
      taken.wait();
    }
    void Release() {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
      }
      cv_.notify_all();
      if (thread_.joinable()) thread_.join();
    }
    ~WriteLock() { Release(); }

   private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::thread thread_;
  };
};
