// DownloadFile against a local HTTPS server: complete downloads land in
// place with their checksum, everything else leaves no file behind.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include "local_https_server.h"
#include "platform/net/http_client.h"
#include "platform/sys/event.h"
#include "test_env.h"

namespace {

using talvo::test::LocalHttpServer;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Published SHA-256 test vectors.
constexpr const char* kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kSha256MillionA = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records every progress call as (total, done), in order. The callback captures this, so the log
// must outlive the download call that uses it.
struct ProgressLog {
  std::vector<std::pair<double, double>> calls;
  net::ProgressCallback Callback() {
    return [this](double total, double done) { calls.emplace_back(total, done); };
  }
};

class DownloadFileTest : public ::testing::Test {
 protected:
  // Routes must be registered before server_.Start(). Each route stands for one outcome that the
  // tests below expect from DownloadFile.
  void SetUp() override {
    auto& r = server_.Routes();
    r.Get("/abc.exe", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("abc", "application/octet-stream");
    });
    r.Get("/million.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1000000, 'a'), "application/octet-stream");
    });
    r.Get("/chunked.bin", [](const httplib::Request&, httplib::Response& res) {
      // Sends 1,000,000 bytes of 'a' in 64 KiB blocks with no Content-Length. Fifteen full blocks
      // reach offset 983040, the sixteenth block is 16960 bytes, and the call at offset 1000000
      // ends the stream.
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 1000000) {
          sink.done();
          return true;
        }
        const std::string block(std::min<size_t>(65536, 1000000 - offset), 'a');
        return sink.write(block.data(), block.size());
      });
    });
    r.Get("/short.bin", [](const httplib::Request&, httplib::Response& res) {
      // Announces 10000 bytes, sends 5000, then closes.
      res.set_content_provider(10000, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;
                                 const std::string half(5000, 'h');
                                 sink.write(half.data(), half.size());
                                 return false;
                               });
    });
    r.Get("/empty.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "application/octet-stream");
    });
    r.Get("/missing.exe", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>not here</html>", "text/html");
    });
    r.Get("/huge.bin", [](const httplib::Request&, httplib::Response& res) {
      // Announces 600 MiB; the client must refuse before taking any of it.
      res.set_content_provider(600ull << 20, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink&) { return false; });
    });
    // Writes 64 KiB of a declared 1 MiB, then holds the connection on the gate for up to 60 s
    // before ending it. Stop() opens the gate, so teardown does not wait the full minute.
    r.Get("/stall.bin", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1 << 20, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   const std::string first(64 * 1024, 's');
                                   return sink.write(first.data(), first.size());
                                 }
                                 server_.WaitGate(60s);
                                 return false;
                               });
    });
    // Sends a 302 to /abc.exe on the same server, so following the redirect yields the three-byte
    // "abc" body.
    r.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server_.Url("/abc.exe"), 302);
    });
    server_.Start();
    // Each test gets a fresh folder, so Leftovers() sees only what that test's downloads left
    // behind.
    dir_ = talvo::test::MakeTempDir("download");
  }

  // Files in the download folder other than `keep`.
  std::vector<fs::path> Leftovers() const {
    // Lists every entry in dir_, the finished file included, so an empty result means neither the
    // target nor any temporary file remains.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path());
    return files;
  }

  LocalHttpServer server_;
  fs::path dir_;
};

TEST_F(DownloadFileTest, CompleteDownloadLandsInPlaceWithItsChecksum) {
  const fs::path file = dir_ / "MS.exe";
  ProgressLog log;
  // ClientOptions() makes the client trust the test server's authority; without it the request is
  // refused, as UntrustedServerAndBadUrlFetchNothing shows.
  const net::DownloadResult r = net::DownloadFile(server_.Url("/abc.exe"), file, log.Callback(), server_.ClientOptions());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.failure, net::Failure::None);
  EXPECT_EQ(r.bytes, 3u);
  EXPECT_EQ(r.sha256, kSha256Abc);
  EXPECT_EQ(ReadAll(file), "abc");
  // Only the target remains; no temporary file from the download is left.
  EXPECT_EQ(Leftovers(), std::vector<fs::path>{file});
  ASSERT_FALSE(log.calls.empty());
  // The last progress call reports the full size as both total and done.
  EXPECT_EQ(log.calls.back(), std::make_pair(3.0, 3.0));
  // FileSha256 on the written file agrees with the digest that DownloadFile reported.
  EXPECT_EQ(net::FileSha256(file), kSha256Abc);
}

