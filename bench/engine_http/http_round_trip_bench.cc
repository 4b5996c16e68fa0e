// HTTP round trips against a SoupServer on loopback in the same process and main loop: one GET with a small
// JSON answer per iteration, through HttpClient (with and without an interceptor) and through a bare
// SoupSession as the baseline, so the run shows what our layer costs on top of libsoup.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/loopback_server.h"
#include "bench/support/plain_soup_get.h"
#include "engine/async/spawn.h"
#include "engine/http/function_interceptor.h"
#include "engine/http/http_client.h"

namespace {

using velmora::engine::Task;
namespace http = velmora::engine::http;
using velmora::bench::LoopbackServer;
using velmora::bench::runUntil;

void runClient(benchmark::State& state, http::HttpClient& client) {
  for (auto _ : state) {
    bool done = false;
    velmora::engine::spawn(
        [](http::HttpClient& client, bool& finished) -> Task<void> {
          http::HttpOptions options;
          options.query.emplace_back("fields", "id,name");
          http::HttpResponse response = co_await client.get("/item", std::move(options));
          benchmark::DoNotOptimize(response.json());
          finished = true;
        }(client, done),
        "bench");
    runUntil(done);
  }
}

void BM_HttpClientGet(benchmark::State& state) {
  LoopbackServer server;
  http::HttpClient client({.baseUrl = server.url()});
  runClient(state, client);
}
BENCHMARK(BM_HttpClientGet);

void BM_HttpClientGetWithInterceptor(benchmark::State& state) {
  LoopbackServer server;
  http::HttpClient client({.baseUrl = server.url()});
  client.addInterceptor(std::make_shared<http::FunctionInterceptor>(
      [](http::HttpRequest request) -> Task<http::RequestStep> {
        request.headers.set("Authorization", "Bearer token");
        request.headers.set("X-Client-Platform", "linux");
        co_return http::RequestStep::next(std::move(request));
      },
      [](http::HttpResponse response) -> Task<http::ResponseStep> {
        co_return http::ResponseStep::next(std::move(response));
      }));
  runClient(state, client);
}
BENCHMARK(BM_HttpClientGetWithInterceptor);

// The baseline: the same request with libsoup alone, the body read into memory and parsed as JSON.
void BM_PlainSoupGet(benchmark::State& state) {
  LoopbackServer server;
  velmora::bench::plainSoupGets(state, server.url() + "/item?fields=id%2Cname");
}
BENCHMARK(BM_PlainSoupGet);

}  // namespace
