#include "platform/bass/FfmpegSource.h"

#include "platform/bass/bass.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zbass {

namespace {

using Clock = std::chrono::steady_clock;

// What real files have; anything else fails the open.
constexpr int kMinRate = 1000, kMaxRate = 768000;
constexpr int kMaxChannels = 64;
constexpr int64_t kMaxSeconds = 30LL * 24 * 3600;
// Bytes an open may read up to its streams (the format search, tags with pictures).
constexpr int64_t kHeadBytes = 64 << 20;
// Bytes read without audio after that: finding the streams, between two decoded frames, in
// a seek between two index entries. Past it the open fails or the stream ends.
constexpr int64_t kUnframedBytes = 8 << 20;
constexpr int kIoBuffer = 32768;

int mapOpenError(int averr) {
  if (averr == AVERROR(ETIMEDOUT)) return BASS_ERROR_TIMEOUT;
  if (averr == AVERROR(ENOENT) || averr == AVERROR(EACCES) || averr == AVERROR(EISDIR) ||
      averr == AVERROR(ECONNREFUSED) || averr == AVERROR_HTTP_NOT_FOUND ||
      averr == AVERROR_HTTP_FORBIDDEN || averr == AVERROR_HTTP_BAD_REQUEST ||
      averr == AVERROR_HTTP_OTHER_4XX || averr == AVERROR_HTTP_SERVER_ERROR ||
      averr == AVERROR(EHOSTUNREACH) || averr == AVERROR(ENETUNREACH) ||
      averr == AVERROR_EXIT || averr == AVERROR(EIO) || averr == AVERROR_PROTOCOL_NOT_FOUND)
    return BASS_ERROR_FILEOPEN;
  return BASS_ERROR_FILEFORM;
}

// A converter from frames of the given kind to 16-bit samples of chans channels at outRate.
SwrContext* OpenResampler(const AVChannelLayout& layout, int fmt, int rate, int chans,
                          int outRate) {
  AVChannelLayout out{}, in{};
  av_channel_layout_default(&out, chans);
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in, layout.nb_channels);
  else
    av_channel_layout_copy(&in, &layout);
  SwrContext* swr = nullptr;
  int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, outRate, &in, AVSampleFormat(fmt),
                              rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  if (r < 0 || swr_init(swr) < 0) swr_free(&swr);
  return swr;
}

}  // namespace

FfmpegSource::FfmpegSource() = default;

FfmpegSource::~FfmpegSource() { close(); }

void FfmpegSource::close() {
  if (fmt_) avformat_close_input(&fmt_);
  for (AVIOContext** c : {&io_, &given_}) {
    if (!*c) continue;
    av_freep(&(*c)->buffer);
    avio_context_free(c);
  }
  if (file_) avio_closep(&file_);
  avcodec_free_context(&dec_);
  swr_free(&swr_);
  av_packet_free(&pkt_);
  av_frame_free(&frame_);
}

bool FfmpegSource::pastDeadline() const {
  return deadline_ != Clock::time_point{} && Clock::now() > deadline_;
}

int FfmpegSource::interruptCb(void* self) {
  auto* s = static_cast<FfmpegSource*>(self);
  return s->aborted_ || s->pastDeadline() ? 1 : 0;
}

void FfmpegSource::noteIndex() {
  AVStream* st = fmt_->streams[stream_];
  const int n = avformat_index_get_entries_count(st);
  const AVIndexEntry* e = n > 0 ? avformat_index_get_entry(st, n - 1) : nullptr;
  const int64_t pos = e ? e->pos : -1;
  if (n == indexCount_ && pos == indexPos_) return;
  indexCount_ = n;
  indexPos_ = pos;
  progressAt_ = bytesRead_;
}

int FfmpegSource::ioRead(void* self, uint8_t* buf, int size) {
  auto* s = static_cast<FfmpegSource*>(self);
  if (s->aborted_) return AVERROR_EXIT;
  if (s->pastDeadline()) return AVERROR(ETIMEDOUT);
  if (s->seeking_) s->noteIndex();
  if (s->bytesRead_ - s->progressAt_ >= s->budget_) return AVERROR_INVALIDDATA;
  const int n = avio_read_partial(s->inner(), buf, size);
  if (n > 0) s->bytesRead_ += n;
  return n == 0 ? AVERROR_EOF : n;
}

