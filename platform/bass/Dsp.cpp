#include "platform/bass/Dsp.h"

#include <cmath>

namespace zbass {

void PeakingBand::set(float centre, float semitones, float gainDb, int rate) {
  flat_ = gainDb == 0.0f || centre >= rate / 2.0f;
  if (flat_) return;
  double f = centre;
  if (f > 0.45 * rate) f = 0.45 * rate;
  double w0 = 2.0 * M_PI * f / rate;
  double octaves = semitones / 12.0;
  double sw = std::sin(w0);
  double alpha = sw * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / sw);
  double a = std::pow(10.0, gainDb / 40.0);
  double a0 = 1.0 + alpha / a;
  b0_ = (1.0 + alpha * a) / a0;
  b1_ = -2.0 * std::cos(w0) / a0;
  b2_ = (1.0 - alpha * a) / a0;
  a1_ = b1_;
  a2_ = (1.0 - alpha / a) / a0;
}

void PeakingBand::reset() {
  z1_[0] = z1_[1] = z2_[0] = z2_[1] = 0;
}

void PeakingBand::process(float* data, size_t frames, int chans) {
  if (flat_) return;
  for (int c = 0; c < chans; ++c) {
    double z1 = z1_[c], z2 = z2_[c];
    float* p = data + c;
    for (size_t i = 0; i < frames; ++i, p += chans) {
      double x = *p;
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

void HannFftMagnitudes(const float* samples, size_t n, float* out) {
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
    a[i] = samples[i] * w;
  }
  // Iterative radix-2.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double ang = -2.0 * M_PI / double(len);
    std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
  // The window's sum is n/2; a sine of amplitude 1 gives n/4 at its bin.
  double scale = 4.0 / double(n);
  for (size_t k = 0; k < n / 2; ++k) out[k] = float(std::abs(a[k]) * scale);
}

}  // namespace zbass
