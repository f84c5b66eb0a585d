/*
 * Runs HTTP requests through one libcurl easy handle per client. Get and Post build their header
 * list, set their own method options on the handle and pass a Sink to Impl::Perform. Perform sets
 * the options they share, runs the transfer and turns a transfer failure, an oversized answer or a
 * status outside 2xx into EHttpError. WriteBody feeds each received chunk into the Sink and stops
 * the transfer once the size cap would be passed. Global libcurl set-up is guarded so it runs once
 * per process.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <initializer_list>
#include <memory>
#include <mutex>

namespace platform {
namespace {

const char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";

// call_once lets both the static initialiser and every constructor call this while
// curl_global_init runs only once; its result is not checked.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Set up before main() and before any worker: done lazily on a worker thread, the set-up
// races the TLS library's own clean-up at process exit, where workers are never joined.
[[maybe_unused]] const bool g_globalReady = (GlobalInit(), true);

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist Headers(std::initializer_list<const char*> lines) {
  Slist list;
  for (const char* line : lines) {
    curl_slist* head = curl_slist_append(list.get(), line);
    if (!head) throw EHttpError("out of memory for request headers");
    // curl_slist_append returns the new head of a list that still contains the old nodes, so the
    // old head is released, not freed, before the new one is adopted. On a failed append the list
    // built so far is freed as the exception leaves.
    list.release();
    list.reset(head);
  }
  return list;
}

struct Sink {
  QByteArray* body = nullptr;  // null: the answer is read and dropped
  long long maxBody = THttpClient::kMaxBodyBytes;
  bool tooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body) {
    // The check comes before anything is appended: with a 16 MiB cap, a body 10 bytes short of it
    // that receives a 20-byte chunk is refused. Returning fewer bytes than n makes libcurl end the
    // transfer with a write error, which Perform reports as "answer too large" because it tests
    // tooLarge first. With no body the chunk is counted as taken and dropped, so a post's answer
    // has no cap.
    if (sink->body->size() + static_cast<long long>(n) > sink->maxBody) {
      sink->tooLarge = true;
      return 0;  // aborts the transfer
    }
    sink->body->append(data, static_cast<qsizetype>(n));
  }
  return n;
}

}  // namespace

struct THttpClient::Impl {
  CURL* curl = nullptr;
  char error[CURL_ERROR_SIZE] = {};  // libcurl keeps the pointer until cleanup
  int connectMs = kDefaultConnectTimeoutMs;
  int totalMs = kDefaultTimeoutMs;
  long long maxBody = kMaxBodyBytes;

  // Each call sets every shared option again, and the method options that Get or Post set just
  // before stay on the handle.
  void Perform(const std::string& url, Sink& sink, const curl_slist* headers) {
    if (!curl) throw EHttpError("HTTP client could not be created");
    // The buffer is cleared so that a message from an earlier request is not reported for a later
    // failure; when it stays empty, curl_easy_strerror gives the text instead.
    error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: a 3xx answer reaches the status check below and throws with its
    // status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // After a name look-up timed out, leave its thread behind instead of waiting for it.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(totalMs));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = curl_easy_perform(curl);
    if (sink.tooLarge) throw EHttpError("answer too large: " + url);
    if (rc != CURLE_OK)
      throw EHttpError(url + ": " + (error[0] ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // For example 200 and 204 pass, while 301 and 404 throw an EHttpError that carries the status.
    if (status < 200 || status > 299)
      throw EHttpError(url + ": HTTP status " + std::to_string(status), status);
  }
};

THttpClient::THttpClient() : d_(new Impl) {
  GlobalInit();
  // curl_easy_init can return null. The client is still built, and Perform throws on its first
  // request.
  d_->curl = curl_easy_init();
}

THttpClient::~THttpClient() {
  if (d_->curl) curl_easy_cleanup(d_->curl);
  delete d_;
}

void THttpClient::SetTimeouts(int connectMs, int totalMs) {
  if (connectMs > 0) d_->connectMs = connectMs;
  if (totalMs > 0) d_->totalMs = totalMs;
}

void THttpClient::SetMaxBodyBytes(long long bytes) {
  // For example 0 or 32 MiB leave the 16 MiB cap, while 1000 sets a cap of 1000 bytes.
  d_->maxBody = bytes > 0 && bytes < kMaxBodyBytes ? bytes : kMaxBodyBytes;
}

QByteArray THttpClient::Get(const std::string& url) {
  const Slist headers = Headers({"Accept: text/html, */*"});
  if (d_->curl) {
    // Skipped when there is no handle; Perform then throws.
    curl_easy_setopt(d_->curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(d_->curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  }
  QByteArray body;
  Sink sink;
  sink.body = &body;
  sink.maxBody = d_->maxBody;
  d_->Perform(url, sink, headers.get());
  return body;
}

void THttpClient::Post(const std::string& url, const TFormFields& fields) {
  const QByteArray body = fields.Body();
  const Slist headers = Headers({"Accept: text/html, */*",
                                 "Content-Type: application/x-www-form-urlencoded", "Expect:"});
  if (d_->curl) {
    curl_easy_setopt(d_->curl, CURLOPT_POST, 1L);
    // The size is set before COPYPOSTFIELDS so libcurl copies exactly that many bytes instead of
    // measuring a C string. After the copy the local body may go when Post returns. The empty
    // "Expect:" line stops libcurl from sending that header.
    curl_easy_setopt(d_->curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(d_->curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(d_->curl, CURLOPT_COPYPOSTFIELDS, body.constData());
  }
  // A sink without a body drops the answer.
  Sink sink;
  d_->Perform(url, sink, headers.get());
}

}  // namespace platform
