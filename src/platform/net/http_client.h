#pragma once
// Small synchronous HTTP(S) client over libcurl for the update service and
// installer downloads. Every call blocks the calling (worker) thread; an
// AbortHandle wakes it at once from any other thread.
//
// Certificates are always verified, peer and host name, against the system
// store; a test can add one extra trusted certificate through the options.
// Only http and https are spoken, also on redirects, and a transfer that
// started on https never follows a redirect down to plain http. Proxies come
// from the environment (http_proxy, https_proxy, no_proxy, all_proxy).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace net {

// Error codes of a request refused before anything is sent.
inline constexpr int kErrorPathNotFound = 3;      // empty URL
inline constexpr int kErrorInvalidParameter = 87;  // method other than GET or POST

inline constexpr std::string_view kUserAgent = "WinHTTP Client/1.0";
inline constexpr size_t kMaxReplyBytes = 102400;
inline constexpr uint64_t kMaxDownloadBytes = 512ull * 1024 * 1024;

struct HttpOptions {
  long connectTimeoutMs = 60000;  // establishing the connection (incl. TLS)
  long stallTimeoutMs = 30000;    // no byte sent or received for this long ends the transfer
  size_t maxReplyBytes = kMaxReplyBytes;         // HttpRequest: a longer reply is not used
  uint64_t maxDownloadBytes = kMaxDownloadBytes;  // DownloadFile: a larger file is refused
  // Tests only: a PEM certificate trusted in addition to the system store.
  std::filesystem::path extraCaFileForTesting;
};

// Wakes a transfer blocked in another thread. Once aborted, every transfer
// using this handle ends at once (as Failure::Aborted) until Reset().
// Abort() is cheap and safe from any thread, also from an event's set hook.
class AbortHandle {
 public:
  AbortHandle() = default;
  AbortHandle(const AbortHandle&) = delete;
  AbortHandle& operator=(const AbortHandle&) = delete;

  void Abort();
  void Reset();
  bool Aborted() const { return aborted_.load(std::memory_order_acquire); }

 private:
  friend class Transfer;
  // The transfer running on this handle registers its multi handle so that
  // Abort() can wake its poll.
  void Attach(void* multi);
  void Detach();
  std::atomic<bool> aborted_{false};
  std::mutex mutex_;
  void* multi_ = nullptr;  // CURLM*, guarded by mutex_
};

enum class Failure {
  None,
  BadUrl,          // empty or malformed URL, or a scheme other than http/https (error 3)
  BadMethod,       // not GET or POST (error 87)
  NotSent,         // name resolution, connection, proxy or TLS (incl. certificate) failure
  TimedOut,        // connect time-out or no progress for stallTimeoutMs
  Aborted,         // AbortHandle::Abort()
  HttpStatus,      // the server answered with a status outside 200-299
  TooLarge,        // reply above maxReplyBytes / download above maxDownloadBytes
  Truncated,       // the connection ended before the announced length
  Empty,           // download of 0 bytes
  LocalFile,       // the local file could not be written or renamed
  Transfer,        // any other transfer error
};

const char* FailureName(Failure failure);

struct HttpResult {
  // Reply bytes, or -1 on failure (then `failure`, `error` and `message` say why).
  long long bytes = -1;
  Failure failure = Failure::None;
  int error = 0;          // 3, 87, or the libcurl code of a transfer failure
  bool sent = false;      // the request reached the server (false: "NO_LINK_SERVER")
  long status = 0;        // HTTP status of the final response, 0 when none came
  bool secure = false;    // came over https with a verified certificate, no plain-http hop
  std::string body;       // the reply; empty unless bytes >= 0
  std::string contentType;
  std::string message;    // human-readable reason of a failure
};

// One request. method is "GET" or "POST" (any case). For POST the body is
// sent as is (with "Content-Type: application/x-www-form-urlencoded" and
// "Accept:application/prs.Vorne.v1+json"); GET sends no body.
HttpResult HttpRequest(std::string_view method, std::string_view url, std::string_view body,
                       const HttpOptions& options = {}, AbortHandle* abort = nullptr);

// total: bytes announced by the server, 0 when it announced none (progress
// is then in bytes); done: bytes received so far. Called on the calling
// thread, at most once per whole percent when the total is known (once per
// MiB otherwise), and once more with the final count on success. It never
// signals failure: the result of DownloadFile does.
using ProgressCallback = std::function<void(double total, double done)>;

struct DownloadResult {
  bool ok = false;
  Failure failure = Failure::None;
  int error = 0;
  long status = 0;
  uint64_t bytes = 0;    // written to the file (on success)
  std::string sha256;    // lower-case hex of the file's SHA-256 (on success)
  std::string message;
};

// Downloads url into file. Data goes to a temporary file beside it, which is
// renamed over file only when the download completed: a non-2xx status, a
// transfer shorter than the announced length, an empty body or one above
// maxDownloadBytes leave no file (an existing file of that name is removed
// too, so that nothing stale is taken for the download).
DownloadResult DownloadFile(std::string_view url, const std::filesystem::path& file,
                            const ProgressCallback& progress, const HttpOptions& options = {},
                            AbortHandle* abort = nullptr);

// Lower-case hex SHA-256 of a file's contents; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);

}  // namespace net
