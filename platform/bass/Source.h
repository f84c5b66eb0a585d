// A decoded audio source: 16-bit interleaved PCM, 1 or 2 channels, at its own rate.
// Internal to the audio library and its plug-ins.
#pragma once
#include <cstdint>
#include <string>

namespace zbass {

class Source {
 public:
  virtual ~Source() = default;
  virtual int rate() const = 0;
  virtual int channels() const = 0;
  virtual int64_t lengthFrames() const = 0;  // -1 when unknown
  virtual int64_t fileLength() const = 0;    // bytes, -1 when unknown
  virtual int64_t filePosition() const = 0;  // bytes read from the file so far
  virtual uint32_t ctype() const = 0;
  // Frames read into out; 0 at the end; negative: a library error code, negated.
  virtual int read(int16_t* out, int frames) = 0;
  // True when the next read starts at frame.
  virtual bool seek(int64_t frame) = 0;
  // Thread-safe: makes a blocking read or seek return soon.
  virtual void abort() {}
};

}  // namespace zbass
