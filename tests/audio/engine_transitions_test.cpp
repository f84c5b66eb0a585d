// Every transition of the engine's state, from several starting states, with the events
// it raises and their order.
#include "engine_harness.h"

namespace {

struct Files {
  QString longTone;
  QString shortTone;
  QString missing;
  QString url;  // a WAV on the local server
};

struct Transition {
  const char* name;
  int32_t from;
  // Runs the transition; the fixture's files and server are at hand.
  std::function<void(TAudioEngine&, const Files&)> act;
  int32_t to;
  std::vector<std::string> events;
};

void PrintTo(const Transition& t, std::ostream* os) { *os << t.name; }

class TransitionTest : public EngineTest, public ::testing::WithParamInterface<Transition> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    files_.longTone = Tone("long.wav", 20);
    files_.shortTone = Tone("short.wav", 0.3);
    files_.missing = Path("no such file.wav");
    server_.Serve("/tone.wav", WavBytes(20, 8000, 1, 440));
    files_.url = server_.Url("/tone.wav");
  }

  // Brings the engine into state, with the events of the way there dropped.
  void Enter(int32_t state) {
    switch (state) {
      case esStopped:
        break;
      case esPlaying:
        ASSERT_TRUE(PlayAndWait(files_.longTone, esPlaying));
        break;
      case esPaused:
        ASSERT_TRUE(PlayAndWait(files_.longTone, esPlaying));
        engine_->Pause();
        break;
      case esFinished:
        ASSERT_TRUE(PlayAndWait(files_.shortTone, esPlaying));
        ASSERT_TRUE(WaitForState(esFinished));
        break;
      case esOpenFailed:
        ASSERT_TRUE(PlayAndWait(files_.missing, esOpenFailed));
        break;
      default:
        FAIL() << "no way into " << state;
    }
    ASSERT_EQ(engine_->EngineState(), state);
    log_.Clear();
  }

  Files files_;
  LocalServer server_;
};

TEST_P(TransitionTest, StateAndEvents) {
  const Transition& t = GetParam();
  Enter(t.from);
  if (HasFatalFailure()) return;
  t.act(*engine_, files_);
  EXPECT_EQ(engine_->EngineState(), t.to);
  EXPECT_TRUE(EventsMatch(log_.items, t.events)) << log_.Joined();
}

// Actions that end with a finished open wait for it.
void PlayDone(TAudioEngine& e, const QString& name) {
  e.Play(name);
  WaitFor([&] { return !AudioEngineInspector::Opening(e); }, 10000);
}

