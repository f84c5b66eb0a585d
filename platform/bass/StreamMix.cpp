// The device side of a stream: effects, volume, resampling to the device rate, and the
// latest output behind data and level queries.
#include "platform/bass/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace zbass {

// Runs the bands in fx_ order, highest priority first, in place on interleaved floats; callers
// hold m_.
void Stream::process(float* data, int frames) {
  for (auto& e : fx_) e.band.process(data, size_t(frames), chans_);
}

// Each frame is written at histPos_ as int16 through ToS16 and the index wraps at kHistFrames.
// histCount_ saturates, so 10000 frames in a row leave it at 8192.
void Stream::remember(const float* data, int frames) {
  const size_t cap = hist_.size() / chans_;
  for (int i = 0; i < frames; ++i) {
    int16_t* d = hist_.data() + histPos_ * chans_;
    for (int c = 0; c < chans_; ++c) d[c] = ToS16(data[size_t(i) * chans_ + c]);
    histPos_ = (histPos_ + 1) % cap;
  }
  histCount_ = std::min(cap, histCount_ + size_t(frames));
}

// Writes the newest frames oldest first and pads the front with silence when fewer are known. For
// example, 2048 frames asked with histCount_ 500 give 1548 zero frames, then the 500.
void Stream::latest(int16_t* out, int frames) {
  const size_t cap = hist_.size() / chans_;
  size_t have = std::min(histCount_, size_t(frames));
  size_t lead = size_t(frames) - have;
  std::memset(out, 0, lead * chans_ * sizeof(int16_t));
  // The start wraps backwards: with histPos_ 100, have 500 and cap 8192, copying starts at frame
  // 7792.
  size_t from = (histPos_ + cap - have) % cap;
  for (size_t i = 0; i < have; ++i)
    std::memcpy(out + (lead + i) * chans_, hist_.data() + ((from + i) % cap) * chans_,
                chans_ * sizeof(int16_t));
}

// Callers keep n within bufferedFrames. The position moves by what the device takes. Effects, then
// volume, then history run in that order, so data and level queries see post-volume output.
void Stream::takeFrames(int n) {
  work_.resize(size_t(n) * chans_);
  const int16_t* s = ring_.data() + ringPos_;
  for (size_t i = 0; i < size_t(n) * chans_; ++i) work_[i] = s[i] * (1.0f / 32768.0f);
  ringPos_ += size_t(n) * chans_;
  posFrames_ += n;
  process(work_.data(), n);
  if (volume_ != 1.0f)
    for (auto& v : work_) v *= volume_;
  remember(work_.data(), n);
}

// Any channel count other than 2 is read as mono and copied to both sides.
static void addStereo(float* acc, const float* src, int frames, int chans) {
  if (chans == 2) {
    for (int i = 0; i < frames * 2; ++i) acc[i] += src[i];
  } else {
    for (int i = 0; i < frames; ++i) {
      acc[2 * i] += src[i];
      acc[2 * i + 1] += src[i];
    }
  }
}

bool Stream::mix(float* acc, int frames, int devRate) {
  std::lock_guard<std::mutex> lk(m_);
  // Once drained_ is set, mix returns false until play or a seek clears it.
  if (state_ != Playing || drained_ || abort_) return false;
  if (net_ && !prebuffered_) {
    // A network stream waits for ringCap_ × prebufPercent_ / 100 + 1 frames: a cap of 88200 at 75%
    // needs 66151. Reaching the end of file releases it early.
    if (!eof_ && bufferedFrames() < ringCap_ * prebufPercent_ / 100 + 1) return false;
    prebuffered_ = true;
  }
  bool give = false;
  if (rate_ == devRate) {
    // At the device rate, frames go straight from the ring; a short ring just mixes fewer.
    int n = std::min(frames, bufferedFrames());
    if (n > 0) {
      takeFrames(n);
      addStereo(acc, work_.data(), n, chans_);
    }
    give = eof_ && bufferedFrames() == 0;
  } else {
    // The resampler is built on first use and rebuilt when the device rate changes. If it fails,
    // nothing is mixed this call and the next call tries again.
    if (!swr_ || swrRate_ != devRate) {
      swr_free(&swr_);
      AVChannelLayout lay;
      av_channel_layout_default(&lay, chans_);
      swr_alloc_set_opts2(&swr_, &lay, AV_SAMPLE_FMT_FLT, devRate, &lay, AV_SAMPLE_FMT_FLT,
                          rate_, 0, nullptr);
      av_channel_layout_uninit(&lay);
      if (!swr_ || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
      }
      swrRate_ = devRate;
    }
    int outFrames = int(rsOut_.size() / chans_);
    while (outFrames < frames) {
      int need = frames - outFrames;
      // Input is sized from the output still missing, with 16 frames to spare. For example, 1024
      // frames at 48000 Hz from 44100 Hz ask 940 + 16 = 956 frames.
      int in = std::min(bufferedFrames(), int(int64_t(need) * rate_ / devRate) + 16);
      const uint8_t* inp = nullptr;
      if (in > 0) {
        takeFrames(in);
        inp = reinterpret_cast<const uint8_t*>(work_.data());
      } else if (eof_ && !rsFlushed_) {
        rsFlushed_ = true;
      } else {
        break;
      }
      int room = swr_get_out_samples(swr_, in);
      if (room <= 0) {
        if (in == 0) break;
        continue;
      }
      size_t base = rsOut_.size();
      rsOut_.resize(base + size_t(room) * chans_);
      uint8_t* outp = reinterpret_cast<uint8_t*>(rsOut_.data() + base);
      int got = swr_convert(swr_, &outp, room, in > 0 ? &inp : nullptr, in);
      // A negative result from swr_convert is kept as no output.
      rsOut_.resize(base + size_t(std::max(got, 0)) * chans_);
      outFrames = int(rsOut_.size() / chans_);
    }
    int n = std::min(frames, outFrames);
    if (n > 0) {
      addStereo(acc, rsOut_.data(), n, chans_);
      // Output beyond frames stays in rsOut_ for the next call.
      rsOut_.erase(rsOut_.begin(), rsOut_.begin() + size_t(n) * chans_);
    }
    // The last sample is reached only when the ring is empty, the resampler has been flushed and
    // no leftover remains.
    give = eof_ && bufferedFrames() == 0 && rsFlushed_ && rsOut_.empty();
  }
  // Wakes the decoding thread once less than half of the ring is left.
  if (needsDecoding()) cv_.notify_all();
  if (give) drained_ = true;
  return give;
}

