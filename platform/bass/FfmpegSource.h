// Source over FFmpeg: demuxes a file or an I/O context, decodes the first audio stream and
// converts it to 16-bit stereo (or mono) at the stream's own rate. What it may open and
// read is bounded: listed formats and protocols, a deadline, and bytes without audio.
// Used by the audio library and by its plug-ins.
#pragma once
#include "platform/bass/Source.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;
struct AVDictionary;

namespace zbass {

// What an open may use.
struct OpenRules {
  const char* formats = "";        // demuxers that may open it: FFmpeg's names, comma-separated
  const char* protocols = "file";  // what FFmpeg may read, also for addresses a file names
  std::chrono::steady_clock::time_point deadline{};  // the open fails then; none when left
  // A file whose header gives its audio stream's rate, channels and length is opened on the
  // header alone: the streams are not probed further.
  bool headerLength = false;
};

class FfmpegSource : public Source {
 public:
  FfmpegSource();
  ~FfmpegSource() override;

  // Opens and probes url (a "file:" path, or anything rules.protocols allow) or, when io is
  // given, reads through it (the source then owns io). No audio is decoded. Returns a
  // library error code: BASS_ERROR_FORMAT for sample formats no real file has.
  int open(const std::string& url, AVIOContext* io, AVDictionary** options,
           const OpenRules& rules);
  // Frees the demuxer and decoder; later calls fail. Safe to call twice.
  void close();
  // Demuxer name ("mp3", "wav", ...) and decoder name ("vorbis", "flac", ...).
  std::string formatName() const;
  std::string codecName() const;
  void setCtype(uint32_t t) { ctype_ = t; }

  int rate() const override { return rate_; }
  int channels() const override { return chans_; }
  int64_t lengthFrames() const override { return frames_; }
  int64_t fileLength() const override;
  int64_t filePosition() const override;
  uint32_t ctype() const override { return ctype_; }
  int read(int16_t* out, int frames) override;
  bool seek(int64_t frame) override;
  void abort() override { aborted_ = true; }
  bool aborted() const { return aborted_; }
  // The error that ended decoding early (a library error code), 0 when none.
  int lastError() const { return lastError_; }

 private:
  int decodeMore();  // >0 frames added to pending_, 0 at the end, <0 error
  int convert(AVFrame* f);
  int openStream();   // the decoder, after the demuxer has opened
  bool headerGivesStream() const;
  int checkStream();  // rate, channels and length a real file can have
  static int interruptCb(void* self);
  // Our I/O over inner(): counts the bytes read and refuses more past the budget.
  static int ioRead(void* self, uint8_t* buf, int size);
  static int64_t ioSeek(void* self, int64_t offset, int whence);
  AVIOContext* inner() const { return given_ ? given_ : file_; }
  bool pastDeadline() const;
  void noteIndex();

  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* dec_ = nullptr;
  AVIOContext* given_ = nullptr;  // given by the caller, owned
  AVIOContext* file_ = nullptr;   // opened here for url
  AVIOContext* io_ = nullptr;     // ours, over one of them
  SwrContext* swr_ = nullptr;
  AVPacket* pkt_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int rate_ = 0;
  int chans_ = 0;
  int64_t frames_ = -1;
  uint32_t ctype_ = 0;
  int swrFormat_ = -1, swrRate_ = 0, swrChans_ = 0;
  std::vector<int16_t> pending_;  // converted frames not yet read
  size_t pendingPos_ = 0;         // in samples
  int64_t skipFrames_ = 0;        // frames to drop after a seek
  int64_t seekTarget_ = -1;
  bool flushing_ = false;
  bool ended_ = false;
  int lastError_ = 0;
  int64_t fileSize_ = -1;
  std::atomic<int64_t> filePos_{0};
  std::atomic<bool> aborted_{false};
  std::chrono::steady_clock::time_point deadline_{};  // while opening

  // Bytes read without audio: an open reads at most so much, a stream ends past it.
  int64_t bytesRead_ = 0;
  int64_t progressAt_ = 0;  // bytesRead_ when audio last showed
  int64_t budget_ = 0;      // bytes allowed past progressAt_
  bool seeking_ = false;    // then a new index entry counts as audio
  int indexCount_ = 0;
  int64_t indexPos_ = -1;
};

}  // namespace zbass
