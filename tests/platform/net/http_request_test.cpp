// HttpRequest against a local HTTPS server: what goes on the wire, which
// replies are used, and every way a request fails.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <optional>

#include "local_https_server.h"
#include "platform/net/http_client.h"

namespace {

using talvo::test::LocalHttpServer;
using namespace std::chrono_literals;

// Holds the request as the server's handler saw it; absent headers read as empty strings.
struct SeenRequest {
  std::string method, body, userAgent, contentType, accept, contentLength;
};

TEST(HttpRequestRefusal, RefusedBeforeAnythingIsSent) {
  struct Case {
    const char* method;
    const char* url;
    net::Failure failure;
    int error;
  };
  // Each case pairs a refusal with the numeric error code that the result carries alongside it.
  // Methods other than GET and POST, an empty method, and URLs that are empty, unparsable or
  // ftp/file are all refused with sent false.
  const Case cases[] = {
      {"POST", "", net::Failure::BadUrl, 3},
      {"GET", "", net::Failure::BadUrl, 3},
      {"PUT", "https://127.0.0.1:1/api/updates", net::Failure::BadMethod, 87},
      {"HEAD", "https://127.0.0.1:1/api/updates", net::Failure::BadMethod, 87},
      {"", "https://127.0.0.1:1/api/updates", net::Failure::BadMethod, 87},
      {"POST", "ftp://127.0.0.1/api/updates", net::Failure::BadUrl, 3},
      {"GET", "file:///etc/passwd", net::Failure::BadUrl, 3},
      {"GET", "not a url", net::Failure::BadUrl, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.url);
    const net::HttpResult r = net::HttpRequest(c.method, c.url, "x");
    // bytes is -1 whenever no reply body is used.
    EXPECT_EQ(r.bytes, -1);
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.error, c.error);
    EXPECT_FALSE(r.sent);
    EXPECT_TRUE(r.body.empty());
  }
}

class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers run on the server's thread, so what they record goes through mutex_ and the atomic
    // hits_ for the test thread to read.
    server_.Routes().Post("/api/updates", [this](const httplib::Request& req, httplib::Response& res) {
      SeenRequest seen{req.method, req.body, req.get_header_value("User-Agent"), req.get_header_value("Content-Type"),
                       req.get_header_value("Accept"), req.get_header_value("Content-Length")};
      {
        std::lock_guard lock(mutex_);
        seen_ = seen;
      }
      ++hits_;
      res.set_content(R"({"name":"MS","version":"106"})", "application/json");
    });
    server_.Routes().Get("/api/updates", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        // The GET route records no Content-Type or Content-Length.
        seen_ = SeenRequest{req.method, req.body, req.get_header_value("User-Agent"), {}, req.get_header_value("Accept"), {}};
      }
      ++hits_;
      res.set_content("got", "text/plain");
    });
    // Returns a well-formed JSON body with a 404, so a test can show that the body is dropped
    // because of the status alone.
    server_.Routes().Post("/missing", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.status = 404;
      res.set_content(R"({"name":"MS","version":"106"})", "application/json");
    });
    server_.Routes().Post("/server-error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    // Returns a 200 KiB error page, larger than the reply limit tested below.
    server_.Routes().Post("/big-error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content(std::string(200 * 1024, 'e'), "text/html");
    });
    // Replies with n bytes of 'x', with n taken from the query string.
    server_.Routes().Post("/sized", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "application/json");
    });
    server_.Routes().Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the reply until the gate opens or 60 s pass; the fixture's server opens the gate
      // when it is destroyed.
      server_.WaitGate(60s);
      res.set_content("{}", "application/json");
    });
    server_.Routes().Post("/redirect", [this](const httplib::Request&, httplib::Response& res) {
      // A 307 keeps the method and body, so the request lands on the POST route for /api/updates.
      res.set_redirect(server_.Url("/api/updates"), 307);
    });
    server_.Start();
  }

  // Copies under the lock because the server thread may still be writing seen_.
  SeenRequest Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  LocalHttpServer server_;
  std::mutex mutex_;
  SeenRequest seen_;
  std::atomic<int> hits_{0};
};

