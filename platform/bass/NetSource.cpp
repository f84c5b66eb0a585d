#include "platform/bass/NetSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace zbass {

namespace {

bool HttpUrl(const std::string& u) {
  std::string l = u.substr(0, 8);
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Resolve(const std::string& entry, const std::string& base) {
  if (entry.find("://") != std::string::npos) return entry;
  size_t scheme = base.find("://");
  if (scheme == std::string::npos) return entry;
  size_t hostEnd = base.find('/', scheme + 3);
  if (!entry.empty() && entry[0] == '/')
    return (hostEnd == std::string::npos ? base : base.substr(0, hostEnd)) + entry;
  std::string dir = base.substr(0, base.find_first_of("?#"));
  size_t slash = dir.rfind('/');
  dir = slash == std::string::npos || slash < scheme + 3 ? dir + "/" : dir.substr(0, slash + 1);
  return dir + entry;
}

}  // namespace

std::string FirstPlaylistEntry(const std::string& text, const std::string& base) {
  std::istringstream in(text);
  std::string line, first;
  std::string head = Lower(Trim(text.substr(0, 64)));
  if (head.rfind("[playlist]", 0) == 0) {
    long best = -1;
    while (std::getline(in, line)) {
      line = Trim(line);
      std::string l = Lower(line);
      if (l.rfind("file", 0) != 0) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      long n = std::strtol(line.c_str() + 4, nullptr, 10);
      if (best < 0 || n < best) {
        best = n;
        first = Trim(line.substr(eq + 1));
      }
    }
  } else {
    if (text.find("#EXT-X-") != std::string::npos) return "";  // a segment list, not ours
    while (std::getline(in, line)) {
      line = Trim(line);
      if (line.empty() || line[0] == '#') continue;
      first = line;
      break;
    }
    if (!first.empty() && first.find("://") == std::string::npos &&
        head.rfind("#extm3u", 0) != 0 && Lower(base).find(".m3u") == std::string::npos)
      return "";
  }
  return first.empty() ? "" : Resolve(first, base);
}

class NetReader {
 public:
  AVIOContext* inner = nullptr;
  std::string peek;  // bytes read before decoding began
  size_t peekPos = 0;
  int64_t pos = 0;         // offset of the next byte this reader gives
  std::atomic<int64_t> delivered{0};  // bytes of the stream read so far (in order)
  int64_t size = -1;
  std::vector<uint8_t> held;  // bytes read while opening, passed on the first decoding read
  bool opening = true;
  bool endSent = false;
  DOWNLOADPROC proc = nullptr;
  void* user = nullptr;
  std::atomic<bool> aborted{false};
  // Opening ends by then even when a server sends a byte now and then.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

  bool expired() const { return opening && std::chrono::steady_clock::now() > deadline; }

  ~NetReader() {
    if (inner) avio_closep(&inner);
  }

  static int interrupt(void* self) {
    auto* r = static_cast<NetReader*>(self);
    return r->aborted || r->expired() ? 1 : 0;
  }

  void deliver(const uint8_t* buf, int n, int64_t at) {
    const int64_t done = delivered;
    if (at > done || done - at >= n) return;
    const uint8_t* p = buf + (done - at);
    const int len = int(n - (done - at));
    delivered = done + len;
    if (!proc) return;
    if (opening)
      held.insert(held.end(), p, p + len);
    else
      proc(p, DWORD(len), user);
  }

  void flushHeld() {
    if (held.empty()) return;
    std::vector<uint8_t> h;
    h.swap(held);
    if (proc) proc(h.data(), DWORD(h.size()), user);
  }

  static int read(void* self, uint8_t* buf, int size) {
    auto* r = static_cast<NetReader*>(self);
    if (!r->opening && !r->held.empty()) r->flushHeld();
    if (r->aborted || r->expired()) return AVERROR_EXIT;
    int n;
    if (r->peekPos < r->peek.size()) {
      n = int(std::min<size_t>(size_t(size), r->peek.size() - r->peekPos));
      std::memcpy(buf, r->peek.data() + r->peekPos, size_t(n));
      r->peekPos += size_t(n);
    } else {
      n = avio_read_partial(r->inner, buf, size);
    }
    if (n > 0) {
      r->deliver(buf, n, r->pos);
      r->pos += n;
      return n;
    }
    if ((n == 0 || n == AVERROR_EOF) && r->proc && !r->opening && !r->endSent &&
        (r->size < 0 || r->delivered >= r->size)) {
      r->endSent = true;
      r->proc(nullptr, 0, r->user);
    }
    return n == 0 ? AVERROR_EOF : n;
  }

