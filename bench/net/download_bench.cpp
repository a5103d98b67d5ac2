// A 64 MiB installer download over https from a local server, with the
// SHA-256 computed on the way, as the settings window does it. Goal: at least
// 100 MB/s, and at most one progress call (one UI update) per percent.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

#include "local_https_server.h"
#include "platform/net/http_client.h"
#include "platform/net/sha256.h"
#include "test_env.h"

namespace {

// CPU time of the whole process (client and server threads), in seconds.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

constexpr size_t kSize = 64u << 20;

const std::string& Payload() {
  static const std::string data = [] {
    std::string d(kSize, '\0');
    uint32_t x = 0x12345678u;
    for (char& c : d) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    return d;
  }();
  return data;
}

void BM_Download64MiB(benchmark::State& state) {
  const std::string& payload = Payload();
  net::Sha256 reference;
  reference.Update(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  const std::string expected = reference.FinalHex();

  talvo::test::LocalHttpServer server;
  server.Routes().Get("/AP.exe", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(payload.size(), "application/octet-stream",
                             [&](size_t offset, size_t length, httplib::DataSink& sink) {
                               return sink.write(payload.data() + offset, std::min<size_t>(length, 1 << 20));
                             });
  });
  server.Start();
  const auto file = talvo::test::MakeTempDir("bench") / "AP.exe";
  size_t progressCalls = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    progressCalls = 0;
    const net::DownloadResult r = net::DownloadFile(
        server.Url("/AP.exe"), file, [&](double, double) { ++progressCalls; }, server.ClientOptions());
    if (!r.ok || r.sha256 != expected) {
      state.SkipWithError(("download failed: " + r.message).c_str());
      break;
    }
  }
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
  // On a shared, loaded machine the wall-clock rate says more about the
  // neighbours than about this code: the rate per CPU second of client and
  // server together is the one to compare across runs.
  if (cpu > 0) state.counters["MB_per_cpu_s"] = static_cast<double>(state.iterations()) * kSize / 1e6 / cpu;
  state.counters["progress_calls"] = static_cast<double>(progressCalls);
}
BENCHMARK(BM_Download64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One update-service request over https: connection, TLS with the system
// store loaded, the form POST and a small JSON reply.
void BM_ServiceRequest(benchmark::State& state) {
  talvo::test::LocalHttpServer server;
  server.Routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"name":"MS","version":"0106","path":"https://h/MS.exe"})", "application/json");
  });
  server.Start();
  const std::string body("app_key=VORNE_1_RT40P31C_MS_1&version=105\0", 42);
  for (auto _ : state) {
    const net::HttpResult r = net::HttpRequest("POST", server.Url("/api/updates"), body, server.ClientOptions());
    if (r.bytes <= 0) {
      state.SkipWithError(("request failed: " + r.message).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ServiceRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  talvo::test::InstallTestHome();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  talvo::test::RemoveTestHome();
  return 0;
}