TEST_F(HttpRequestTest, PostSendsTheBodyAsGivenWithTheServiceHeaders) {
  // The zero byte at the end is part of the body.
  const std::string body("app_key=VORNE_1_RT40P31C_MS_1&version=105\0", 42);
  // Lower-case "post" is accepted. The header check below shows that 42 bytes went out: 41 text
  // characters plus the zero byte.
  const net::HttpResult r = net::HttpRequest("post", server_.Url("/api/updates"), body, server_.ClientOptions());
  ASSERT_EQ(r.failure, net::Failure::None) << r.message;
  // bytes counts the 29 characters of the JSON reply.
  EXPECT_EQ(r.bytes, 29);
  EXPECT_EQ(r.body, R"({"name":"MS","version":"106"})");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.sent);
  // secure is true because the only hop was https.
  EXPECT_TRUE(r.secure);
  EXPECT_EQ(r.contentType, "application/json");
  const SeenRequest seen = Seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.contentLength, "42");
  EXPECT_EQ(seen.userAgent, "WinHTTP Client/1.0");
  EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.accept, "application/prs.Vorne.v1+json");
}

TEST_F(HttpRequestTest, GetSendsNoBody) {
  // The body argument is dropped for GET, as Seen().body shows.
  const net::HttpResult r = net::HttpRequest("GET", server_.Url("/api/updates"), "ignored", server_.ClientOptions());
  ASSERT_EQ(r.failure, net::Failure::None) << r.message;
  EXPECT_EQ(r.body, "got");
  EXPECT_EQ(Seen().method, "GET");
  EXPECT_EQ(Seen().body, "");
  EXPECT_EQ(Seen().userAgent, "WinHTTP Client/1.0");
}

TEST_F(HttpRequestTest, NonSuccessStatusIsAFailureAndTheReplyIsNotUsed) {
  // A 404, a 500 and a 200 KiB 503 are all HttpStatus failures after the request was sent, and
  // none of their bodies is returned.
  for (const char* path : {"/missing", "/server-error", "/big-error"}) {
    SCOPED_TRACE(path);
    const net::HttpResult r = net::HttpRequest("POST", server_.Url(path), "a=1", server_.ClientOptions());
    EXPECT_EQ(r.bytes, -1);
    EXPECT_EQ(r.failure, net::Failure::HttpStatus);
    EXPECT_TRUE(r.sent);
    EXPECT_TRUE(r.body.empty());
  }
  // The status code is still reported on failure.
  EXPECT_EQ(net::HttpRequest("POST", server_.Url("/missing"), "", server_.ClientOptions()).status, 404);
}

TEST_F(HttpRequestTest, ReplyLongerThanTheLimitIsNotUsed) {
  struct Case {
    size_t size;
    bool used;
  };
  // The limit is 102400 bytes (100 KiB) and is inclusive: exactly that many is used, one more is
  // refused, and an empty reply is a success with bytes 0.
  for (const Case c : {Case{102400, true}, Case{102401, false}, Case{200 * 1024, false}, Case{0, true}}) {
    SCOPED_TRACE(c.size);
    const net::HttpResult r =
        net::HttpRequest("POST", server_.Url("/sized?n=" + std::to_string(c.size)), "", server_.ClientOptions());
    if (c.used) {
      EXPECT_EQ(r.failure, net::Failure::None) << r.message;
      EXPECT_EQ(r.bytes, static_cast<long long>(c.size));
    } else {
      EXPECT_EQ(r.failure, net::Failure::TooLarge);
      EXPECT_EQ(r.bytes, -1);
      EXPECT_TRUE(r.body.empty());
      // TooLarge is decided after sending, so sent stays true.
      EXPECT_TRUE(r.sent);
    }
  }
}

TEST_F(HttpRequestTest, RedirectOnHttpsIsFollowed) {
  const net::HttpResult r = net::HttpRequest("POST", server_.Url("/redirect"), "a=1", server_.ClientOptions());
  ASSERT_EQ(r.failure, net::Failure::None) << r.message;
  EXPECT_EQ(r.body, R"({"name":"MS","version":"106"})");
  EXPECT_TRUE(r.secure);
  // The POST body was sent again to the redirect target.
  EXPECT_EQ(Seen().body, "a=1");
}