int64_t FfmpegSource::ioSeek(void* self, int64_t offset, int whence) {
  AVIOContext* in = static_cast<FfmpegSource*>(self)->inner();
  if (whence & AVSEEK_SIZE) return avio_size(in);
  whence &= ~AVSEEK_FORCE;
  if (whence == SEEK_END) {
    const int64_t size = avio_size(in);
    if (size < 0) return size;
    offset += size;
    whence = SEEK_SET;
  }
  return avio_seek(in, offset, whence);
}

int FfmpegSource::open(const std::string& url, AVIOContext* io, AVDictionary** options,
                       const OpenRules& rules) {
  // Only a file opened without options is taken on its header.
  const bool headerOnly = rules.headerLength && !io && !options;
  given_ = io;
  deadline_ = rules.deadline;
  struct EndOfOpen {
    FfmpegSource* s;
    ~EndOfOpen() { s->deadline_ = {}; }
  } endOfOpen{this};
  fmt_ = avformat_alloc_context();
  if (!fmt_) return BASS_ERROR_MEM;
  fmt_->interrupt_callback.callback = &FfmpegSource::interruptCb;
  fmt_->interrupt_callback.opaque = this;
  // Formats that open further addresses (concat scripts, HLS, DASH, SDP) are none of ours;
  // whatever a format opens itself goes through the same protocols.
  if (av_opt_set(fmt_, "format_whitelist", rules.formats, 0) < 0 ||
      av_opt_set(fmt_, "protocol_whitelist", rules.protocols, 0) < 0)
    return BASS_ERROR_MEM;
  if (!given_) {
    AVDictionary* o = nullptr;
    av_dict_set(&o, "protocol_whitelist", rules.protocols, 0);
    int e = avio_open2(&file_, url.c_str(), AVIO_FLAG_READ, &fmt_->interrupt_callback, &o);
    av_dict_free(&o);
    if (e < 0) return mapOpenError(e);
  }
  auto* buf = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  if (buf) io_ = avio_alloc_context(buf, kIoBuffer, 0, this, &ioRead, nullptr, &ioSeek);
  if (!io_) {
    av_free(buf);
    return BASS_ERROR_MEM;
  }
  io_->seekable = inner()->seekable;
  fmt_->pb = io_;
  fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  budget_ = kHeadBytes;
  // The format is found on up to 1 MiB of a file (tags with pictures come first); the
  // streams are then looked at on 32 KiB only: probing further reads and decodes seconds of
  // audio, which would make opening a thousand files for their tags slow.
  // A caller's probesize (network streams) bounds the format search too.
  const AVDictionaryEntry* probe = options ? av_dict_get(*options, "probesize", nullptr, 0) : nullptr;
  unsigned maxProbe = probe ? unsigned(std::strtoul(probe->value, nullptr, 10)) : 0;
  const AVInputFormat* ifmt = nullptr;
  int r = av_probe_input_buffer2(io_, &ifmt, url.c_str(), nullptr, 0, maxProbe);
  if (r < 0 || !ifmt) return r == AVERROR(ETIMEDOUT) ? BASS_ERROR_TIMEOUT : BASS_ERROR_FILEFORM;
  if (av_match_list(ifmt->name, rules.formats, ',') <= 0) return BASS_ERROR_FILEFORM;
  AVDictionary* local = nullptr;
  if (!options) options = &local;
  if (!av_dict_get(*options, "probesize", nullptr, 0)) av_dict_set(options, "probesize", "32768", 0);
  if (!av_dict_get(*options, "analyzeduration", nullptr, 0))
    av_dict_set(options, "analyzeduration", "500000", 0);
  r = avformat_open_input(&fmt_, url.c_str(), ifmt, options);
  av_dict_free(&local);
  if (r < 0) {
    fmt_ = nullptr;  // freed by avformat_open_input
    return mapOpenError(r);
  }
  progressAt_ = bytesRead_;
  budget_ = kUnframedBytes;
  if (headerOnly && headerGivesStream()) {
    if (openStream() == BASS_OK) {
      progressAt_ = bytesRead_;
      return BASS_OK;
    }
    // What the header gave does not open a decoder: open once more and probe.
    close();
    stream_ = -1;
    bytesRead_ = progressAt_ = 0;
    OpenRules probed = rules;
    probed.headerLength = false;
    return open(url, nullptr, nullptr, probed);
  }
  r = avformat_find_stream_info(fmt_, nullptr);
  if (r < 0 && r != AVERROR_EOF) return mapOpenError(r);
  if ((r = openStream()) != BASS_OK) return r;
  progressAt_ = bytesRead_;
  return BASS_OK;
}