  static int64_t seek(void* self, int64_t offset, int whence) {
    auto* r = static_cast<NetReader*>(self);
    if (whence & AVSEEK_SIZE) return avio_size(r->inner);
    whence &= ~AVSEEK_FORCE;
    int64_t target = whence == SEEK_CUR ? r->pos + offset
                     : whence == SEEK_END ? avio_size(r->inner) + offset
                                          : offset;
    if (target < 0) return AVERROR(EINVAL);
    const int64_t head = int64_t(r->peek.size());
    if (target < head) {
      // Inside the peeked head: served from memory, the connection waits behind it.
      if (avio_tell(r->inner) != head) {
        int64_t back = avio_seek(r->inner, head, SEEK_SET);
        if (back < 0) return back;
      }
      r->peekPos = size_t(target);
      r->pos = target;
      return target;
    }
    int64_t got = avio_seek(r->inner, target, SEEK_SET);
    if (got < 0) return got;
    r->peekPos = r->peek.size();
    r->pos = got;
    return got;
  }
};

NetSource::NetSource() = default;

NetSource::~NetSource() {
  close();  // the demuxer first: it reads through reader_
  reader_.reset();
}

void NetSource::abort() {
  if (reader_) reader_->aborted = true;
  FfmpegSource::abort();
}

int64_t NetSource::fileLength() const { return reader_ ? reader_->size : -1; }

int64_t NetSource::filePosition() const { return reader_ ? reader_->delivered.load() : 0; }

static int MapNetError(int averr) {
  if (averr == AVERROR(ETIMEDOUT)) return BASS_ERROR_TIMEOUT;
  return BASS_ERROR_FILEOPEN;
}

int NetSource::open(const std::string& url0, const NetOptions& opt) {
  std::string url = url0;
  const DWORD timeout = opt.timeoutMs ? opt.timeoutMs : 5000;  // never wait for ever
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * int64_t(timeout));
  auto fail = [&](int code) {
    return std::chrono::steady_clock::now() > deadline ? BASS_ERROR_TIMEOUT : code;
  };
  for (int depth = 0;; ++depth) {
    if (!HttpUrl(url)) return BASS_ERROR_FILEOPEN;
    auto r = std::make_unique<NetReader>();
    r->proc = opt.proc;
    r->user = opt.user;
    r->deadline = deadline;
    AVIOInterruptCB cb{&NetReader::interrupt, r.get()};
    AVDictionary* o = nullptr;
    std::string us = std::to_string(int64_t(timeout) * 1000);
    av_dict_set(&o, "timeout", us.c_str(), 0);
    av_dict_set(&o, "rw_timeout", us.c_str(), 0);
    av_dict_set(&o, "protocol_whitelist", "http,https,tls,tcp", 0);
    av_dict_set(&o, "user_agent", "Zolta", 0);
    int e = avio_open2(&r->inner, url.c_str(), AVIO_FLAG_READ, &cb, &o);
    av_dict_free(&o);
    if (e < 0) return fail(MapNetError(e));
    // Look at the head: a play list stands for its first entry.
    char* mime = nullptr;
    av_opt_get(r->inner, "mime_type", AV_OPT_SEARCH_CHILDREN, reinterpret_cast<uint8_t**>(&mime));
    std::string type = Lower(mime ? mime : "");
    av_free(mime);
    std::vector<uint8_t> head(4096);
    int have = 0;
    while (have < 512) {
      int n = avio_read_partial(r->inner, head.data() + have, int(head.size()) - have);
      if (n == AVERROR(ETIMEDOUT)) return BASS_ERROR_TIMEOUT;
      if (n <= 0) break;
      have += n;
    }
    if (have == 0) return fail(r->aborted ? BASS_ERROR_FILEOPEN : BASS_ERROR_FILEFORM);
    r->peek.assign(reinterpret_cast<char*>(head.data()), size_t(have));
    int64_t size = avio_size(r->inner);
    r->size = size > 0 ? size : -1;
    std::string path = Lower(url.substr(0, url.find_first_of("?#")));
    bool listLike = type.find("scpls") != std::string::npos ||
                    type.find("mpegurl") != std::string::npos ||
                    (path.size() > 4 && path.compare(path.size() - 4, 4, ".pls") == 0) ||
                    (path.size() > 4 && path.compare(path.size() - 4, 4, ".m3u") == 0) ||
                    Lower(r->peek.substr(0, 10)) == "[playlist]" ||
                    r->peek.rfind("#EXTM3U", 0) == 0;
    if (opt.playlists && listLike && depth < 3) {
      // A play list is small: read it whole (bounded).
      std::string text = r->peek;
      while (text.size() < 65536) {
        int n = avio_read_partial(r->inner, head.data(), int(head.size()));
        if (n <= 0) break;
        text.append(reinterpret_cast<char*>(head.data()), size_t(n));
      }
      std::string next = FirstPlaylistEntry(text, url);
      if (!next.empty()) {
        url = next;
        continue;
      }
    }
    // Bytes of the head go to the callback too.
    r->deliver(reinterpret_cast<const uint8_t*>(r->peek.data()), have, 0);
    r->pos = 0;
    const int bufSize = 32768;
    auto* buf = static_cast<uint8_t*>(av_malloc(bufSize));
    AVIOContext* io = avio_alloc_context(buf, bufSize, 0, r.get(), &NetReader::read, nullptr,
                                         r->inner->seekable ? &NetReader::seek : nullptr);
    if (!io) {
      av_free(buf);
      return BASS_ERROR_MEM;
    }
    io->seekable = r->inner->seekable;
    reader_ = std::move(r);
    AVDictionary* fo = nullptr;
    av_dict_set(&fo, "probesize", "65536", 0);
    av_dict_set(&fo, "analyzeduration", "100000", 0);
    int res = FfmpegSource::open(url, io, &fo);
    av_dict_free(&fo);
    if (res != BASS_OK) return fail(res);
    reader_->opening = false;
    return BASS_OK;
  }
}

}  // namespace zbass
