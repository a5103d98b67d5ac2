/*
 * Runs blocking HTTP GET and POST requests and file downloads through libcurl. HttpRequest and
 * DownloadFile each check the URL with NormaliseUrl, build a Transfer and give it a write callback
 * with its own sink. They then call Run and turn the libcurl code, the HTTP status and the sink's
 * flags into a Failure and a message. Transfer drives one easy handle in a private multi handle
 * with a poll loop, so an attached AbortHandle can wake it and a millisecond stall timer can end
 * it. TLS certificates come from SharedTrustStore through an SSL context callback. Downloads go to
 * a hidden temporary file, are hashed on the way, and are renamed into place only when every check
 * passes.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/net/sha256.h"
#include "platform/net/trust_store.h"

namespace net {

namespace {

// The function-local static makes curl_global_init run once per process, even with concurrent
// callers. Every Transfer calls this before it creates handles.
void GlobalInitOnce() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// Compares byte by byte, ignoring ASCII case. The cast to unsigned char keeps std::tolower defined
// for bytes above 127. For example, "HTTP" and "http" match, but "http" and "https" fail on length
// at once.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsHttps(std::string_view url) {
  return url.size() >= 8 && EqualsNoCase(url.substr(0, 8), "https://");
}

// Checks a URL and returns it in the form libcurl is given: spaces and other
// characters that may not appear in a URL are escaped. Empty on refusal.
std::string NormaliseUrl(std::string_view url, std::string* why) {
  // An empty return means refusal to callers, so an empty input is rejected here with its own
  // reason, before any libcurl handle exists.
  if (url.empty()) {
    *why = "empty URL";
    return {};
  }
  // The unique_ptr frees the CURLU handle on every return path below.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  // curl_url_set needs a NUL-terminated string, which a string_view does not promise.
  const std::string text(url);
  // CURLU_NON_SUPPORT_SCHEME lets any scheme parse, so the check below can name it in the message.
  // URLENCODE and ALLOW_SPACE escape a space as %20 instead of refusing the URL.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(),
                              CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    *why = "malformed URL";
    return {};
  }
  char* scheme = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    *why = "URL without scheme";
    return {};
  }
  // Copied before curl_free, so the text outlives libcurl's buffer.
  const std::string schemeText = scheme;
  curl_free(scheme);
  if (!EqualsNoCase(schemeText, "http") && !EqualsNoCase(schemeText, "https")) {
    *why = "scheme other than http or https: " + schemeText;
    return {};
  }
  // Reads the whole URL back in libcurl's escaped form. This is the string later handed to
  // CURLOPT_URL.
  char* full = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
    *why = "malformed URL";
    return {};
  }
  std::string result = full;
  curl_free(full);
  return result;
}

// Gives the connection the shared trust store (the system's certificates,
// and for tests the extra one). Without a store the connection fails.
CURLcode UseTrustStore(CURL*, void* sslCtx, void* userData) {
  // userData is the extraCaFileForTesting path that Configure registers. It is dereferenced here,
  // so the options must outlive the transfer.
  const auto* extra = static_cast<const std::filesystem::path*>(userData);
  // Returns a store carrying one extra reference for this caller, or null when nothing could be
  // loaded.
  X509_STORE* store = SharedTrustStore(*extra);
  // Ends the TLS handshake; FailureOf maps this code to NotSent.
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  // set1 takes its own reference, so the caller's reference is dropped next while the cached store
  // stays alive.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslCtx), store);
  X509_STORE_free(store);  // the context holds its own reference
  return CURLE_OK;
}

// Folds libcurl codes into coarser Failure classes. Every resolution, connection, proxy and
// certificate error becomes NotSent, and any code not listed becomes Transfer.
Failure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return Failure::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return Failure::BadUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SEND_ERROR: return Failure::NotSent;
    // Run also returns this code for a stall, so both the connect time-out and a stall land here.
    case CURLE_OPERATION_TIMEDOUT: return Failure::TimedOut;
    case CURLE_ABORTED_BY_CALLBACK: return Failure::Aborted;
    // Raised by CURLOPT_MAXFILESIZE_LARGE when the announced length is above the limit.
    case CURLE_FILESIZE_EXCEEDED: return Failure::TooLarge;
    case CURLE_PARTIAL_FILE: return Failure::Truncated;
    default: return Failure::Transfer;
  }
}

}  // namespace

// Short labels for messages. The final "?" only answers a value outside the enum.
const char* FailureName(Failure failure) {
  switch (failure) {
    case Failure::None: return "none";
    case Failure::BadUrl: return "bad URL";
    case Failure::BadMethod: return "bad method";
    case Failure::NotSent: return "not sent";
    case Failure::TimedOut: return "timed out";
    case Failure::Aborted: return "aborted";
    case Failure::HttpStatus: return "HTTP status";
    case Failure::TooLarge: return "too large";
    case Failure::Truncated: return "truncated";
    case Failure::Empty: return "empty";
    case Failure::LocalFile: return "local file";
    case Failure::Transfer: return "transfer";
  }
  return "?";
}

// The flag is stored before the lock is taken, so a Run loop woken by curl_multi_wakeup sees it.
// Waking under the mutex means Detach cannot slip in and let the multi handle be freed between the
// null check and the call.
void AbortHandle::Abort() {
  aborted_.store(true, std::memory_order_release);
  std::lock_guard lock(mutex_);
  if (multi_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Only clears the flag; a transfer that already ended as Aborted stays ended.
void AbortHandle::Reset() { aborted_.store(false, std::memory_order_release); }

// Transfer::Run calls this once its easy handle is in the multi handle. A later Attach replaces
// the earlier one.
void AbortHandle::Attach(void* multi) {
  std::lock_guard lock(mutex_);
  multi_ = multi;
}

void AbortHandle::Detach() {
  std::lock_guard lock(mutex_);
  multi_ = nullptr;
}

// One easy handle driven through its own multi handle, so that a blocked
// transfer sleeps in curl_multi_poll and can be woken by AbortHandle. The
// stall time-out is kept here with millisecond resolution (libcurl's low
// speed limit counts whole seconds).
class Transfer {
 public:
  // Either handle may be null when libcurl cannot allocate it, so callers check Valid before
  // Configure or Run. options is kept by reference and must outlive the Transfer.
  Transfer(const HttpOptions& options, AbortHandle* abort) : options_(options), abort_(abort) {
    GlobalInitOnce();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
  }
  // Detach runs first, so a concurrent Abort can no longer wake a multi handle that is about to be
  // cleaned up. The easy handle leaves the multi handle before either is freed.
  ~Transfer() {
    if (abort_ != nullptr) abort_->Detach();
    if (multi_ != nullptr && easy_ != nullptr && added_) curl_multi_remove_handle(multi_, easy_);
    if (headers_ != nullptr) curl_slist_free_all(headers_);
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  bool Valid() const { return easy_ != nullptr && multi_ != nullptr; }
  CURL* Easy() const { return easy_; }

  // Must run before Run. It gives libcurl pointers to this object (the progress data and the error
  // buffer) and into options_, so the Transfer must not move or die before the transfer ends.
  void Configure(const std::string& url) {
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // libcurl copies string options, so the temporary std::string may end with this statement.
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // A transfer that started on https stays on https: a redirect down to
    // plain http would let anyone on the path answer in the server's name.
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    // At most five redirects are followed; one more ends in a libcurl error that FailureOf maps to
    // Transfer.
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    // This limit covers only connection setup. Once connected, the stall timer in Run and
    // OnProgress takes over.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    // libcurl would parse the whole system bundle for every connection; the
    // same certificates come from one store loaded once instead.
    curl_easy_setopt(easy_, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &UseTrustStore);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, &options_.extraCaFileForTesting);
    // Progress callbacks must stay on, because OnProgress performs the stall and abort checks
    // during perform.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // libcurl writes its detailed message here, and ErrorText prefers it over the generic text for
    // the code.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
  }

  // The list reaches libcurl only in Run, so every header must be added before Run is called.
  void AddHeader(const char* line) { headers_ = curl_slist_append(headers_, line); }

  // Runs the transfer to its end; the libcurl result, or
  // CURLE_ABORTED_BY_CALLBACK when aborted, CURLE_OPERATION_TIMEDOUT when
  // stalled.
  CURLcode Run() {
    if (headers_ != nullptr) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    // added_ stays false on failure, so the destructor does not remove a handle that was never
    // added.
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    added_ = true;
    // From here on, Abort() can wake curl_multi_poll.
    if (abort_ != nullptr) abort_->Attach(multi_);
    // The idle clock counts only after OnProgress has seen a connection; it restarts then.
    lastActivity_ = Clock::now();
    for (;;) {
      // Checked every round, so an Abort between polls ends the loop without another perform.
      if (abort_ != nullptr && abort_->Aborted()) return CURLE_ABORTED_BY_CALLBACK;
      int running = 0;
      if (curl_multi_perform(multi_, &running) != CURLM_OK) return CURLE_RECV_ERROR;
      // Zero running handles means the transfer ended; its result is read from the message queue
      // below.
      if (running == 0) break;
      // OnProgress may have set stalled_ during perform; that is reported as a time-out, not a
      // callback abort.
      if (stalled_) return CURLE_OPERATION_TIMEDOUT;
      // Before a connection exists, the loop wakes at least once a second to check for an abort.
      // Connect time-outs are left to libcurl.
      int waitMs = 1000;
      if (connected_) {
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity_).count();
        if (idle >= options_.stallTimeoutMs) {
          stalled_ = true;
          return CURLE_OPERATION_TIMEDOUT;
        }
        // Sleeps no longer than the stall deadline. For example, with stallTimeoutMs 30000 and
        // idle 29400, the wait is 600 ms instead of 1000.
        waitMs = static_cast<int>(std::min<long long>(waitMs, options_.stallTimeoutMs - idle));
      }
      // std::max keeps the wait at least 1 ms. curl_multi_wakeup from Abort ends the wait early.
      if (curl_multi_poll(multi_, nullptr, 0, std::max(waitMs, 1), nullptr) != CURLM_OK) return CURLE_RECV_ERROR;
    }
    // The transfer can end in the last perform after OnProgress returned 1 for a stall; that still
    // counts as a time-out.
    if (stalled_) return CURLE_OPERATION_TIMEDOUT;
    int left = 0;
    // The first CURLMSG_DONE carries the easy handle's result. Without such a message, the
    // transfer is reported as a receive error.
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg == CURLMSG_DONE) return msg->data.result;
    }
    return CURLE_RECV_ERROR;
  }

  // Stays 0 until a status line arrives. After redirects, it is the status of the last response.
  long Status() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  // The connection (and TLS) was up and the request went out.
  bool RequestWent() const {
    // Pre-transfer time stays 0 when the transfer never reached sending, and HttpResult::sent is
    // read from that.
    curl_off_t pretransferUs = 0;
    curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &pretransferUs);
    return pretransferUs > 0;
  }

  std::string ErrorText(CURLcode code) const {
    // A stall gets its own text, since libcurl's message would speak of a callback abort.
    if (code == CURLE_OPERATION_TIMEDOUT && stalled_) return "no progress for " + std::to_string(options_.stallTimeoutMs) + " ms";
    if (errorText_[0] != '\0') return errorText_;
    return curl_easy_strerror(code);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // libcurl calls this during perform; a nonzero return ends the transfer with
  // CURLE_ABORTED_BY_CALLBACK. Any change in the byte counts resets the idle clock. Counts that
  // stay the same only count as idle once the connection is up.
  static int OnProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(self);
    if (!t->connected_) {
      curl_off_t connectUs = 0;
      // A nonzero connect time marks the connection as up. The idle clock restarts here, so time
      // spent connecting is not charged to the stall limit.
      curl_easy_getinfo(t->easy_, CURLINFO_CONNECT_TIME_T, &connectUs);
      if (connectUs > 0) {
        t->connected_ = true;
        t->lastActivity_ = Clock::now();
      }
    }
    if (dlNow != t->lastDl_ || ulNow != t->lastUl_) {
      t->lastDl_ = dlNow;
      t->lastUl_ = ulNow;
      t->lastActivity_ = Clock::now();
    } else if (t->connected_) {
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t->lastActivity_).count();
      // For example, with stallTimeoutMs 30000, counts unchanged for 30000 ms or more end the
      // transfer here.
      if (idle >= t->options_.stallTimeoutMs) {
        t->stalled_ = true;
        return 1;  // ends the transfer; reported as a time-out
      }
    }
    if (t->abort_ != nullptr && t->abort_->Aborted()) return 1;
    return 0;
  }

  const HttpOptions& options_;
  AbortHandle* abort_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  curl_slist* headers_ = nullptr;
  // Tells the destructor whether the easy handle must be removed from the multi handle.
  bool added_ = false;
  // connected_ and stalled_ are written by OnProgress inside perform and read by Run between
  // performs, all on the same thread.
  bool connected_ = false;
  bool stalled_ = false;
  // Byte counts seen at the previous callback; any difference counts as progress.
  curl_off_t lastDl_ = 0;
  curl_off_t lastUl_ = 0;
  Clock::time_point lastActivity_;
  char errorText_[CURL_ERROR_SIZE] = {};
};

namespace {

// Only 200-299 succeed. For example, 204 passes, while 304 and 404 do not.
bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

// The write target for HttpRequest. limit is maxReplyBytes, and tooLarge tells HttpRequest why the
// write callback failed.
struct ReplySink {
  Transfer* transfer;
  std::string* body;
  size_t limit;
  bool tooLarge = false;
};

// Returning CURL_WRITEFUNC_ERROR makes libcurl end the transfer with a write error. That is why
// HttpRequest checks tooLarge before it looks at the code.
size_t WriteReply(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<ReplySink*>(user);
  const size_t n = size * count;
  // The body of an error status is never used: read past it, whatever its size.
  if (!IsSuccessStatus(sink->transfer->Status())) return n;
  // For example, with a limit of 102400 and 100000 bytes held, a 3000-byte chunk is refused and a
  // 2400-byte chunk is kept.
  if (sink->body->size() + n > sink->limit) {
    sink->tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  sink->body->append(data, n);
  return n;
}

}  // namespace

// Checks the method and URL before any network use, then runs one transfer. Failures are reported
// in this order: reply too large, transfer error or abort, non-2xx status. sent, status,
// contentType and secure are filled on every path that reached Run.
HttpResult HttpRequest(std::string_view method, std::string_view url, std::string_view body,
                       const HttpOptions& options, AbortHandle* abort) {
  HttpResult result;
  // Refused with kErrorPathNotFound before NormaliseUrl or libcurl is touched.
  if (url.empty()) {
    result.failure = Failure::BadUrl;
    result.error = kErrorPathNotFound;
    result.message = "empty URL";
    return result;
  }
  // Method names match in any case, so "post" means POST. Anything else, such as "PUT", ends here
  // with kErrorInvalidParameter.
  const bool post = EqualsNoCase(method, "POST");
  if (!post && !EqualsNoCase(method, "GET")) {
    result.failure = Failure::BadMethod;
    result.error = kErrorInvalidParameter;
    result.message = "method other than GET or POST: " + std::string(method);
    return result;
  }
  std::string why;
  const std::string target = NormaliseUrl(url, &why);
  if (target.empty()) {
    result.failure = Failure::BadUrl;
    result.error = kErrorPathNotFound;
    result.message = why;
    return result;
  }

  // Lives until return, so the pointers handed to libcurl below (the sink, the reply and the body)
  // stay valid through Run.
  Transfer transfer(options, abort);
  if (!transfer.Valid()) {
    result.failure = Failure::Transfer;
    result.error = CURLE_FAILED_INIT;
    result.message = "libcurl could not be initialised";
    return result;
  }
  transfer.Configure(target);
  CURL* easy = transfer.Easy();
  std::string reply;
  // The sink points at the transfer so the write callback can read the status of the response
  // being received.
  ReplySink sink{&transfer, &reply, options.maxReplyBytes};
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteReply);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  if (post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // An explicit size lets the body hold any bytes and need not be NUL-terminated.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl does not copy POSTFIELDS, so the caller's body is read in place while Run blocks.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    transfer.AddHeader("Content-Type: application/x-www-form-urlencoded");
    transfer.AddHeader("Accept:application/prs.Vorne.v1+json");
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    transfer.AddHeader("Accept:application/prs.Vorne.v1+json");
  }
  // No "Expect: 100-continue" round trip for the small form bodies.
  transfer.AddHeader("Expect:");

  const CURLcode code = transfer.Run();
  // Read after Run, so an abort is reported as Aborted whatever code libcurl returned.
  const bool aborted = abort != nullptr && abort->Aborted();
  result.status = transfer.Status();
  result.sent = transfer.RequestWent();
  char* contentType = nullptr;
  // The string belongs to the easy handle, so it is copied before the Transfer is destroyed.
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr) {
    result.contentType = contentType;
  }
  char* effective = nullptr;
  // The URL of the last hop after any redirects.
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
  // Redirects from an https start are held to https, so an https end means
  // every hop was verified.
  result.secure = IsHttps(target) && effective != nullptr && IsHttps(effective);

  // Checked first, because the refused write makes libcurl return a write error that would
  // otherwise read as a generic transfer failure.
  if (sink.tooLarge) {
    result.failure = Failure::TooLarge;
    result.error = code;
    result.message = "reply longer than " + std::to_string(options.maxReplyBytes) + " bytes";
    return result;
  }
  if (code != CURLE_OK) {
    result.failure = aborted ? Failure::Aborted : FailureOf(code);
    result.error = code;
    result.message = aborted ? "aborted" : transfer.ErrorText(code);
    return result;
  }
  // The transfer succeeded but with an error status. WriteReply skipped the body, bytes stays -1
  // and error stays 0.
  if (!IsSuccessStatus(result.status)) {
    result.failure = Failure::HttpStatus;
    result.message = "HTTP status " + std::to_string(result.status);
    return result;
  }
  result.bytes = static_cast<long long>(reply.size());
  result.body = std::move(reply);
  return result;
}

namespace {

// Receives a download into an open temporary file, hashing as it goes.
struct DownloadSink {
  Transfer* transfer = nullptr;
  int fd = -1;
  uint64_t limit = 0;
  // Points at the caller's callback, which may be empty; Report tests it before calling.
  const ProgressCallback* progress = nullptr;
  Sha256 hash;
  uint64_t done = 0;
  curl_off_t total = -1;  // -1 not yet known
  // The last whole percent reported, so each percent is reported once.
  int lastPercent = -1;
  // The byte count at the last report, used for the once-per-MiB rule and for the final report.
  uint64_t lastReported = 0;
  bool reportedAny = false;
  // Set when the write callback refused data. DownloadFile reports it ahead of the libcurl code,
  // which is then only a write error.
  Failure refused = Failure::None;
  long refusedStatus = 0;
  std::string message;

  // An unknown total is passed as 0, so the callback then tracks plain bytes.
  void Report() {
    if (*progress) (*progress)(static_cast<double>(total > 0 ? total : 0), static_cast<double>(done));
    lastReported = done;
    reportedAny = true;
  }
};

// The first call checks the status and reads the announced length. total also marks that this was
// done: it becomes 0 when nothing was announced.
size_t WriteDownload(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<DownloadSink*>(user);
  const size_t n = size * count;
  if (sink->total < 0) {
    const long status = sink->transfer->Status();
    // An error-status body is refused at its first byte, so none of it reaches the file.
    if (status < 200 || status > 299) {
      sink->refused = Failure::HttpStatus;
      sink->refusedStatus = status;
      sink->message = "HTTP status " + std::to_string(status);
      return CURL_WRITEFUNC_ERROR;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(sink->transfer->Easy(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    sink->total = length > 0 ? length : 0;
  }
  // A chunk that would take done past the limit fails the transfer; DownloadFile then removes the
  // partial file.
  if (sink->done + n > sink->limit) {
    sink->refused = Failure::TooLarge;
    sink->message = "download larger than " + std::to_string(sink->limit) + " bytes";
    return CURL_WRITEFUNC_ERROR;
  }
  size_t off = 0;
  // write may store less than asked, so the loop goes on from the offset until the whole chunk is
  // on disk, and retries after a signal interruption.
  while (off < n) {
    const ssize_t w = ::write(sink->fd, data + off, n - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      sink->refused = Failure::LocalFile;
      sink->message = std::string("cannot write the download: ") + std::strerror(errno);
      return CURL_WRITEFUNC_ERROR;
    }
    off += static_cast<size_t>(w);
  }
  // Hashed only after the whole chunk is written, so the digest covers exactly the file's bytes.
  sink->hash.Update(reinterpret_cast<const uint8_t*>(data), n);
  sink->done += n;
  if (sink->total > 0) {
    // Integer percent: for example, 5000000 of 20000000 bytes gives 25, and later chunks that stay
    // at 25 trigger no report.
    const int percent = static_cast<int>(sink->done * 100 / static_cast<uint64_t>(sink->total));
    if (percent != sink->lastPercent) {
      sink->lastPercent = percent;
      sink->Report();
    }
  } else if (sink->done - sink->lastReported >= (1u << 20)) {
    sink->Report();
  }
  return n;
}

}  // namespace

// Removes any file of the target name, downloads into a temporary file beside it, and renames only
// when nothing failed. Failures are chosen in this order: sink refusal, libcurl error or abort,
// non-2xx status, short transfer, empty body, then close and rename. Every failure after mkstemp
// removes the temporary file.
DownloadResult DownloadFile(std::string_view url, const std::filesystem::path& file,
                            const ProgressCallback& progress, const HttpOptions& options, AbortHandle* abort) {
  DownloadResult result;
  // Collects the errors of the filesystem calls, so none of them throws.
  std::error_code ec;
  // Whatever happens below, no earlier file of this name is taken for this download.
  std::filesystem::remove(file, ec);

  std::string why;
  const std::string target = NormaliseUrl(url, &why);
  if (target.empty()) {
    result.failure = Failure::BadUrl;
    result.error = kErrorPathNotFound;
    result.message = why;
    return result;
  }

  // A hidden name beside the file, so the rename stays on one file system.
  std::string hidden(".");
  // For example, /tmp/app.bin gives the template /tmp/.app.bin.XXXXXX. mkstemp rewrites the six
  // X's in place, which is why tempName is a mutable string.
  hidden.append(file.filename().string()).append(".XXXXXX");
  std::string tempName = (file.parent_path() / hidden).string();
  // mkstemp creates and opens a file with a name that did not exist before.
  const int fd = ::mkstemp(tempName.data());
  // Nothing exists yet that would need removing.
  if (fd < 0) {
    result.failure = Failure::LocalFile;
    result.message = "cannot create a file beside " + file.string() + ": " + std::strerror(errno);
    return result;
  }
  const std::filesystem::path tempPath = tempName;

  Transfer transfer(options, abort);
  if (!transfer.Valid()) {
    ::close(fd);
    std::filesystem::remove(tempPath, ec);
    result.failure = Failure::Transfer;
    result.error = CURLE_FAILED_INIT;
    result.message = "libcurl could not be initialised";
    return result;
  }
  transfer.Configure(target);
  CURL* easy = transfer.Easy();
  DownloadSink sink;
  sink.transfer = &transfer;
  sink.fd = fd;
  sink.limit = options.maxDownloadBytes;
  sink.progress = &progress;
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteDownload);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  // Larger reads: fewer system calls and callbacks for installers of many MiB.
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
  // Refused before a byte is written when the announced length is too large.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxDownloadBytes));

  const CURLcode code = transfer.Run();
  const bool aborted = abort != nullptr && abort->Aborted();
  result.status = transfer.Status();
  curl_off_t announced = -1;
  // Stays -1 when no length was announced. Otherwise it is compared with the bytes written to
  // catch a cut-off transfer.
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);

  Failure failure = Failure::None;
  // A refusal from WriteDownload comes first, because libcurl then only reports a write error,
  // which says less.
  if (sink.refused != Failure::None) {
    failure = sink.refused;
    result.message = sink.message;
  } else if (code != CURLE_OK) {
    failure = aborted ? Failure::Aborted : FailureOf(code);
    result.error = code;
    result.message = aborted ? "aborted" : transfer.ErrorText(code);
  } else if (!IsSuccessStatus(result.status)) {
    failure = Failure::HttpStatus;
    result.message = "HTTP status " + std::to_string(result.status);
  } else if (announced > 0 && static_cast<uint64_t>(announced) != sink.done) {
    failure = Failure::Truncated;
    result.message = "received " + std::to_string(sink.done) + " of " + std::to_string(announced) + " bytes";
  } else if (sink.done == 0) {
    failure = Failure::Empty;
    result.message = "the server sent no data";
  }
  // On the success path a close failure is reported, since written data may not have been stored.
  // On a failure path the descriptor is closed without looking at the result.
  if (failure == Failure::None && ::close(fd) != 0) {
    failure = Failure::LocalFile;
    result.message = std::string("cannot write the download: ") + std::strerror(errno);
  } else if (failure != Failure::None) {
    ::close(fd);
  }
  if (failure == Failure::None) {
    // Replaces any file of that name. The temporary file sits in the same folder, so the rename
    // stays on one file system.
    std::filesystem::rename(tempPath, file, ec);
    if (ec) {
      failure = Failure::LocalFile;
      result.message = "cannot rename the download into place: " + ec.message();
    }
  }
  if (failure != Failure::None) {
    std::filesystem::remove(tempPath, ec);
    result.failure = failure;
    return result;
  }
  // Sends a final report with the full count unless the last report already had it. A download too
  // small to trigger any report still gets one.
  if (sink.done != sink.lastReported || !sink.reportedAny) sink.Report();
  result.ok = true;
  result.bytes = sink.done;
  // Finishes the hash over exactly the bytes written to the file.
  result.sha256 = sink.hash.FinalHex();
  return result;
}

// Reads the file in 64 KiB blocks. An open or read failure returns an empty string, which is how
// callers tell it apart from a digest. O_CLOEXEC keeps the descriptor out of child processes.
std::string FileSha256(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  Sha256 hash;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 16]);
  for (;;) {
    // A read interrupted by a signal is retried; 0 marks the end of the file.
    const ssize_t n = ::read(fd, buffer.get(), 1 << 16);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return {};
    }
    if (n == 0) break;
    hash.Update(buffer.get(), static_cast<size_t>(n));
  }
  ::close(fd);
  return hash.FinalHex();
}

}  // namespace net