// One audio stream whose rate, channels and length the demuxer's header gave (WAV, AIFF,
// Ogg); MP3 and FLAC leave the rate to the probe.
bool FfmpegSource::headerGivesStream() const {
  const AVStream* audio = nullptr;
  for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
    const AVStream* st = fmt_->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (audio) return false;
    audio = st;
  }
  if (!audio) return false;
  const AVCodecParameters* par = audio->codecpar;
  return par->codec_id != AV_CODEC_ID_NONE && par->sample_rate > 0 &&
         par->ch_layout.nb_channels > 0 && audio->duration != AV_NOPTS_VALUE &&
         audio->duration > 0;
}

int FfmpegSource::openStream() {
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream_ < 0 || !codec) return BASS_ERROR_FILEFORM;
  for (unsigned i = 0; i < fmt_->nb_streams; ++i)
    if (int(i) != stream_) fmt_->streams[i]->discard = AVDISCARD_ALL;
  AVStream* st = fmt_->streams[stream_];
  dec_ = avcodec_alloc_context3(codec);
  if (!dec_) return BASS_ERROR_MEM;
  if (avcodec_parameters_to_context(dec_, st->codecpar) < 0) return BASS_ERROR_FILEFORM;
  dec_->pkt_timebase = st->time_base;
  if (avcodec_open2(dec_, codec, nullptr) < 0) return BASS_ERROR_FILEFORM;
  int r = checkStream();
  if (r != BASS_OK) return r;
  fileSize_ = -1;
  const int64_t size = avio_size(fmt_->pb);
  if (size > 0) fileSize_ = size;
  filePos_ = avio_tell(fmt_->pb);
  pkt_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!pkt_ || !frame_) return BASS_ERROR_MEM;
  return BASS_OK;
}

int FfmpegSource::checkStream() {
  rate_ = dec_->sample_rate;
  const int chans = dec_->ch_layout.nb_channels;
  if (rate_ <= 0 || chans <= 0) return BASS_ERROR_FILEFORM;
  if (rate_ < kMinRate || rate_ > kMaxRate || chans > kMaxChannels) return BASS_ERROR_FORMAT;
  chans_ = chans >= 2 ? 2 : 1;
  // Channels that cannot be mixed down would fail at the first frame: fail now instead.
  if (dec_->sample_fmt != AV_SAMPLE_FMT_NONE) {
    SwrContext* swr = OpenResampler(dec_->ch_layout, dec_->sample_fmt, rate_, chans_, rate_);
    if (!swr) return BASS_ERROR_FORMAT;
    swr_free(&swr);
  }
  AVStream* st = fmt_->streams[stream_];
  int64_t frames = -1;
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    frames = av_rescale_q(st->duration, st->time_base, AVRational{1, rate_});
  else if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0)
    frames = av_rescale_q(fmt_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate_});
  else
    return BASS_OK;
  // A rescale that overflows gives INT64_MIN.
  if (frames < 0 || frames / rate_ > kMaxSeconds) return BASS_ERROR_FILEFORM;
  frames_ = frames;
  return BASS_OK;
}

std::string FfmpegSource::formatName() const {
  return fmt_ && fmt_->iformat ? fmt_->iformat->name : "";
}

std::string FfmpegSource::codecName() const { return dec_ && dec_->codec ? dec_->codec->name : ""; }

// Both are read from other threads while a read may block: kept aside, not asked of FFmpeg.
int64_t FfmpegSource::fileLength() const { return fileSize_; }

int64_t FfmpegSource::filePosition() const { return filePos_; }

int FfmpegSource::convert(AVFrame* f) {
  int fmt = f->format;
  int chans = f->ch_layout.nb_channels;
  if (!swr_ || fmt != swrFormat_ || f->sample_rate != swrRate_ || chans != swrChans_) {
    // The stream's rate stays: a later rate change is converted back to it.
    swr_free(&swr_);
    swr_ = OpenResampler(f->ch_layout, fmt, f->sample_rate, chans_, rate_);
    if (!swr_) return -BASS_ERROR_DECODE;
    swrFormat_ = fmt;
    swrRate_ = f->sample_rate;
    swrChans_ = chans;
  }
  int maxOut = swr_get_out_samples(swr_, f->nb_samples);
  if (maxOut <= 0) return 0;
  size_t base = pending_.size();
  pending_.resize(base + size_t(maxOut) * chans_);
  uint8_t* outp = reinterpret_cast<uint8_t*>(pending_.data() + base);
  int got = swr_convert(swr_, &outp, maxOut, const_cast<const uint8_t**>(f->extended_data),
                        f->nb_samples);
  if (got < 0) got = 0;
  pending_.resize(base + size_t(got) * chans_);
  // After a seek: drop what lies before the requested frame.
  if (seekTarget_ >= 0) {
    int64_t pts = f->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      AVStream* st = fmt_->streams[stream_];
      int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
      int64_t at = av_rescale_q(pts - start, st->time_base, AVRational{1, rate_});
      skipFrames_ = seekTarget_ > at ? seekTarget_ - at : 0;
    }
    seekTarget_ = -1;
  }
  if (skipFrames_ > 0) {
    int64_t avail = int64_t(pending_.size() - base) / chans_;
    int64_t drop = skipFrames_ < avail ? skipFrames_ : avail;
    pending_.erase(pending_.begin() + base, pending_.begin() + base + drop * chans_);
    skipFrames_ -= drop;
    got -= int(drop);
  }
  return got;
}

