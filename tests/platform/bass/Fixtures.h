// Audio fixtures made by the tests: tone WAV files, files encoded from them with the
// ffmpeg command, a private temporary folder, and reading the disk driver's output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A fresh folder under the system's temp folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A 16-bit WAV of a sine (amplitude 0..1 of full scale; 0 gives silence).
void WriteToneWav(const std::string& path, double hz, double seconds, int rate = 44100,
                  int channels = 2, double amplitude = 0.5);
// Samples of the tone exactly as WriteToneWav stores them (interleaved).
std::vector<int16_t> ToneSamples(double hz, double seconds, int rate, int channels,
                                 double amplitude);
// Runs ffmpeg on in, writing out with the given encoder arguments; true on success.
bool Encode(const std::string& in, const std::string& out, const std::vector<std::string>& args);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// The disk driver's raw 16-bit stereo output.
std::vector<int16_t> ReadPcm(const std::string& path);
// RMS of samples [from, to) of one channel of interleaved stereo.
double Rms(const std::vector<int16_t>& pcm, size_t fromFrame, size_t toFrame, int channel = 0);
// Index of the first frame whose |left| exceeds threshold, or npos.
size_t FirstLoud(const std::vector<int16_t>& pcm, int threshold);

}  // namespace fixtures