const Transition kTransitions[] = {
    // Play while an open runs: refused, nothing else changes.
    {"BusyFromPlaying", esPlaying,
     [](TAudioEngine& e, const Files& f) {
       e.Play(f.longTone);
       e.Play(f.shortTone);
       EXPECT_EQ(e.CurSong(), f.longTone);
       WaitFor([&] { return !AudioEngineInspector::Opening(e); }, 10000);
       EXPECT_EQ(e.CurSong(), f.longTone);
     },
     esPlaying, {"fail 1004 -3", "event 1002"}},
    {"BusyFromFailed", esOpenFailed,
     [](TAudioEngine& e, const Files& f) {
       e.Play(f.missing);
       e.Play(f.longTone);
       EXPECT_EQ(e.CurSong(), f.missing);
       WaitFor([&] { return !AudioEngineInspector::Opening(e); }, 10000);
     },
     esOpenFailed, {"fail 1004 -3", "event 1005", "finish 1006", "fail 1006 *"}},
    // Play: the state stands while the open runs.
    {"PlayFromStopped", esStopped, [](TAudioEngine& e, const Files& f) { e.Play(f.longTone); },
     esStopped, {}},
    {"PlayFromPaused", esPaused, [](TAudioEngine& e, const Files& f) { e.Play(f.longTone); },
     esPaused, {}},
    {"PlayFromFinished", esFinished,
     [](TAudioEngine& e, const Files& f) { e.Play(f.longTone); }, esFinished, {}},
    // Not a file: the switch to a network stream comes first.
    {"UrlFromPlaying", esPlaying, [](TAudioEngine& e, const Files& f) { PlayDone(e, f.url); },
     esPlaying, {"event 1005", "event 1002"}},
    {"UrlFromFailed", esOpenFailed,
     [](TAudioEngine& e, const Files& f) { PlayDone(e, f.url); }, esPlaying,
     {"event 1005", "event 1002"}},
    // The open ends with a stream; a file raises no 1005.
    {"OpenFromStopped", esStopped,
     [](TAudioEngine& e, const Files& f) { PlayDone(e, f.longTone); }, esPlaying,
     {"event 1002"}},
    {"OpenFromFailed", esOpenFailed,
     [](TAudioEngine& e, const Files& f) { PlayDone(e, f.longTone); }, esPlaying,
     {"event 1002"}},
    // The open ends without a stream.
    {"FailFromPlaying", esPlaying,
     [](TAudioEngine& e, const Files& f) { PlayDone(e, f.missing); }, esOpenFailed,
     {"event 1005", "finish 1006", "fail 1006 *"}},
    {"FailFromFinished", esFinished,
     [](TAudioEngine& e, const Files& f) { PlayDone(e, f.missing); }, esOpenFailed,
     {"event 1005", "finish 1006", "fail 1006 *"}},
    // Pause, UnPause and Stop look at neither state nor library.
    {"PauseFromStopped", esStopped, [](TAudioEngine& e, const Files&) { e.Pause(); }, esPaused,
     {"event 1003"}},
    {"PauseFromPlaying", esPlaying, [](TAudioEngine& e, const Files&) { e.Pause(); }, esPaused,
     {"event 1003"}},
    {"PauseFromFinished", esFinished, [](TAudioEngine& e, const Files&) { e.Pause(); },
     esPaused, {"event 1003"}},
    {"PauseDuringOpen", esStopped,
     [](TAudioEngine& e, const Files& f) {
       e.Play(f.longTone);
       e.Pause();
       WaitFor([&] { return !AudioEngineInspector::Opening(e); }, 10000);
     },
     esPlaying, {"event 1003", "event 1002"}},
    {"UnPauseFromPaused", esPaused, [](TAudioEngine& e, const Files&) { e.UnPause(); },
     esPlaying, {"event 1002"}},
    {"UnPauseFromStopped", esStopped, [](TAudioEngine& e, const Files&) { e.UnPause(); },
     esPlaying, {"event 1002"}},
    {"StopFromPlaying", esPlaying, [](TAudioEngine& e, const Files&) { e.Stop(); }, esStopped,
     {"event 1001"}},
    {"StopFromPaused", esPaused, [](TAudioEngine& e, const Files&) { e.Stop(); }, esStopped,
     {"event 1001"}},
    {"StopFromFailed", esOpenFailed, [](TAudioEngine& e, const Files&) { e.Stop(); },
     esStopped, {"event 1001"}},
    // A stop during the file attempt does not hold the file back.
    {"StopDuringFileOpen", esStopped,
     [](TAudioEngine& e, const Files& f) {
       e.Play(f.longTone);
       e.Stop();
       WaitFor([&] { return !AudioEngineInspector::Opening(e); }, 10000);
     },
     esPlaying, {"event 1001", "event 1002"}},
    // The current channel reaches its end.
    {"ChannelEnds", esStopped,
     [](TAudioEngine& e, const Files& f) {
       PlayDone(e, f.shortTone);
       WaitFor([&] { return e.EngineState() == esFinished; }, 8000);
     },
     esFinished, {"event 1002", "finish 1004"}},
};

INSTANTIATE_TEST_SUITE_P(Table, TransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const ::testing::TestParamInfo<Transition>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
