// The engine as created: its state, its open-dialog filters and the plug-ins it loads.
#include <QDir>
#include <QFile>

#include "engine_harness.h"
#include "platform/bass/bass.h"

namespace {

// The engine's base filter, a label followed by its patterns; plug-in patterns are appended after
// it.
const QString kBase = QString::fromUtf8(
    "所有音乐|*.mp1;*.mp2;*.mp3;*.wav;*.ogg;*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm;*.aif");

using EngineSetupTest = EngineTest;

TEST_F(EngineSetupTest, ANewEngineIsStoppedWithTheBaseFilter) {
  EXPECT_EQ(engine_->EngineState(), esStopped);
  // With the empty plug-in folder from SetUp, the filter is exactly the base one.
  EXPECT_EQ(engine_->Exts(), kBase);
  EXPECT_TRUE(engine_->CurSong().isEmpty());
  EXPECT_EQ(engine_->Bitrate(), 0);
  // A new engine starts at volume 0.
  EXPECT_EQ(engine_->Volume(), 0);
  EXPECT_EQ(AudioEngineInspector::Channel(*engine_), 0u);
  EXPECT_TRUE(log_.items.empty());
}

TEST_F(EngineSetupTest, DialogFilterIsFixed) {
  EXPECT_EQ(engine_->GetDialogFilter(),
            QStringLiteral("mp1/mp2/mp3/wav/ogg/mod/s3m/it/umx/mo3/mtm/xm|*.mp1;*.mp2;*.mp3;"
                           "*.wav;*.ogg;*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm|Streams "
                           "(mp1/mp2/mp3/wav/ogg)|*.mp1;*.mp2;*.mp3;*.wav;*.ogg|Trackers "
                           "(mod/s3m/it/umx/mo3/mtm/xm)|*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm"));
}

TEST_F(EngineSetupTest, ADeviceThatCannotBeSetUpLeavesNoFilterAndEveryOpenFails) {
  DestroyEngine();
  // The driver setting is saved, pointed at a driver that does not exist so device setup fails,
  // then restored so later engines get the dummy driver set in main.
  const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  CreateEngine(Path("plugins") + "/");
  qputenv("SDL_AUDIODRIVER", driver);
  EXPECT_EQ(engine_->EngineState(), esStopped);
  EXPECT_TRUE(engine_->Exts().isEmpty());
  // Without a device, no tick arrives even over 200 ms.
  Settle(200);
  EXPECT_TRUE(log_.ticks.empty());
  engine_->Play(Tone("tone.wav", 2));
  ASSERT_TRUE(WaitOpenDone());
  // The open switches to 1005, finishes 1006, then fails with the library's init error code.
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1005", "finish 1006",
                                                  "fail 1006 " + std::to_string(BASS_ERROR_INIT)}));
}

// The filter that the plug-in's own description gives: each format's patterns after ";".
QString FilterOf(uint32_t plugin) {
  QString exts = kBase;
  const BASS_PLUGININFO* info = BASS_PluginGetInfo(plugin);
  // No info gives an empty string, so the compare against Exts fails.
  if (!info) return {};
  for (DWORD i = 0; i < info->formatc; ++i)
    exts += ";" + QString::fromUtf8(info->formats[i].exts);
  return exts;
}

TEST_F(EngineSetupTest, PluginPatternsFollowTheBaseFilterAndItsFormatsPlay) {
#ifndef ZOLTA_PLUGIN
  // Skipped when the build defines no plug-in.
  GTEST_SKIP() << "the project's plug-in is not built";
#else
  const QString plugin = QStringLiteral(ZOLTA_PLUGIN);
  const QString built = QStringLiteral(ZOLTA_BUILD_DIR "/") + plugin;
  // A 3-second 44.1 kHz stereo tone encoded to FLAC with ffmpeg's defaults; the base filter has no
  // FLAC pattern.
  const QString flac = Encode(Tone("tone.wav", 3, 44100, 2), "tone.flac", {});
  ASSERT_FALSE(flac.isEmpty());
  // Without the plug-in the format does not open.
  EXPECT_TRUE(PlayAndWait(flac, esOpenFailed));

  const QString folder = Path("one") + "/";
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(built, folder + plugin));
  CreateEngine(folder);
  const uint32_t plug = AudioEngineInspector::Plug(*engine_);
  ASSERT_NE(plug, 0u);
  const QString expected = FilterOf(plug);
  // Longer than the base plus one ";" means at least one pattern was added.
  ASSERT_GT(expected.size(), kBase.size() + 1);
  EXPECT_EQ(engine_->Exts(), expected);
  EXPECT_EQ(engine_->EngineState(), esStopped);
  EXPECT_TRUE(log_.items.empty());
  EXPECT_TRUE(PlayAndWait(flac, esPlaying));
  EXPECT_EQ(log_.items, (std::vector<std::string>{"event 1002"}));

  // Files that do not match b_*.so, and one that is no library, add nothing.
  const QString mixed = Path("mixed") + "/";
  QDir().mkpath(mixed);
  ASSERT_TRUE(QFile::copy(built, mixed + plugin));
  // A prefixed copy, an upper-case name, a ".off" suffix and a file that is not a library: the
  // filter must still equal the one-plug-in filter, so none adds patterns and the broken file does
  // not stop the real plug-in from loading.
  ASSERT_TRUE(QFile::copy(built, mixed + "x_" + plugin));
  ASSERT_TRUE(QFile::copy(built, mixed + "B_UPPER.SO"));
  ASSERT_TRUE(QFile::copy(built, mixed + plugin + ".off"));
  QFile broken(mixed + "b_broken.so");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a shared object");
  broken.close();
  CreateEngine(mixed);
  EXPECT_EQ(engine_->Exts(), expected);
  EXPECT_TRUE(PlayAndWait(flac, esPlaying));
#endif
}

}  // namespace
