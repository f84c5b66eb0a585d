#include "platform/bass/NetSource.h"
#include "platform/bass/NetReader.h"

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

NetSource::NetSource() = default;

NetSource::~NetSource() {
  if (reader_) reader_->abort();
  close();  // the demuxer first: it reads through reader_
  if (reader_) reader_->finish();
  reader_.reset();
}

void NetSource::abort() {
  if (reader_) reader_->abort();
  FfmpegSource::abort();
}

int64_t NetSource::fileLength() const { return reader_ ? reader_->size() : -1; }

int64_t NetSource::filePosition() const { return reader_ ? reader_->downloaded() : 0; }

bool NetSource::seek(int64_t frame) {
  // Without byte ranges a later point is reached by reading on to it, on the caller's
  // thread and at the server's pace: only what has come, or nearly, is sought. The byte a
  // frame lies at is taken as its share of the size.
  if (reader_ && !reader_->seekable()) {
    const int64_t size = reader_->size(), frames = lengthFrames();
    if (size > 0 && frames > 0 && frame > 0 &&
        !reader_->arrived(int64_t(double(size) * double(frame) / double(frames))))
      return false;
  }
  return FfmpegSource::seek(frame);
}

// Demuxers of the formats a network stream may carry.
constexpr char kNetFormats[] = "mp3,ogg,wav,aiff";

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
    auto r = std::make_shared<NetReader>(opt.proc, opt.user, deadline);
    // Whatever way this pass ends, the download thread of a reader not kept ends with it.
    struct Finish {
      std::shared_ptr<NetReader>* r;
      ~Finish() {
        if (*r) (*r)->finish();
      }
    } finish{&r};
    int e = r->connect(url, int64_t(timeout));
    if (e < 0) return fail(MapNetError(e));
    // Look at the head: a play list stands for its first entry.
    std::string type = Lower(r->mimeType());
    std::string head = r->head(512, &e);
    if (head.empty()) {
      if (e == AVERROR(ETIMEDOUT)) return BASS_ERROR_TIMEOUT;
      return fail(e == AVERROR_EXIT ? BASS_ERROR_FILEOPEN : BASS_ERROR_FILEFORM);
    }
    std::string path = Lower(url.substr(0, url.find_first_of("?#")));
    bool listLike = type.find("scpls") != std::string::npos ||
                    type.find("mpegurl") != std::string::npos ||
                    (path.size() > 4 && path.compare(path.size() - 4, 4, ".pls") == 0) ||
                    (path.size() > 4 && path.compare(path.size() - 4, 4, ".m3u") == 0) ||
                    Lower(head.substr(0, 10)) == "[playlist]" || head.rfind("#EXTM3U", 0) == 0;
    if (opt.playlists && listLike && depth < 3) {
      // A play list is small: read it whole (bounded).
      std::string text = r->head(65536, &e).substr(0, 65536);
      std::string next = FirstPlaylistEntry(text, url);
      if (!next.empty()) {
        url = next;
        continue;
      }
    }
    r->releaseDelivery();  // what came so far, then the rest as it comes
    const int bufSize = 32768;
    auto* buf = static_cast<uint8_t*>(av_malloc(bufSize));
    // Without byte ranges the reader still knows the size and seeks within what it holds.
    AVIOContext* io =
        avio_alloc_context(buf, bufSize, 0, r.get(), &NetReader::read, nullptr, &NetReader::seek);
    if (!io) {
      av_free(buf);
      return BASS_ERROR_MEM;
    }
    io->seekable = r->seekable() ? AVIO_SEEKABLE_NORMAL : 0;
    reader_ = r;
    AVDictionary* fo = nullptr;
    av_dict_set(&fo, "probesize", "65536", 0);
    av_dict_set(&fo, "analyzeduration", "100000", 0);
    OpenRules rules;
    rules.formats = kNetFormats;
    rules.protocols = "http,https,tcp,tls";
    rules.deadline = deadline;
    int res = FfmpegSource::open(url, io, &fo, rules);
    av_dict_free(&fo);
    if (res != BASS_OK) return fail(res);
    reader_->opened();
    r.reset();  // kept as reader_
    return BASS_OK;
  }
}

}  // namespace zbass