TEST_F(DownloadFileTest, ProgressComesOncePerPercentAtMost) {
  const fs::path file = dir_ / "AP.exe";
  ProgressLog log;
  const net::DownloadResult r = net::DownloadFile(server_.Url("/million.bin"), file, log.Callback(), server_.ClientOptions());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.sha256, kSha256MillionA);
  ASSERT_FALSE(log.calls.empty());
  // There is at most one call for each whole percent from 0 to 100, hence 101.
  EXPECT_LE(log.calls.size(), 101u);
  int lastPercent = -1;
  for (const auto& [total, done] : log.calls) {
    EXPECT_EQ(total, 1000000.0);
    // Truncates to a whole percent; for example, done 123456 of 1000000 gives 12. Each call must
    // land in a higher percent than the call before it.
    const int percent = static_cast<int>(done * 100 / total);
    EXPECT_GT(percent, lastPercent);
    lastPercent = percent;
  }
  EXPECT_EQ(log.calls.back().second, 1000000.0);
}

TEST_F(DownloadFileTest, ChunkedDownloadWithoutLengthReportsBytesAndEndsCleanly) {
  const fs::path file = dir_ / "K27.exe";
  ProgressLog log;
  const net::DownloadResult r = net::DownloadFile(server_.Url("/chunked.bin"), file, log.Callback(), server_.ClientOptions());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.bytes, 1000000u);
  EXPECT_EQ(r.sha256, kSha256MillionA);
  EXPECT_EQ(fs::file_size(file), 1000000u);
  ASSERT_FALSE(log.calls.empty());
  // With no Content-Length the total is unknown, and every call reports it as 0.
  for (const auto& call : log.calls) EXPECT_EQ(call.first, 0.0);
  EXPECT_EQ(log.calls.back().second, 1000000.0);
}

TEST_F(DownloadFileTest, RedirectIsFollowed) {
  const fs::path file = dir_ / "moved.exe";
  const net::DownloadResult r = net::DownloadFile(server_.Url("/moved"), file, {}, server_.ClientOptions());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ReadAll(file), "abc");
}