// Decode channels read straight from the source, taking decM_ before m_ as the loop does. A
// negative read reports its magnitude as the error, and zero reports BASS_ERROR_ENDED.
int Stream::readDecoded(int16_t* out, int frames, int* err) {
  std::lock_guard<std::mutex> dl(decM_);
  int n = src_->read(out, frames);
  std::lock_guard<std::mutex> lk(m_);
  if (n <= 0) {
    eof_ = true;
    *err = n < 0 ? -n : BASS_ERROR_ENDED;
    return -1;
  }
  work_.resize(size_t(n) * chans_);
  for (size_t i = 0; i < size_t(n) * chans_; ++i) work_[i] = out[i] * (1.0f / 32768.0f);
  posFrames_ += n;
  // out is rewritten only when effects exist; volume is never applied here.
  if (!fx_.empty()) {
    process(work_.data(), n);
    for (size_t i = 0; i < size_t(n) * chans_; ++i)
      out[i] = ToS16(work_[i]);
  }
  remember(work_.data(), n);
  return n;
}

DWORD Stream::getData(void* buffer, DWORD length, int* err) {
  if (!buffer) {
    *err = BASS_ERROR_ILLPARAM;
    return DWORD(-1);
  }
  // The top bit selects an FFT of 256 << kind frames: BASS_DATA_FFT1024 has kind 2, so 1024 frames
  // are analysed and 512 floats (2048 bytes) written.
  if (length & 0x80000000u) {
    DWORD kind = length & 0x7FFFFFFFu;
    if (kind > 4) {
      *err = BASS_ERROR_ILLPARAM;
      return DWORD(-1);
    }
    const int n = 256 << kind;
    std::vector<int16_t> frames(size_t(n) * chans_);
    if (decodeOnly()) {
      int got = readDecoded(frames.data(), n, err);
      if (got < 0) return DWORD(-1);
    } else {
      std::lock_guard<std::mutex> lk(m_);
      latest(frames.data(), n);
    }
    std::vector<float> mono(n);
    for (int i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < chans_; ++c) s += frames[size_t(i) * chans_ + c];
      // The channels are averaged and scaled to about ±1.
      mono[i] = s / (32768.0f * chans_);
    }
    HannFftMagnitudes(mono.data(), size_t(n), static_cast<float*>(buffer));
    return DWORD(n / 2 * sizeof(float));
  }
  const int block = 2 * chans_;
  int frames = int(length / block);
  if (decodeOnly()) {
    // Zero frames return 0 without reading, so end of file is not set by an empty request.
    if (frames == 0) return 0;
    int got = readDecoded(static_cast<int16_t*>(buffer), frames, err);
    return got < 0 ? DWORD(-1) : DWORD(got * block);
  }
  std::lock_guard<std::mutex> lk(m_);
  // Capped at the history size: 2048 bytes of stereo give 512 frames.
  frames = std::min(frames, int(hist_.size() / chans_));
  latest(static_cast<int16_t*>(buffer), frames);
  return DWORD(frames * block);
}

DWORD Stream::level(int* err) {
  std::lock_guard<std::mutex> lk(m_);
  if (!decodeOnly() && state_ != Playing) {
    *err = BASS_ERROR_NOPLAY;
    return DWORD(-1);
  }
  // Peak of the latest 20 ms.
  int n = std::max(1, rate_ / 50);
  // 882 frames at 44100 Hz.
  std::vector<int16_t> f(size_t(n) * chans_);
  latest(f.data(), n);
  int peak[2] = {0, 0};
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < chans_; ++c)
      peak[c] = std::max(peak[c], std::abs(int(f[size_t(i) * chans_ + c])));
  if (chans_ == 1) peak[1] = peak[0];
  // -32768 has magnitude 32768, hence the cap; left goes in the low word and right in the high
  // word, and mono is copied to both.
  return DWORD(std::min(peak[0], 32768)) | (DWORD(std::min(peak[1], 32768)) << 16);
}

}  // namespace zbass
