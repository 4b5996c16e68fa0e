#pragma once

// The request benchmarks' baseline: GETs of `url` with libsoup alone, one after another on the default main
// context, each body read into memory and parsed as JSON, with `headers` (name, value) set on every request.

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/loopback_server.h"

namespace velmora::bench {

inline void plainSoupGets(benchmark::State& state, const std::string& url,
                          const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  SoupSession* session = soup_session_new_with_options("timeout", 0u, "max-conns-per-host", 6, nullptr);
  for (auto _ : state) {
    bool done = false;
    SoupMessage* message = soup_message_new("GET", url.c_str());
    SoupMessageHeaders* sent = soup_message_get_request_headers(message);
    for (const auto& [name, value] : headers) soup_message_headers_replace(sent, name.c_str(), value.c_str());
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

}  // namespace velmora::bench
