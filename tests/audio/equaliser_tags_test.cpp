// The ten equaliser bands on every stream, gains across opens, the level, and tags.
#include <QFile>
#include <QProcess>

#include "engine_harness.h"
#include "platform/bass/bass.h"

namespace {

using EqualiserTagsTest = EngineTest;

// Centre frequencies in hertz expected for bands 0 to 9 in order; ExpectBands compares each
// exactly.
const float kCentres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};

// Reads back the ten effects on the engine's current stream and checks each centre, a bandwidth of
// 5 and the gain at the same index of the preset.
void ExpectBands(const TAudioEngine& engine, const TEqPreset& gains) {
  const auto fx = AudioEngineInspector::EqParam(engine);
  for (int i = 0; i < 10; ++i) {
    BASS_DX8_PARAMEQ p{};
    ASSERT_TRUE(BASS_FXGetParameters(fx[i], &p)) << "band " << i;
    EXPECT_FLOAT_EQ(p.fCenter, kCentres[i]);
    EXPECT_FLOAT_EQ(p.fBandwidth, 5.0f);
    EXPECT_FLOAT_EQ(p.fGain, float(gains[i])) << "band " << i;
  }
}

TEST_F(EqualiserTagsTest, EveryOpenedStreamGetsTenBands) {
  LocalServer server;
  // Rates where every centre stays within what the effect accepts.
  server.Serve("/tone.wav", WavBytes(3, 44100, 1, 440));
  const QString names[] = {Tone("a.wav", 3, 48000, 2), Tone("b.wav", 3, 44100, 2),
                           server.Url("/tone.wav")};
  // Starts at zero, so on the first stream the handles are only checked to be non-zero.
  std::array<uint32_t, 10> previous{};
  for (const QString& name : names) {
    ASSERT_TRUE(PlayAndWait(name, esPlaying)) << name.toStdString();
    const auto fx = AudioEngineInspector::EqParam(*engine_);
    for (int i = 0; i < 10; ++i) {
      EXPECT_NE(fx[i], 0u);
      // The new stream must have its own effect handles, not those of the previous stream.
      EXPECT_NE(fx[i], previous[i]);
    }
    previous = fx;
    ExpectBands(*engine_, TEqPreset{});
  }
}