int FfmpegSource::decodeMore() {
  int errors = 0;
  for (;;) {
    if (aborted_) return 0;
    int r = avcodec_receive_frame(dec_, frame_);
    if (r == 0) {
      progressAt_ = bytesRead_;
      int got = convert(frame_);
      av_frame_unref(frame_);
      if (got < 0) return got;
      if (got > 0) return got;
      continue;
    }
    if (r == AVERROR_EOF) return 0;
    if (r != AVERROR(EAGAIN)) {
      // A broken frame: go on with the next packet.
      if (++errors > 1000) return 0;
    }
    if (flushing_) return 0;
    r = av_read_frame(fmt_, pkt_);
    if (r < 0) {
      if (r != AVERROR_EOF && !aborted_) {
        if (r == AVERROR(ETIMEDOUT)) lastError_ = BASS_ERROR_TIMEOUT;
        else if (r != AVERROR_INVALIDDATA && !(fmt_->pb && avio_feof(fmt_->pb)))
          lastError_ = BASS_ERROR_FILEOPEN;
      }
      flushing_ = true;
      avcodec_send_packet(dec_, nullptr);
      continue;
    }
    if (pkt_->stream_index == stream_) {
      if (avcodec_send_packet(dec_, pkt_) < 0 && ++errors > 1000) {
        av_packet_unref(pkt_);
        return 0;
      }
    }
    av_packet_unref(pkt_);
  }
}

int FfmpegSource::read(int16_t* out, int frames) {
  if (!dec_) return -BASS_ERROR_HANDLE;
  int done = 0;
  while (done < frames) {
    size_t avail = (pending_.size() - pendingPos_) / chans_;
    if (avail == 0) {
      pending_.clear();
      pendingPos_ = 0;
      if (ended_) break;
      int r = decodeMore();
      if (r < 0) return done > 0 ? done : r;
      if (r == 0) {
        ended_ = true;
        break;
      }
      continue;
    }
    size_t n = avail < size_t(frames - done) ? avail : size_t(frames - done);
    if (fmt_->pb) filePos_ = avio_tell(fmt_->pb);
    std::memcpy(out + size_t(done) * chans_, pending_.data() + pendingPos_,
                n * chans_ * sizeof(int16_t));
    pendingPos_ += n * chans_;
    done += int(n);
  }
  return done;
}

bool FfmpegSource::seek(int64_t frame) {
  if (!fmt_ || !dec_ || frame < 0) return false;
  AVStream* st = fmt_->streams[stream_];
  int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  int64_t ts = av_rescale_q(frame, AVRational{1, rate_}, st->time_base) + start;
  // Reading through packets to the target goes on while index entries come, and gives up
  // after so many bytes without one. Over a reader that cannot seek (a server without byte
  // ranges) the reader itself skips forward, so skipped bytes count as no reading.
  const int seekable = io_->seekable;
  if (inner()->seek) io_->seekable = AVIO_SEEKABLE_NORMAL;
  seeking_ = true;
  progressAt_ = bytesRead_;
  noteIndex();
  bool ok = av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD) >= 0;
  if (!ok) {
    progressAt_ = bytesRead_;
    ok = av_seek_frame(fmt_, -1, av_rescale_q(frame, AVRational{1, rate_}, AV_TIME_BASE_Q),
                       AVSEEK_FLAG_BACKWARD) >= 0;
  }
  seeking_ = false;
  io_->seekable = seekable;
  progressAt_ = bytesRead_;
  if (!ok) return false;
  avcodec_flush_buffers(dec_);
  pending_.clear();
  pendingPos_ = 0;
  skipFrames_ = 0;
  seekTarget_ = frame;
  flushing_ = false;
  ended_ = false;
  lastError_ = 0;
  return true;
}

}  // namespace zbass
