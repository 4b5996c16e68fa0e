// HTTP round trips against a SoupServer on loopback in the same process and main loop: one GET with a small
// JSON answer per iteration, through HttpClient (with and without an interceptor) and through a bare
// SoupSession as the baseline, so the run shows what our layer costs on top of libsoup.
#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "bench/support/loopback_server.h"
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
  SoupSession* session = soup_session_new_with_options("timeout", 0u, "max-conns-per-host", 6, nullptr);
  const std::string url = server.url() + "/item?fields=id%2Cname";
  for (auto _ : state) {
    bool done = false;
    SoupMessage* message = soup_message_new("GET", url.c_str());
    soup_session_send_and_read_async(
        session, message, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, nullptr);
          gsize size = 0;
          const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          benchmark::DoNotOptimize(nlohmann::json::parse(text, text + size, nullptr, false));
          g_bytes_unref(bytes);
          *static_cast<bool*>(data) = true;
        },
        &done);
    runUntil(done);
    g_object_unref(message);
  }
  g_object_unref(session);
}
BENCHMARK(BM_PlainSoupGet);

}  // namespace
