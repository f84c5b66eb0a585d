// The window with songs to play: generated WAV tones in a folder of the test, rows stored
// before the window opens (so the list is loaded as the program loads it), the engine's
// events counted on their way to the window, and a recording server for the play-status
// reports and click statistics.
#pragma once
#include "PlayerFixture.h"

#include "platform/scene/TvxImage.h"
#include "platform/scene/TvxRectangle.h"
#include "platform/scene/controls/TvxListBox.h"
#include "tests/online/OnlineTestSupport.h"

#include <QFile>
#include <cmath>
#include <string>
#include <vector>

class PlaybackFixture : public PlayerFixture {
 protected:
  struct Song {
    QString title, singer, path;
  };

  // A 16-bit mono sine tone at 8 kHz, written as WAV in the test's media folder.
  QString Tone(const QString& name, double seconds, double freq = 440) {
    const int rate = 8000;
    const uint32_t frames = uint32_t(std::lround(seconds * rate));
    QByteArray out;
    auto u32 = [&out](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](uint16_t v) {
      out.append(char(v & 0xFF));
      out.append(char(v >> 8));
    };
    out += "RIFF";
    u32(36 + frames * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(frames * 2);
    for (uint32_t f = 0; f < frames; ++f)
      u16(uint16_t(int16_t(std::lround(16000 * std::sin(2 * M_PI * freq * f / rate)))));
    const QString path = Media(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out);
    return path;
  }
  QString Media(const QString& name) {
    QDir().mkpath(Path("media"));
    return Path("media/" + name);
  }
  // A path where no file is.
  QString Missing(const QString& name) { return Media("missing-" + name); }

  // Stores the songs (rows in this order), the mode and the current row, then opens the
  // window and counts the engine's events from then on.
  TunitMain& OpenWith(const std::vector<Song>& songs, int32_t circle, int32_t nowPsi = 0) {
    TSongList list;
    for (const Song& s : songs) {
      auto t = std::make_unique<TTSL>();
      t->s_title = s.title;
      t->s_singer = s.singer;
      t->s_artist = s.title + " album";
      t->s_path = s.path;
      list.push_back(std::move(t));
    }
    InsertSongs(list);
    TTSC* c = LoadConfig();
    c->circle = circle;
    c->now_psi = nowPsi;
    SaveConfig(c);
    TunitMain& w = Open();
    CountEvents(w);
    return w;
  }
  // Songs "Title<i>" by "Singer<i>", each a tone of that length.
  std::vector<Song> Tones(int n, double seconds) {
    std::vector<Song> out;
    for (int i = 0; i < n; ++i)
      out.push_back({QStringLiteral("Title%1").arg(i), QStringLiteral("Singer%1").arg(i),
                     Tone(QStringLiteral("tone%1.wav").arg(i), seconds, 300 + 100 * i)});
    return out;
  }

  void CountEvents(TunitMain& w) {
    TAudioEngine* e = PlayerEngine;
    ASSERT_NE(e, nullptr);
    e->OnAudioEvent() = [this, &w](int32_t s) {
      events.push_back("event " + std::to_string(s));
      w.AudioEvent(s);
    };
    e->OnAudioFinish() = [this, &w](int32_t s) {
      events.push_back("finish " + std::to_string(s));
      w.AudioFinish(s);
    };
    e->OnAudioFail() = [this, &w](int32_t s, int32_t code) {
      events.push_back("fail " + std::to_string(s) + " " + std::to_string(code));
      w.AudioFail(s, code);
    };
    e->OnAudioProcess() = [this, &w](int32_t s, float m, float c, TFFTData f, TWaveData d) {
      ++ticks;
      if (ticksOn) w.AudioProcess(s, m, c, f, d);
    };
  }
  size_t Count(const std::string& item) const {
    size_t n = 0;
    for (const auto& e : events) n += e == item;
    return n;
  }

  // A list click's way of choosing a row: mark it, then play it.
  void Choose(int32_t row) {
    const int32_t old = CurConfig->now_psi;
    CurConfig->now_psi = row;
    window->MarkPlayingRow(old, row);
    window->PlayCurrent();
  }
  // Runs the event loop until the engine has raised one more "event 1002" than before.
  bool WaitPlaying(size_t before, int ms = 5000) {
    return WaitFor([&] { return Count("event 1002") > before; }, ms);
  }
  void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // Row parts.
  TvxImage* State(int i) {
    return window->Row(i)->FindBinding<TvxImage>(QStringLiteral("playState"));
  }
  TAlphaColor Back(int i) {
    return window->Row(i)->FindBinding<TvxShape>(QStringLiteral("backcolor"))->Fill().Color();
  }

  // Play-status reports received since the last ForgetReports: "status song singer" per
  // report, in arrival order.
  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    const std::vector<testsupport::RecordedRequest> all = server.Requests();
    for (size_t i = requestsSeen; i < all.size(); ++i) {
      const testsupport::RecordedRequest& r = all[i];
      if (r.target != kPlayStatusPath) continue;
      std::string status, song, singer;
      for (const auto& [name, value] : testsupport::FormFieldsOf(r.body)) {
        const std::string v = QByteArray::fromPercentEncoding(QByteArray::fromStdString(value))
                                  .toStdString();
        if (name == "status") status = v;
        if (name == "song_name") song = v;
        if (name == "singer") singer = v;
      }
      out.push_back(status + " " + song + " " + singer);
    }
    return out;
  }
  size_t CountReports(const std::string& report) const {
    size_t n = 0;
    for (const auto& r : Reports()) n += r == report;
    return n;
  }
  // Waits until the server holds at least n reports.
  bool WaitReports(size_t n, int ms = 5000) {
    return WaitFor([&] { return Reports().size() >= n; }, ms);
  }
  void UseServer() { testsupport::UseServer(server); }
  void ForgetReports() { requestsSeen = server.Requests().size(); }

  std::vector<std::string> events;
  int ticks = 0;
  bool ticksOn = true;
  testsupport::RecordingServer server;
  size_t requestsSeen = 0;
};