TEST_F(HttpRequestTest, ReplySlowerThanTheStallTimeOutFails) {
  net::HttpOptions options = server_.ClientOptions();
  options.stallTimeoutMs = 1000;
  // Times the call to show that it was ended by the client's one-second stall limit.
  const auto start = std::chrono::steady_clock::now();
  const net::HttpResult r = net::HttpRequest("POST", server_.Url("/slow"), "a=1", options);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.failure, net::Failure::TimedOut) << r.message;
  EXPECT_EQ(r.bytes, -1);
  // Ended by the client's time-out, not by the server's 60 s gate.
  EXPECT_LT(took, 20s);
}

TEST_F(HttpRequestTest, AbortFromAnotherThreadEndsAWaitingRequest) {
  net::AbortHandle abort;
  auto pending = std::async(std::launch::async, [&] {
    return net::HttpRequest("POST", server_.Url("/slow"), "a=1", server_.ClientOptions(), &abort);
  });
  // Gives the request time to reach the server and block in /slow before the abort.
  std::this_thread::sleep_for(300ms);
  abort.Abort();
  ASSERT_EQ(pending.wait_for(15s), std::future_status::ready);
  const net::HttpResult r = pending.get();
  EXPECT_EQ(r.failure, net::Failure::Aborted);
  EXPECT_EQ(r.bytes, -1);
}

TEST_F(HttpRequestTest, AbortedHandleRefusesUntilReset) {
  net::AbortHandle abort;
  // Aborting before the call makes the handle refuse at once; hits_ staying 0 shows that nothing
  // reached the server.
  abort.Abort();
  EXPECT_EQ(net::HttpRequest("POST", server_.Url("/api/updates"), "", server_.ClientOptions(), &abort).failure,
            net::Failure::Aborted);
  EXPECT_EQ(hits_.load(), 0);
  // Reset clears the aborted state, so the same handle serves the next request.
  abort.Reset();
  EXPECT_EQ(net::HttpRequest("POST", server_.Url("/api/updates"), "", server_.ClientOptions(), &abort).failure,
            net::Failure::None);
}

TEST(HttpRequestConnect, UnreachablePortIsNotSent) {
  // The port was bound and then closed, so a connection to it is refused and nothing is sent.
  const int port = talvo::test::UnusedLocalPort();
  const net::HttpResult r =
      net::HttpRequest("POST", "https://127.0.0.1:" + std::to_string(port) + "/api/updates", "a=1");
  EXPECT_EQ(r.failure, net::Failure::NotSent) << r.message;
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(r.bytes, -1);
}

// A server that accepts the connection but never answers the TLS handshake:
// the connect time-out covers the handshake.
TEST(HttpRequestConnect, HandshakeThatNeverCompletesHitsTheConnectTimeOut) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 in addr lets the kernel choose; getsockname then reads back the chosen port.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);  // never accepted: the kernel completes TCP, nobody speaks TLS
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  net::HttpOptions options;
  // 500 ms covers connect and handshake together. The listener never accepts, so the TLS handshake
  // stalls and the request ends as TimedOut with nothing sent.
  options.connectTimeoutMs = 500;
  const auto start = std::chrono::steady_clock::now();
  const net::HttpResult r = net::HttpRequest(
      "POST", "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api/updates", "a=1", options);
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(fd);
  EXPECT_EQ(r.failure, net::Failure::TimedOut) << r.message;
  EXPECT_FALSE(r.sent);
  EXPECT_LT(took, 10s);  // well before the 30 s without progress
}