TEST_F(EqualiserTagsTest, GainsSetBeforeOrDuringAnOpenReachTheNewStream) {
  const TEqPreset before{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Set with no stream open: the engine keeps the preset and applies it to the next stream it
  // creates.
  engine_->UpdateEq(before);
  EXPECT_EQ(AudioEngineInspector::CurPreset(*engine_), before);
  ASSERT_TRUE(PlayAndWait(Tone("a.wav", 3, 44100, 2), esPlaying));
  ExpectBands(*engine_, before);

  const TEqPreset during{-12, -6, 0, 3, 6, 9, 12, -3, -9, 15};
  // Play returns while the open still runs, so this update lands mid-open, and the new stream must
  // end up with these gains.
  engine_->Play(Tone("b.wav", 3, 44100, 2));
  engine_->UpdateEq(during);
  ASSERT_TRUE(WaitOpenDone());
  ASSERT_EQ(engine_->EngineState(), esPlaying);
  ExpectBands(*engine_, during);

  engine_->ResetEqualizer();
  EXPECT_EQ(AudioEngineInspector::CurPreset(*engine_), TEqPreset{});
  ExpectBands(*engine_, TEqPreset{});
}

TEST_F(EqualiserTagsTest, LevelOfAPlayingTone) {
  engine_->SetVolume(1);
  ASSERT_TRUE(PlayAndWait(Tone("tone.wav", 10, 44100, 2), esPlaying));
  int32_t r = -1, l = -1;
  // Polls for up to 3000 ms, until both sides read above zero; neither may exceed 32768.
  ASSERT_TRUE(WaitFor([&] {
    engine_->GetVULevel(r, l);
    return r > 0 && l > 0;
  }, 3000));
  EXPECT_LE(r, 32768);
  EXPECT_LE(l, 32768);
}

TEST_F(EqualiserTagsTest, SongLengthReadsTagsWhileASongPlays) {
  const QString wav = Tone("long.wav", 180);
  const QString tagged = Encode(wav, QString::fromUtf8("歌曲 ✓ Ωmega.ogg"),
                                {"-c:a", "libvorbis", "-metadata", "title=月亮代表我的心",
                                 "-metadata", "artist=邓丽君", "-metadata", "album=Ωmega ✓"});
  ASSERT_FALSE(tagged.isEmpty());

  ASSERT_TRUE(PlayAndWait(Tone("playing.wav", 20), esPlaying));
  const uint32_t chan = AudioEngineInspector::Channel(*engine_);
  // Cleared so the later checks see only events caused by the three GetSongLength calls.
  log_.Clear();

  const TTags tags = engine_->GetSongLength(tagged);
  EXPECT_EQ(tags.Title, QString::fromUtf8("月亮代表我的心"));
  EXPECT_EQ(tags.Artist, QString::fromUtf8("邓丽君"));
  EXPECT_EQ(tags.Album, QString::fromUtf8("Ωmega ✓"));
  // Longtime is in days; multiplying by 86400 gives seconds.
  EXPECT_NEAR(tags.Longtime * 86400, 180, 0.05);

  // Without tags: empty texts, and the length in single precision.
  const TTags plain = engine_->GetSongLength(wav);
  EXPECT_TRUE(plain.Title.isEmpty() && plain.Artist.isEmpty() && plain.Album.isEmpty());
  // 180 s is 180/86400 ≈ 0.0020833 days; the expected value goes through float and back, so it is
  // compared exactly with that rounded form.
  EXPECT_EQ(plain.Longtime, double(float(180.0 / 86400)));

  const TTags none = engine_->GetSongLength(Path("missing.mp3"));
  EXPECT_TRUE(none.Title.isEmpty() && none.Artist.isEmpty() && none.Album.isEmpty());
  EXPECT_EQ(none.Longtime, 0);

  EXPECT_EQ(AudioEngineInspector::Channel(*engine_), chan);
  EXPECT_EQ(engine_->EngineState(), esPlaying);
  EXPECT_TRUE(log_.items.empty()) << log_.Joined();
  // Waits 200 ms so any event queued by the reads could still arrive before this second check.
  Settle(200);
  EXPECT_TRUE(log_.items.empty()) << log_.Joined();
  EXPECT_EQ(BASS_ChannelIsActive(chan), DWORD(BASS_ACTIVE_PLAYING));
}

// The length read for a song is the one a probed stream gives, in single precision.
TEST_F(EqualiserTagsTest, SongLengthIsTheProbedLength) {
  struct Kind {
    const char* name;
    double seconds;
    int rate, channels;
    QStringList args;  // ffmpeg's, from the WAV; none keeps the WAV
  };
  const Kind kinds[] = {
      {"short.wav", 0.05, 44100, 1, {}},
      {"half.wav", 2.5, 8000, 1, {}},
      {"stereo.wav", 7.3, 48000, 2, {}},
      {"pcm.aiff", 4.5, 22050, 2, {"-c:a", "pcm_s16be"}},
      {"vorbis.ogg", 3.5, 44100, 2, {"-c:a", "libvorbis"}},
      {"cbr.mp3", 7.3, 44100, 2, {"-c:a", "libmp3lame", "-b:a", "128k"}},
      {"noinfo.mp3", 2.5, 22050, 1, {"-c:a", "libmp3lame", "-write_xing", "0"}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const QString name = QString::fromLatin1(k.name);
    // Each kind starts as a WAV tone; kinds with ffmpeg arguments are encoded from src.wav into
    // the named format.
    QString file = Tone(k.args.isEmpty() ? name : QStringLiteral("src.wav"), k.seconds, k.rate,
                        k.channels);
    if (!k.args.isEmpty()) file = Encode(file, name, k.args);
    ASSERT_FALSE(file.isEmpty());
    const HSTREAM probed = BASS_StreamCreateFile(0, file.utf16(), 0, 0, BASS_UNICODE);
    ASSERT_NE(probed, 0u);
    const double seconds =
        BASS_ChannelBytes2Seconds(probed, BASS_ChannelGetLength(probed, BASS_POS_BYTE));
    BASS_StreamFree(probed);
    // Bytes to seconds, then to days, then rounded through float: the engine must match the
    // library's own probe exactly.
    EXPECT_EQ(engine_->GetSongLength(file).Longtime, double(float(seconds / 86400)));
  }
}

// A FLAC written to a pipe: the encoder cannot go back to store its length.
TEST_F(EqualiserTagsTest, AFileOfUnknownLengthCountsAsZero) {
#ifndef ZOLTA_PLUGIN
  GTEST_SKIP() << "the project's plug-in is not built";
#else
  const QString plugin = QStringLiteral(ZOLTA_PLUGIN);
  // The plug-in is copied into the plugins folder and the engine recreated with it, so FLAC files
  // can be decoded.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZOLTA_BUILD_DIR "/") + plugin, Path("plugins/") + plugin));
  CreateEngine(Path("plugins") + "/");
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", Tone("tone.wav", 3),
                          "-metadata", "title=Streamed", "-f", "flac", "pipe:1"});
  // ffmpeg's output is read whole once it exits and saved as an ordinary file.
  ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
  const QString flac = Path("streamed.flac");
  QFile f(flac);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ffmpeg.readAllStandardOutput());
  f.close();

  const TTags tags = engine_->GetSongLength(flac);
  EXPECT_EQ(tags.Title, QStringLiteral("Streamed"));
  // The unknown length reads as 0 for the tags, the playing length and the bit rate, while the
  // title still comes through.
  EXPECT_EQ(tags.Longtime, 0);
  ASSERT_TRUE(PlayAndWait(flac, esPlaying));
  EXPECT_EQ(engine_->GetSongLen(), 0);
  EXPECT_EQ(engine_->Bitrate(), 0);
