/*
 * Builds the audio inputs the tests need and reads back what the disk output wrote. ToneSamples
 * computes an interleaved 16-bit cosine, and WriteToneWav wraps those same samples in a 44-byte
 * PCM WAV header, so a test can compare played output with ToneSamples directly. Encode runs the
 * ffmpeg command in a child process to turn such a WAV into other formats. ReadPcm, Rms and
 * FirstLoud treat the disk driver's file as raw interleaved stereo 16-bit samples indexed by
 * frame. TempDir gives each test its own folder and deletes it, with everything inside, when it
 * goes.
 */
#include "Fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

TempDir::TempDir() {
  // mkdtemp rewrites the trailing XXXXXX in place, which is why a mutable string's buffer is
  // passed; without the folder no fixture can work, so failure aborts the process.
  std::string tmpl = (std::filesystem::temp_directory_path() / "zbass-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<int16_t> ToneSamples(double hz, double seconds, int rate, int channels,
                                 double amplitude) {
  // Frames are rounded, not truncated: 0.3 s at 44100 Hz gives 13230 frames, or 26460 samples in
  // stereo.
  size_t frames = size_t(std::llround(seconds * rate));
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    // A cosine, so frame 0 is at the peak: amplitude 0.5 gives lround(16383.5) = 16384 in every
    // channel.
    double v = amplitude * std::cos(2.0 * M_PI * hz * double(i) / rate);
    for (int c = 0; c < channels; ++c) s[i * channels + c] = int16_t(std::lround(v * 32767.0));
  }
  return s;
}

static void put32(std::ostream& o, uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); }
static void put16(std::ostream& o, uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); }

void WriteToneWav(const std::string& path, double hz, double seconds, int rate, int channels,
                  double amplitude) {
  auto s = ToneSamples(hz, seconds, rate, channels, amplitude);
  std::ofstream o(path, std::ios::binary);
  uint32_t data = uint32_t(s.size() * 2);
  o.write("RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the sample data.
  put32(o, 36 + data);
  o.write("WAVEfmt ", 8);
  put32(o, 16);
  put16(o, 1);
  put16(o, uint16_t(channels));
  put32(o, uint32_t(rate));
  // Byte rate and block align for 16-bit samples: 44100 Hz stereo gives 176400 and 4.
  put32(o, uint32_t(rate * channels * 2));
  put16(o, uint16_t(channels * 2));
  put16(o, 16);
  o.write("data", 4);
  put32(o, data);
  o.write(reinterpret_cast<const char*>(s.data()), std::streamsize(data));
}

bool Encode(const std::string& in, const std::string& out, const std::vector<std::string>& args) {
  // The encoder arguments go after the input and before the output file; -y overwrites an existing
  // output and -nostdin keeps ffmpeg off the test's input.
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
                                   "-y", "-i", in};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(out);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    execvp("ffmpeg", a.data());
    // If ffmpeg cannot be run, the child exits with 127, so Encode returns false rather than
    // carrying on as a second test process.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // True only for a normal exit with status 0; a signal or a failed exec gives false.
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream o(path, std::ios::binary);
  o << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream i(path, std::ios::binary);
  std::stringstream ss;
  ss << i.rdbuf();
  return ss.str();
}

std::vector<int16_t> ReadPcm(const std::string& path) {
  std::string b = ReadBytes(path);
  // An odd trailing byte is dropped.
  std::vector<int16_t> s(b.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

double Rms(const std::vector<int16_t>& pcm, size_t fromFrame, size_t toFrame, int channel) {
  double sum = 0;
  size_t n = 0;
  // Frame f of stereo data is pcm[2f] (left) and pcm[2f+1] (right); the loop stops at toFrame or
  // at the end of the data, and n counts the frames summed, so an empty range returns 0.
  for (size_t f = fromFrame; f < toFrame && f * 2 + 1 < pcm.size(); ++f, ++n) {
    double v = pcm[f * 2 + channel] / 32768.0;
    sum += v * v;
  }
  return n ? std::sqrt(sum / n) : 0.0;
}

size_t FirstLoud(const std::vector<int16_t>& pcm, int threshold) {
  for (size_t f = 0; f * 2 < pcm.size(); ++f)
    if (std::abs(int(pcm[f * 2])) > threshold) return f;
  return std::string::npos;
}

}  // namespace fixtures
