// A signed-in GET through ApiClient's whole interceptor chain (trace, locale, platform and version headers,
// the token read from the session store, the response hook, the request timing) against the same GET on a
// bare HttpClient and with libsoup alone (the body read into memory and parsed as JSON), against one
// SoupServer on loopback in the same process and main loop. The differences are what the engine's client
// and the API client's hooks cost per request; the goal is the API client within 1.2x of libsoup alone.
// libsoup alone also sends the request headers the API client's hooks add here, so that what the headers
// cost both ends to write and read is told apart from what the client's code costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/support/bench_folder.h"
#include "bench/support/loopback_server.h"
#include "bench/support/memory_secure_store.h"
#include "bench/support/plain_soup_get.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_api_session.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/async/spawn.h"
#include "engine/http/http_client.h"
#include "engine/platform/json_preferences.h"
#include "engine/platform/secure_store.h"

namespace {

using velmora::engine::Task;
namespace http = velmora::engine::http;
using velmora::bench::LoopbackServer;
using velmora::bench::runUntil;

template <typename Send>
void measure(benchmark::State& state, Send send) {
  for (auto _ : state) {
    bool done = false;
    velmora::engine::spawn(
        [](Send run, bool& finished) -> Task<void> {
          http::HttpResponse response = co_await run();
          benchmark::DoNotOptimize(response.json());
          finished = true;
        }(send, done),
        "bench");
    runUntil(done);
  }
}

// The baseline: the same GET with libsoup alone.
void BM_BareSoupGet(benchmark::State& state) {
  LoopbackServer server;
  velmora::bench::plainSoupGets(state, server.url() + "/api/v1/me/profile?fields=id%2Cname");
}
BENCHMARK(BM_BareSoupGet);

// The same, with the headers the API client sends in this benchmark (no trace or client version is set).
void BM_BareSoupGetWithHeaders(benchmark::State& state) {
  LoopbackServer server;
  velmora::bench::plainSoupGets(state, server.url() + "/api/v1/me/profile?fields=id%2Cname",
                                {{"Accept-Language", "en-US"},
                                 {"X-App-Locale", "en-US"},
                                 {"X-Client-Platform", "linux"},
                                 {"Authorization", "Bearer bench-access-token"}});
}
BENCHMARK(BM_BareSoupGetWithHeaders);

void BM_BareHttpClientGet(benchmark::State& state) {
  LoopbackServer server;
  http::HttpClient client({.baseUrl = server.url() + "/api/v1"});
  measure(state, [&client] { return client.get("/me/profile", {.query = {{"fields", "id,name"}}}); });
}
BENCHMARK(BM_BareHttpClientGet);

void BM_ApiClientSignedInGet(benchmark::State& state) {
  LoopbackServer server;
  const std::string folder = velmora::bench::benchFolder("api");
  velmora::engine::ProviderContainer container({
      velmora::engine::overrideWithValue(
          velmora::secureStoreProvider,
          std::shared_ptr<velmora::engine::platform::SecureStore>(
              std::make_shared<velmora::bench::MemorySecureStore>(
                  std::map<std::string, std::string>{{"auth_token", "bench-access-token"}}))),
      velmora::engine::overrideWithValue(
          velmora::preferencesProvider,
          std::shared_ptr<velmora::engine::platform::Preferences>(
              std::make_shared<velmora::engine::platform::JsonPreferences>(folder))),
  });
  velmora::ApiClient api(container, std::make_shared<velmora::AuthApiSession>(container),
                         {.baseUrl = server.url() + "/api/v1"});
  measure(state, [&api] { return api.get("/me/profile", {{"fields", "id,name"}}); });
}
BENCHMARK(BM_ApiClientSignedInGet);

}  // namespace
