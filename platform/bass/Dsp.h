// Signal processing of the audio library: the peaking biquad behind one band of the
// parametric equaliser effect, and the windowed FFT behind the spectrum data.
// Internal to the audio library.
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zbass {

// One peaking band (centre Hz, bandwidth in semitones, gain dB) on up to two channels.
// A band of 0 dB, or one centred at or above half the rate, passes the samples through
// untouched.
class PeakingBand {
 public:
  void set(float centre, float semitones, float gainDb, int rate);
  void reset();
  // frames interleaved frames of chans (1 or 2) samples, in place.
  void process(float* data, size_t frames, int chans);
  bool flat() const { return flat_; }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_[2] = {0, 0}, z2_[2] = {0, 0};
  bool flat_ = true;
};

// Magnitudes of an n-point FFT (n a power of two) of samples in -1..1 under a Hann window,
// n/2 values. Scale: a full-scale sine at the centre of bin k gives about 1.0 at k.
void HannFftMagnitudes(const float* samples, size_t n, float* out);

// x * scale rounded half away from zero (as lround) and clamped to 16 bits, without a libm
// call per sample; NaN gives -32768.
inline int16_t ToS16(float x, float scale = 32768.0f) {
  const float v = x * scale;
  if (!(v > -32768.0f)) return -32768;
  if (!(v < 32767.0f)) return 32767;
  const double d = v;  // exact, and so is adding a half
  return int16_t(d >= 0 ? int(d + 0.5) : -int(0.5 - d));
}

}  // namespace zbass