// The server's certificate is not trusted, or names another host: the
// connection is refused before the request is sent.
TEST(HttpRequestCertificate, UntrustedOrWrongNameIsRefusedBeforeTheRequest) {
  struct Case {
    const char* what;
    talvo::test::TestCertificateNames names;
    bool trustAuthority;
  };
  const Case cases[] = {
      {"untrusted authority", {}, false},
      {"wrong host name", {{"update.other.invalid"}, {}}, true},
      {"wrong address", {{"localhost"}, {"127.0.0.2"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh server per case gives each case its own certificate names.
    LocalHttpServer server(LocalHttpServer::Scheme::Https, c.names);
    std::atomic<int> hits{0};
    server.Routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_content("{}", "application/json");
    });
    server.Start();
    // Without ClientOptions the test authority is not trusted.
    const net::HttpOptions options = c.trustAuthority ? server.ClientOptions() : net::HttpOptions{};
    const net::HttpResult r = net::HttpRequest("POST", server.Url("/api/updates"), "a=1", options);
    EXPECT_EQ(r.failure, net::Failure::NotSent) << r.message;
    EXPECT_FALSE(r.sent);
    // hits stays 0 because the handler never ran.
    EXPECT_EQ(hits.load(), 0);
  }
}

TEST(HttpRequestRedirect, HttpsNeverFollowsARedirectDownToHttp) {
  LocalHttpServer plain(LocalHttpServer::Scheme::Http);
  std::atomic<int> plainHits{0};
  plain.Routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content(R"({"sha256":"forged"})", "application/json");
  });
  plain.Start();
  LocalHttpServer secure;
  secure.Routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& res) {
    // Sends a 307 from https to the plain server, which the client must not follow.
    res.set_redirect(plain.Url("/api/updates"), 307);
  });
  secure.Start();
  const net::HttpResult r = net::HttpRequest("POST", secure.Url("/api/updates"), "a=1", secure.ClientOptions());
  EXPECT_NE(r.failure, net::Failure::None);
  EXPECT_EQ(r.bytes, -1);
  // The plain server was never contacted, so its forged reply could not be used.
  EXPECT_EQ(plainHits.load(), 0);
}

TEST(HttpRequestRedirect, HttpMayGoOverToHttpsAndOnlyHttpsCountsAsSecure) {
  LocalHttpServer secure;
  secure.Routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  secure.Start();
  LocalHttpServer plain(LocalHttpServer::Scheme::Http);
  // A redirect from plain http to https is followed, but the result still does not count as
  // secure.
  plain.Routes().Post("/up", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(secure.Url("/api/updates"), 307);
  });
  plain.Routes().Post("/ftp", [](const httplib::Request&, httplib::Response& res) {
    // A redirect to ftp is refused, just like an ftp URL.
    res.set_redirect("ftp://127.0.0.1/installer.exe", 302);
  });
  plain.Routes().Post("/here", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  plain.Start();
  // secure.ClientOptions() lets the https hop trust the test authority.
  const net::HttpResult up = net::HttpRequest("POST", plain.Url("/up"), "a=1", secure.ClientOptions());
  EXPECT_EQ(up.failure, net::Failure::None) << up.message;
  EXPECT_FALSE(up.secure);  // the first hop was plain http
  const net::HttpResult here = net::HttpRequest("POST", plain.Url("/here"), "a=1", secure.ClientOptions());
  EXPECT_EQ(here.failure, net::Failure::None) << here.message;
  EXPECT_FALSE(here.secure);
  const net::HttpResult ftp = net::HttpRequest("POST", plain.Url("/ftp"), "a=1", secure.ClientOptions());
  EXPECT_NE(ftp.failure, net::Failure::None);
  EXPECT_EQ(ftp.bytes, -1);
}

// Proxies come from the environment: a host that cannot resolve is reached
// through the proxy named in http_proxy.
TEST(HttpRequestProxy, EnvironmentProxyIsUsed) {
  LocalHttpServer proxy(LocalHttpServer::Scheme::Http);
  std::string seenTarget;
  std::mutex mutex;
  // ".*" is a pattern, so this handler takes a POST to any path.
  proxy.Routes().Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seenTarget = req.target;
    res.set_content(R"({"via":"proxy"})", "application/json");
  });
  proxy.Start();
  ::setenv("http_proxy", proxy.Url("").c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  // The .invalid host cannot resolve, so success shows that the request went through the proxy.
  // no_proxy and NO_PROXY are cleared first so that nothing exempts the host.
  const net::HttpResult r = net::HttpRequest("POST", "http://update.service.invalid/api/updates", "a=1");
  ::unsetenv("http_proxy");
  // http_proxy was removed before this check, so a failing assertion leaves no proxy set for later
  // tests.
  ASSERT_EQ(r.failure, net::Failure::None) << r.message;
  EXPECT_EQ(r.body, R"({"via":"proxy"})");
  std::lock_guard lock(mutex);
  // A proxy receives the absolute URL as the request target.
  EXPECT_EQ(seenTarget, "http://update.service.invalid/api/updates");
}

}  // namespace
