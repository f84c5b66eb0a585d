// Source over a stream opened by a plug-in; keeps the plug-in loaded while it lives.
// Internal to the audio library.
#pragma once
#include "platform/bass/Library.h"
#include "platform/bass/Source.h"

#include <memory>

namespace zbass {

class PluginSource : public Source {
 public:
  PluginSource(std::shared_ptr<PluginLib> lib, const BASSPLUGIN_SOURCE& s)
      : lib_(std::move(lib)), s_(s) {}
  ~PluginSource() override {
    if (s_.close) s_.close(s_.ctx);
  }
  int rate() const override { return int(s_.freq); }
  int channels() const override { return int(s_.chans); }
  int64_t lengthFrames() const override { return s_.frames; }
  int64_t fileLength() const override { return s_.filelength; }
  int64_t filePosition() const override { return s_.filepos ? s_.filepos(s_.ctx) : 0; }
  uint32_t ctype() const override { return s_.ctype; }
  int read(int16_t* out, int frames) override { return s_.read(s_.ctx, out, frames); }
  bool seek(int64_t frame) override { return s_.seek && s_.seek(s_.ctx, frame) == 0; }

 private:
  std::shared_ptr<PluginLib> lib_;
  BASSPLUGIN_SOURCE s_;
};

}  // namespace zbass
