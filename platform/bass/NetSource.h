// Source of a network stream: http(s) through FFmpeg with the configured time-out, play
// lists (.pls, .m3u) resolved to their first entry, and a download callback that sees
// every byte of the stream once, in order, as it comes, on the stream's download thread.
// Internal to the audio library.
#pragma once
#include "platform/bass/FfmpegSource.h"
#include "platform/bass/bass.h"

#include <memory>
#include <string>

namespace zbass {

struct NetOptions {
  DWORD timeoutMs = 5000;
  bool playlists = false;
  DOWNLOADPROC proc = nullptr;
  void* user = nullptr;
};

class NetReader;

class NetSource : public FfmpegSource {
 public:
  NetSource();
  ~NetSource() override;
  // Returns a library error code; on success the source is ready to decode.
  int open(const std::string& url, const NetOptions& opt);
  int64_t fileLength() const override;
  int64_t filePosition() const override;
  bool seek(int64_t frame) override;
  void abort() override;

 private:
  std::shared_ptr<NetReader> reader_;
};

// The first entry of a .pls or .m3u play list, resolved against its own URL; empty when
// text is no such play list.
std::string FirstPlaylistEntry(const std::string& text, const std::string& base);

}  // namespace zbass
