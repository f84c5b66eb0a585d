// Audio library figures: decoding a long MP3 against FFmpeg's own command, CPU time of
// playing one minute on the dummy output, and creating a stream to read tags.
// Run by hand: ./bench_audio [--benchmark_filter=...]; ZOLTA_BENCH_PLAY_SECONDS shortens
// the playing figure (default 60).
#include "platform/bass/bass.h"
#include "platform/tags/tags.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The temporary folder made in main; every generated media file is put here, and it is removed
// when the run ends.
std::string g_dir;

// User plus system CPU seconds, either of this process or of the children it has waited for.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Monotonic seconds, read only as differences.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs argv as a child found through PATH and waits; returns its exit status, 127 when exec fails,
// -1 when it ended by a signal.
int Run(std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    execvp(a[0], a.data());
    // _exit skips the atexit handlers and the stdio buffers copied from the parent.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A stereo 44.1 kHz MP3 of the given minutes: a chord that moves, so the encoder works.
std::string LongMp3(int minutes) {
  std::string mp3 = g_dir + "/long" + std::to_string(minutes) + ".mp3";
  // An existing file is reused, so each length is encoded once per run.
  if (std::filesystem::exists(mp3)) return mp3;
  std::string expr = "sin(2*PI*(220+110*sin(t/7))*t)*0.3+sin(2*PI*660*t)*0.2|sin(2*PI*330*t)*0.4";
  Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "aevalsrc=" + expr + ":s=44100:d=" + std::to_string(minutes * 60), "-c:a", "libmp3lame",
       "-b:a", "192k", mp3});
  return mp3;
}

void DecodeVersusFfmpeg(benchmark::State& state) {
  std::string mp3 = LongMp3(10);
  // Device 0 has no sound output; decode streams need none.
  BASS_Init(0, 44100, 0, nullptr, nullptr);
  std::vector<char> buf(1 << 16);
  double lib = 0, ff = 0;
  QWORD bytes = 0;
  for (auto _ : state) {
    double c0 = CpuSeconds(RUSAGE_SELF), t0 = Now();
    HSTREAM h = BASS_StreamCreateFile(0, mp3.c_str(), 0, 0, BASS_STREAM_DECODE);
    if (!h) {
      state.SkipWithError("stream failed");
      break;
    }
    bytes = 0;
    // Reads the decoded samples in 64 KiB pieces until the call returns -1, at the end or on an
    // error.
    for (DWORD n; (n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()))) != DWORD(-1);)
      bytes += n;
    BASS_StreamFree(h);
    double wall = Now() - t0;
    lib = CpuSeconds(RUSAGE_SELF) - c0;
    // RUSAGE_CHILDREN counts children only once waited for, so Run's waitpid makes ffmpeg's time
    // show here.
    double k0 = CpuSeconds(RUSAGE_CHILDREN), w0 = Now();
    Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", mp3, "-f", "s16le", "-y", "/dev/null"});
    ff = CpuSeconds(RUSAGE_CHILDREN) - k0;
    state.SetIterationTime(wall);
    state.counters["ffmpeg_wall_s"] = Now() - w0;
  }
  // These hold the last iteration only.
  state.counters["library_cpu_s"] = lib;
  state.counters["ffmpeg_cpu_s"] = ff;
  state.counters["ratio"] = ff > 0 ? lib / ff : 0;
  // 16-bit stereo at 44.1 kHz is 176 400 bytes a second: 105 840 000 bytes give 600 s.
  state.counters["decoded_s"] = double(bytes) / (44100.0 * 4);
  BASS_Free();
}
BENCHMARK(DecodeVersusFfmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void PlayOneMinuteCpu(benchmark::State& state) {
  const char* env = std::getenv("ZOLTA_BENCH_PLAY_SECONDS");
  double seconds = env ? std::atof(env) : 60.0;
  std::string mp3 = LongMp3(2);
  // Selects SDL's dummy audio driver, so no sound hardware is needed.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (auto _ : state) {
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
      state.SkipWithError("no output");
      break;
    }
    HSTREAM h = BASS_StreamCreateFile(0, mp3.c_str(), 0, 0, 0);
    // Ten equaliser bands as the engine adds them, centred on 80·1.8^i Hz (80, 144, 259, … about
    // 15 872) with 3 dB gain instead of the engine's 0 dB.
    for (int i = 0; i < 10; ++i) {
      HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 1);
      BASS_DX8_PARAMEQ p{float(80 * std::pow(1.8, i)), 5.0f, 3.0f};
      BASS_FXSetParameters(fx, &p);
    }
    double c0 = CpuSeconds(RUSAGE_SELF), t0 = Now();
    BASS_ChannelPlay(h, 0);
    float fft[512];
    uint32_t wave[512];
    // The engine's 50 ms tick.
    while (Now() - t0 < seconds) {
      // The same three reads as the engine's tick, repeated every 50 ms.
      BASS_ChannelGetData(h, fft, BASS_DATA_FFT1024);
      BASS_ChannelGetData(h, wave, 2048);
      BASS_ChannelGetPosition(h, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    double cpu = CpuSeconds(RUSAGE_SELF) - c0;
    state.SetIterationTime(Now() - t0);
    state.counters["cpu_s"] = cpu;
    // Divided by the asked seconds, not the measured time, which the last sleep may overrun.
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    BASS_Free();
  }
}
BENCHMARK(PlayOneMinuteCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void CreateAndFreeForTags(benchmark::State& state) {
  // range(0) picks the container and range(1) whether the length comes from the header.
  static const char* kNames[] = {"tags.mp3", "tags.ogg", "tags.wav"};
  const std::string file = g_dir + "/" + kNames[state.range(0)];
  if (!std::filesystem::exists(file))
    Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "sine=f=440:d=200", "-metadata", "title=Tone", "-metadata", "artist=Bench", file});
  std::u16string name;
  // Widening each byte is right only because the folder and the names are ASCII.
  for (char c : file) name += char16_t(static_cast<unsigned char>(c));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  BASS_Init(-1, 44100, 0, nullptr, nullptr);
  const DWORD flags = BASS_UNICODE | (state.range(1) ? BASS_STREAM_HEADERLENGTH : 0);
  for (auto _ : state) {
    HSTREAM h = BASS_StreamCreateFile(0, name.c_str(), 0, 0, flags);
    benchmark::DoNotOptimize(BASS_ChannelGetLength(h, 0));
    benchmark::DoNotOptimize(TAGS_Read(h, "%TITL"));
    benchmark::DoNotOptimize(TAGS_Read(h, "%ARTI"));
    benchmark::DoNotOptimize(TAGS_Read(h, "%ALBM"));
    BASS_StreamFree(h);
  }
  state.SetLabel(std::string(kNames[state.range(0)]) + (state.range(1) ? " header" : " probed"));
  BASS_Free();
}
// Three files times two ways of finding the length: six cases.
BENCHMARK(CreateAndFreeForTags)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp fills the XXXXXX in place; on failure no benchmark runs and the exit code is 1.
  char tmpl[] = "/tmp/zbass-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_dir);
  return 0;
}