// Every failed download leaves nothing under the file's name (not even an
// older file of that name) and no temporary file.
TEST_F(DownloadFileTest, FailedDownloadsLeaveNoFile) {
  struct Case {
    const char* path;
    net::Failure failure;
  };
  // Each case maps a route to the failure it must produce: a body cut short of its Content-Length,
  // a zero-byte body, a 404 page, and a declared length far above the client's limit.
  const Case cases[] = {
      {"/short.bin", net::Failure::Truncated},
      {"/empty.bin", net::Failure::Empty},
      {"/missing.exe", net::Failure::HttpStatus},
      {"/huge.bin", net::Failure::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path file = dir_ / "MS.exe";
    // Recreated on each pass because the previous failing case removed it. Its absence afterwards
    // shows that a failure also deletes an existing file of the same name.
    std::ofstream(file) << "an older download";
    ProgressLog log;
    const net::DownloadResult r = net::DownloadFile(server_.Url(c.path), file, log.Callback(), server_.ClientOptions());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, c.failure) << r.message;
    // A failed download reports no digest.
    EXPECT_TRUE(r.sha256.empty());
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(DownloadFileTest, DownloadAboveTheLimitIsRefusedWithOrWithoutLength) {
  net::HttpOptions options = server_.ClientOptions();
  // This limit is one byte under the million-byte routes. /million.bin can be refused from its
  // declared length, while /chunked.bin has none and must be refused while its bytes are counted;
  // both leave nothing behind.
  options.maxDownloadBytes = 999999;
  for (const char* path : {"/million.bin", "/chunked.bin"}) {
    SCOPED_TRACE(path);
    const net::DownloadResult r = net::DownloadFile(server_.Url(path), dir_ / "big.exe", {}, options);
    EXPECT_EQ(r.failure, net::Failure::TooLarge) << r.message;
    EXPECT_TRUE(Leftovers().empty());
  }
  // A limit equal to the size is allowed, so the limit is inclusive.
  options.maxDownloadBytes = 1000000;
  EXPECT_TRUE(net::DownloadFile(server_.Url("/chunked.bin"), dir_ / "big.exe", {}, options).ok);
}

TEST_F(DownloadFileTest, AbortDuringAStalledDownloadEndsItAtOnce) {
  const fs::path file = dir_ / "stalled.exe";
  net::AbortHandle abort;
  std::promise<void> started;
  std::atomic<bool> signalled{false};
  // Runs the download on another thread so that this thread can abort it while it blocks in the
  // stalled route.
  auto pending = std::async(std::launch::async, [&] {
    return net::DownloadFile(
        server_.Url("/stall.bin"), file,
        [&](double, double done) {
          // The first call with bytes received signals that the stall has begun. exchange makes
          // sure set_value runs only once, since a second set_value on the promise would throw.
          if (done > 0 && !signalled.exchange(true)) started.set_value();
        },
        server_.ClientOptions(), &abort);
  });
  ASSERT_EQ(started.get_future().wait_for(20s), std::future_status::ready);
  abort.Abort();
  // The abort must end the download long before the route's 60 s gate would.
  ASSERT_EQ(pending.wait_for(15s), std::future_status::ready);
  const net::DownloadResult r = pending.get();
  EXPECT_EQ(r.failure, net::Failure::Aborted);
  EXPECT_TRUE(Leftovers().empty());
}

// The settings window's workers stop on their exit event: its set hook aborts
// the download the worker is blocked in.
TEST_F(DownloadFileTest, ExitEventHookAbortsTheDownload) {
  sys::Event exitEvent;
  net::AbortHandle abort;
  // Setting the event runs this hook, which aborts the download blocked on the other thread.
  exitEvent.SetOnSet([&] { abort.Abort(); });
  std::promise<void> started;
  std::atomic<bool> signalled{false};
  auto pending = std::async(std::launch::async, [&] {
    return net::DownloadFile(
        server_.Url("/stall.bin"), dir_ / "stalled.exe",
        [&](double, double) {
          // exchange limits set_value to the first progress call, even if more calls follow.
          if (!signalled.exchange(true)) started.set_value();
        },
        server_.ClientOptions(), &abort);
  });
  ASSERT_EQ(started.get_future().wait_for(20s), std::future_status::ready);
  exitEvent.Set();
  ASSERT_EQ(pending.wait_for(15s), std::future_status::ready);
  EXPECT_EQ(pending.get().failure, net::Failure::Aborted);
  // Clears the hook so that the event no longer refers to the local abort handle.
  exitEvent.SetOnSet({});
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadFileTest, StalledDownloadTimesOut) {
  net::HttpOptions options = server_.ClientOptions();
  // The route stops sending after its first 64 KiB. With one second allowed without progress, the
  // client gives up with TimedOut.
  options.stallTimeoutMs = 1000;
  const net::DownloadResult r = net::DownloadFile(server_.Url("/stall.bin"), dir_ / "stalled.exe", {}, options);
  EXPECT_EQ(r.failure, net::Failure::TimedOut) << r.message;
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(DownloadFileTest, UntrustedServerAndBadUrlFetchNothing) {
  // Without ClientOptions the test authority is not trusted, so nothing is fetched (NotSent). An
  // empty URL and a file: URL are refused as BadUrl.
  EXPECT_EQ(net::DownloadFile(server_.Url("/abc.exe"), dir_ / "a.exe", {}).failure, net::Failure::NotSent);
  EXPECT_EQ(net::DownloadFile("", dir_ / "a.exe", {}).failure, net::Failure::BadUrl);
  EXPECT_EQ(net::DownloadFile("file:///etc/passwd", dir_ / "a.exe", {}).failure, net::Failure::BadUrl);
  EXPECT_TRUE(Leftovers().empty());
}

TEST(FileSha256, KnownVectorsAndMissingFile) {
  const fs::path dir = talvo::test::MakeTempDir("sha");
  std::ofstream(dir / "abc", std::ios::binary) << "abc";
  std::ofstream(dir / "empty", std::ios::binary);
  EXPECT_EQ(net::FileSha256(dir / "abc"), kSha256Abc);
  EXPECT_EQ(net::FileSha256(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // A missing file yields an empty digest rather than an error.
  EXPECT_EQ(net::FileSha256(dir / "missing"), "");
}

}  // namespace