#endif
}

// Lengths past 2^32 bytes of 16-bit output (6.2 hours at 48 kHz stereo) keep all their bits.
TEST_F(EqualiserTagsTest, LengthsBeyondFourGigabytesOfSamples) {
  const QString src = Tone("second.wav", 1, 48000, 2);
  const QString mp3 = Encode(src, "long.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"});
  ASSERT_FALSE(mp3.isEmpty());
  // The frame count of the encoder's Info header decides the length: 975000 frames of
  // 1152 samples are 23400 s.
  QFile f(mp3);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const int info = bytes.indexOf("Info");
  ASSERT_GT(info, 0);
  ASSERT_TRUE(bytes[info + 7] & 1);  // the frame count is present
  // 23400 s × 48000 Hz × 2 channels × 2 bytes is 4,492,800,000 bytes, past 2^32 = 4,294,967,296.
  const uint32_t frames = 975000;
  // Writes the count big-endian into the four bytes after the flags; 975000 is 0x000EE098.
  for (int i = 0; i < 4; ++i) bytes[info + 8 + i] = char((frames >> (24 - 8 * i)) & 0xFF);
  f.seek(0);
  f.write(bytes);
  f.close();

  const TTags tags = engine_->GetSongLength(mp3);
  EXPECT_NEAR(tags.Longtime * 86400, 23400, 1);

  ASSERT_TRUE(PlayAndWait(mp3, esPlaying));
  // GetSongLen is in milliseconds: 23400 s is 23,400,000 ms, allowed within 1000.
  EXPECT_NEAR(engine_->GetSongLen(), 23400000, 1000);
}

}  // namespace
