// Opening names as files and as network streams, refused and stopped opens, the end of a
// song, and the transport around them.
#include <chrono>
#include <cmath>
#include <thread>

#include "engine_harness.h"
#include "platform/bass/bass.h"

namespace {

using StreamOpeningTest = EngineTest;

// The code the library itself gives for a name that is neither a file nor a stream.
int LibraryCodeFor(const QString& name) {
  const std::string utf8 = name.toStdString();
  EXPECT_EQ(BASS_StreamCreateFile(0, utf8.c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_StreamCreateURL(utf8.c_str(), 0, 0, nullptr, nullptr), 0u);
  return BASS_ErrorGetCode();
}

TEST_F(StreamOpeningTest, MissingFileFailsWithTheLibrarysCodeAndRefusesASecondPlay) {
  const QString missing = Path("missing.mp3");
  const QString other = Tone("other.wav", 5);
  const int code = LibraryCodeFor(missing);
  EXPECT_NE(code, 0);
  // The code comes from the opening thread, not from this thread's latest call.
  BASS_GetVolume();
  ASSERT_EQ(BASS_ErrorGetCode(), BASS_OK);

  engine_->Play(missing);
  EXPECT_EQ(engine_->CurSong(), missing);
  engine_->Play(other);  // refused: the first open still runs
  EXPECT_EQ(engine_->CurSong(), missing);
  ASSERT_TRUE(WaitOpenDone());

  EXPECT_EQ(engine_->EngineState(), esOpenFailed);
  EXPECT_EQ(engine_->CurSong(), missing);
  const std::vector<std::string> want{"fail 1004 -3", "event 1005", "finish 1006",
                                      "fail 1006 " + std::to_string(code)};
  EXPECT_EQ(log_.items, want) << log_.Joined();
  EXPECT_EQ(AudioEngineInspector::Channel(*engine_), 0u);
  EXPECT_EQ(engine_->GetSongPos(), 0);
  EXPECT_EQ(engine_->GetSongLen(), 0);
}

TEST_F(StreamOpeningTest, PlayFromTheFailedOpensFinishHandlerIsRefused) {
  const QString missing = Path("gone.wav");
  const QString other = Tone("other.wav", 5);
  log_.onItem = [&](const std::string& item) {
    if (item == "finish 1006") engine_->Play(other);
  };
  engine_->Play(missing);
  ASSERT_TRUE(WaitOpenDone());
  log_.onItem = nullptr;

  EXPECT_TRUE(EventsMatch(log_.items, {"event 1005", "finish 1006", "fail 1004 -3",
                                       "fail 1006 *"}))
      << log_.Joined();
  EXPECT_EQ(engine_->CurSong(), missing);
  EXPECT_EQ(engine_->EngineState(), esOpenFailed);
  // The open is over: the next Play goes through.
  EXPECT_TRUE(PlayAndWait(other, esPlaying));
}

TEST_F(StreamOpeningTest, StopDuringTheUrlAttemptEndsTheOpenWithoutAStream) {
  LocalServer server;
  server.Serve("/slow.wav", WavBytes(10, 8000, 1, 440));
  // The answer waits until the stop has been made; then the attempt finds its stream.
  server.Hold(true);
  engine_->Play(server.Url("/slow.wav"));
  ASSERT_TRUE(WaitForState(esOpeningURL));
  ASSERT_TRUE(WaitFor([&] { return server.Hits("/slow.wav") > 0; }, 5000));

  engine_->Stop();
  server.Hold(false);
  EXPECT_EQ(engine_->EngineState(), esStopped);
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1005", "event 1001"}));

  ASSERT_TRUE(WaitOpenDone());
  Settle(200);
  EXPECT_EQ(engine_->EngineState(), esOpenFailed);
  EXPECT_TRUE(EventsMatch(log_.items, {"event 1005", "event 1001", "finish 1006",
                                       "fail 1006 *"}))
      << log_.Joined();
  EXPECT_EQ(AudioEngineInspector::Channel(*engine_), 0u);
  EXPECT_EQ(engine_->GetSongLen(), 0);
}

TEST_F(StreamOpeningTest, AnEngineDestroyedDuringAnOpenHearsNothingMoreOfIt) {
  LocalServer server;
  server.Serve("/slow.wav", WavBytes(5, 8000, 1, 440));
  server.Hold(true);
  engine_->Play(server.Url("/slow.wav"));
  ASSERT_TRUE(WaitForState(esOpeningURL));
  delete engine_;
  engine_ = nullptr;
  EXPECT_EQ(PlayerEngine, nullptr);
  server.Hold(false);
  // The open runs out on its own; it must find no engine and leave no lock behind.
  ASSERT_TRUE(WaitFor([] {
    if (!StreamLock.try_lock()) return false;
    StreamLock.unlock();
    return true;
  }, 8000));
  Settle(300);

  CreateEngine(Path("plugins") + "/");
  EXPECT_TRUE(PlayAndWait(Tone("after.wav", 3), esPlaying));
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1002"}));
}

TEST_F(StreamOpeningTest, AServerThatDoesNotAnswerFailsWithinTheNetworkTimeOut) {
  LocalServer server;
  server.Serve("/dead.wav", WavBytes(1, 8000, 1, 440), 8000);
  engine_->Play(server.Url("/dead.wav"));
  // Two seconds of time-out, with room for a loaded machine.
  ASSERT_TRUE(WaitOpenDone(7000));
  EXPECT_EQ(engine_->EngineState(), esOpenFailed);
  EXPECT_TRUE(EventsMatch(log_.items, {"event 1005", "finish 1006", "fail 1006 *"}))
      << log_.Joined();
}

TEST_F(StreamOpeningTest, AShortFilePlaysToItsEndOnce) {
  const QString tone = Tone("short.wav", 0.4);
  ASSERT_TRUE(PlayAndWait(tone, esPlaying));
  ASSERT_TRUE(WaitForState(esFinished));
  Settle(600);
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1002", "finish 1004"}));
  EXPECT_EQ(engine_->EngineState(), esFinished);
  // The stream stays until the next Play.
  EXPECT_NE(AudioEngineInspector::Channel(*engine_), 0u);
  EXPECT_NEAR(engine_->GetSongLen(), 400, 1);
}

TEST_F(StreamOpeningTest, AnEndNotificationArrivingAfterANewPlayIsDropped) {
  const QString first = Tone("first.wav", 0.3);
  const QString second = Tone("second.wav", 20);
  ASSERT_TRUE(PlayAndWait(first, esPlaying));
  const uint32_t firstChannel = AudioEngineInspector::Channel(*engine_);

  // Hold the user-interface thread while the first song ends, so its end notification
  // waits in the queue behind the new Play.
  for (int i = 0; i < 300 && BASS_ChannelIsActive(firstChannel) != BASS_ACTIVE_STOPPED; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(BASS_ChannelIsActive(firstChannel), DWORD(BASS_ACTIVE_STOPPED));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  engine_->Play(second);

  ASSERT_TRUE(WaitOpenDone());
  Settle(300);
  EXPECT_EQ(engine_->EngineState(), esPlaying);
  EXPECT_EQ(log_.Count("finish 1004"), 0u) << log_.Joined();
  EXPECT_EQ(engine_->CurSong(), second);
}

TEST_F(StreamOpeningTest, NamesOutsideAnyWindowsCodePageOpenAsFiles) {
  const QString tone = Tone(QString::fromUtf8("歌曲 ✓ Ωmega ünï 🎵.wav"), 5);
  ASSERT_TRUE(PlayAndWait(tone, esPlaying));
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1002"}));
  EXPECT_EQ(engine_->CurSong(), tone);
}

TEST_F(StreamOpeningTest, UrlStreamsOpenAfterTheSwitchAndReportDownloads) {
  LocalServer server;
  // At this rate the decoder reads past what the open took in at once, so downloads follow.
  server.Serve("/song.wav", WavBytes(10, 44100, 2, 440));
  std::atomic<uint64_t> downloaded{0};
  engine_->OnAudioStreamDown() = [&](const void*, uint32_t len, uint32_t user) {
    EXPECT_EQ(user, 0u);
    downloaded += len;
    throw std::runtime_error("dropped by the engine");
  };
  // While the URL attempt runs, the open is still running and the old stream gives nothing.
  bool checked = false;
  log_.onItem = [&](const std::string& item) {
    if (item != "event 1005") return;
    checked = true;
    EXPECT_EQ(engine_->EngineState(), esOpeningURL);
    EXPECT_TRUE(AudioEngineInspector::Opening(*engine_));
    EXPECT_EQ(engine_->GetSongLen(), 0);
  };
  ASSERT_TRUE(PlayAndWait(server.Url("/song.wav"), esPlaying));
  log_.onItem = nullptr;
  EXPECT_TRUE(checked);
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1005", "event 1002"}));
  EXPECT_NEAR(engine_->GetSongLen(), 10000, 1);
  EXPECT_TRUE(WaitFor([&] { return downloaded > 0; }, 5000));
  // The handler is read on the download thread: unbound only once the stream is freed.
  ASSERT_TRUE(PlayAndWait(Tone("after.wav", 1), esPlaying));
  engine_->OnAudioStreamDown() = nullptr;
}

TEST_F(StreamOpeningTest, VolumeSeekAndPositions) {
  const QString tone = Tone("tone.wav", 20);
  engine_->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(engine_->Volume(), 0.25f);
  engine_->Play(tone);
  // During the open the freed previous stream gives no position or length.
  EXPECT_EQ(engine_->GetSongPos(), 0);
  EXPECT_EQ(engine_->GetSongLen(), 0);
  ASSERT_TRUE(WaitOpenDone());
  ASSERT_EQ(engine_->EngineState(), esPlaying);
  const uint32_t chan = AudioEngineInspector::Channel(*engine_);
  float vol = -1;
  ASSERT_TRUE(BASS_ChannelGetAttribute(chan, BASS_ATTRIB_VOL, &vol));
  EXPECT_FLOAT_EQ(vol, 0.25f);

  engine_->SetVolume(0.5f);
  ASSERT_TRUE(BASS_ChannelGetAttribute(chan, BASS_ATTRIB_VOL, &vol));
  EXPECT_FLOAT_EQ(vol, 0.5f);

  EXPECT_FLOAT_EQ(engine_->GetSongLen(), 20000);
  engine_->SetSongPos(12000);
  const float pos = engine_->GetSongPos();
  EXPECT_GE(pos, 12000);
  EXPECT_LT(pos, 13500);
  EXPECT_TRUE(log_.items == std::vector<std::string>{"event 1002"}) << log_.Joined();

  engine_->SetSysVolume(0.75f);
  EXPECT_FLOAT_EQ(engine_->SysVolume(), 0.75f);
  EXPECT_FLOAT_EQ(BASS_GetVolume(), 0.75f);
}

TEST_F(StreamOpeningTest, BitRateIsRoundedUpFromTheFileLength) {
  struct Case {
    double seconds;
    int rate, channels;
    int32_t kbps;  // file bytes / (125 x seconds) + 0.5, to the nearest, ties to even
  };
  const Case cases[] = {{30, 8000, 1, 129}, {2, 44100, 2, 1412}, {4, 16000, 1, 257},
                        // exactly 128.0 + 0.5: the tie goes to the even 128
                        {0.5, 7956, 1, 128}};
  int n = 0;
  for (const Case& c : cases) {
    const QString tone = Tone(QString("rate%1.wav").arg(n++), c.seconds, c.rate, c.channels);
    ASSERT_TRUE(PlayAndWait(tone, esPlaying));
    EXPECT_EQ(engine_->Bitrate(), c.kbps) << c.rate << " Hz, " << c.channels << " channels";
  }
}

TEST_F(StreamOpeningTest, AnEmptyStreamPlaysWithoutABitRateAndEnds) {
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 30), esPlaying));
  ASSERT_EQ(engine_->Bitrate(), 129);
  log_.Clear();
  ASSERT_TRUE(PlayAndWait(Tone("empty.wav", 0), esPlaying));
  EXPECT_EQ(engine_->Bitrate(), 129);
  EXPECT_EQ(engine_->GetSongLen(), 0);
  EXPECT_TRUE(WaitForState(esFinished, 3000));
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1002", "finish 1004"}));
}

}  // namespace
