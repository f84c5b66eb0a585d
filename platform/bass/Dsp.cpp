/*
 * Implements the two signal-processing pieces: a peaking biquad band and a Hann-windowed radix-2
 * FFT that yields magnitudes. A PeakingBand gets its coefficients from set, then each process call
 * filters in place and carries per-channel state across calls until reset clears it. The FFT takes
 * its window, twiddle factors and bit-reversal swap pairs from a per-size table, which is built on
 * first use and then shared.
 */
#include "platform/bass/Dsp.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>

namespace zbass {

void PeakingBand::set(float centre, float semitones, float gainDb, int rate) {
  flat_ = gainDb == 0.0f || centre >= rate / 2.0f;
  if (flat_) return;
  double f = centre;
  // The centre is held to 0.45 of the rate so sin(w0) stays well away from zero near Nyquist. For
  // example, at 48000 Hz a 23000 Hz centre is filtered at 21600 Hz; centres at 24000 Hz or above
  // were already made flat.
  if (f > 0.45 * rate) f = 0.45 * rate;
  double w0 = 2.0 * M_PI * f / rate;
  double octaves = semitones / 12.0;
  double sw = std::sin(w0);
  // Bandwidth in octaves becomes alpha; the w0/sin(w0) factor corrects for frequency warping. For
  // example, 12 semitones gives a 1-octave band.
  double alpha = sw * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / sw);
  // The amplitude is the square root of the peak gain: +6 dB gives a of about 1.41, and the peak
  // is a squared, about 2.
  double a = std::pow(10.0, gainDb / 40.0);
  double a0 = 1.0 + alpha / a;
  b0_ = (1.0 + alpha * a) / a0;
  b1_ = -2.0 * std::cos(w0) / a0;
  b2_ = (1.0 - alpha * a) / a0;
  // In a peaking band both cosine terms are -2cos(w0)/a0.
  a1_ = b1_;
  a2_ = (1.0 - alpha / a) / a0;
}

void PeakingBand::reset() {
  z1_[0] = z1_[1] = z2_[0] = z2_[1] = 0;
}

void PeakingBand::process(float* data, size_t frames, int chans) {
  if (flat_) return;
  for (int c = 0; c < chans; ++c) {
    // The state arrays hold two channels, so chans must be 1 or 2.
    double z1 = z1_[c], z2 = z2_[c];
    float* p = data + c;
    for (size_t i = 0; i < frames; ++i, p += chans) {
      double x = *p;
      // Transposed direct form II: the output is the input term plus the state left by earlier
      // samples, which is then updated for the next sample.
      double y = b0_ * x + z1;
      z1 = b1_ * x - a1_ * y + z2;
      z2 = b2_ * x - a2_ * y;
      *p = float(y);
    }
    // Keep denormals out of the state.
    if (std::fabs(z1) < 1e-20) z1 = 0;
    if (std::fabs(z2) < 1e-20) z2 = 0;
    z1_[c] = z1;
    z2_[c] = z2;
  }
}

namespace {

// Window, twiddle factors and bit reversal of one FFT size, made once.
struct FftTables {
  std::vector<float> window;
  std::vector<float> twRe, twIm;  // e^(-2 pi i k / n), k < n/2
  std::vector<uint32_t> swaps;    // pairs (i, j), i < j, of the bit-reversal permutation
};

FftTables MakeTables(size_t n) {
  FftTables t;
  t.window.resize(n);
  for (size_t i = 0; i < n; ++i)
    t.window[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n)));
  t.twRe.resize(n / 2);
  t.twIm.resize(n / 2);
  for (size_t k = 0; k < n / 2; ++k) {
    double ang = -2.0 * M_PI * double(k) / double(n);
    t.twRe[k] = float(std::cos(ang));
    t.twIm[k] = float(std::sin(ang));
  }
  // j tracks i bit-reversed, and it is incremented from the top bit down. Each pair is stored once
  // (i < j), so applying the swaps does not undo itself. For n=8 the pairs are (1,4) and (3,6).
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      t.swaps.push_back(uint32_t(i));
      t.swaps.push_back(uint32_t(j));
    }
  }
  return t;
}

constexpr int kMaxLog2 = 31;

const FftTables& Tables(size_t n) {
  static std::once_flag once[kMaxLog2 + 1];
  static FftTables tables[kMaxLog2 + 1];
  // The slot is the smallest log2 with 2^log2 >= n, so each power-of-two size has its own table.
  int log2 = 0;
  while ((size_t(1) << log2) < n) ++log2;
  // call_once builds a size's table exactly once, even when threads ask for it at the same time.
  // Later calls read it without locking.
  std::call_once(once[log2], [&] { tables[log2] = MakeTables(n); });
  return tables[log2];
}

}  // namespace

void HannFftMagnitudes(const float* samples, size_t n, float* out) {
  // For n below 2, nothing is written to out.
  if (n < 2) return;
  const FftTables& t = Tables(n);
  std::vector<float> re(n), im(n, 0.0f);
  for (size_t i = 0; i < n; ++i) re[i] = samples[i] * t.window[i];
  // Only the real part is permuted, because the imaginary part is still all zero.
  for (size_t s = 0; s < t.swaps.size(); s += 2) std::swap(re[t.swaps[s]], re[t.swaps[s + 1]]);
  // Iterative radix-2; a stage of length len steps through the twiddles n/len apart.
  for (size_t len = 2; len <= n; len <<= 1) {
    // For n=8, the len=2 stage uses only twiddle k=0 (step 4), and the len=8 stage uses k=0..3
    // (step 1).
    const size_t half = len / 2, step = n / len;
    for (size_t i = 0; i < n; i += len) {
      float* ar = re.data() + i;
      float* ai = im.data() + i;
      for (size_t k = 0; k < half; ++k) {
        const float wr = t.twRe[k * step], wi = t.twIm[k * step];
        const float br = ar[k + half], bi = ai[k + half];
        const float vr = br * wr - bi * wi, vi = br * wi + bi * wr;
        const float ur = ar[k], ui = ai[k];
        ar[k] = ur + vr;
        ai[k] = ui + vi;
        ar[k + half] = ur - vr;
        ai[k + half] = ui - vi;
      }
    }
  }
  // The window's sum is n/2; a sine of amplitude 1 gives n/4 at its bin.
  const float scale = 4.0f / float(n);
  // Only the first n/2 bins are written. For n=1024 the scale is 1/256.
  for (size_t k = 0; k < n / 2; ++k) out[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * scale;
}

}  // namespace zbass
