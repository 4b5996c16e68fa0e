#pragma once

// FakeBrowser: the user's browser in the sign-in tests. It requests pages the way a browser follows a
// redirect (plain GET, any status accepted) and keeps what each request got, so a test can look at the page
// the loopback server answered with. Also the small URL readers the tests need.

#include <glib.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/http/http_client.h"
#include "engine/http/uri_encoding.h"

namespace velmora::testing {

struct BrowserVisit {
  int status = 0;
  std::string body;
  std::optional<std::string> failure;  // the HTTP error's kind when no answer came
};

class FakeBrowser {
 public:
  engine::Task<BrowserVisit> get(std::string url) {
    engine::http::HttpOptions options;
    options.validateStatus = [](int) { return true; };
    options.responseType = engine::http::ResponseType::text;
    options.followRedirects = false;
    BrowserVisit visit;
    try {
      engine::Task<engine::http::HttpResponse> request = client_.get(std::move(url), std::move(options));
      engine::http::HttpResponse response = co_await std::move(request);
      visit.status = response.statusCode;
      visit.body = response.text();
    } catch (const engine::http::HttpError& error) {
      visit.failure = std::string(engine::http::kindName(error.kind()));
    }
    co_return visit;
  }

  // Requests `url` in the background, as a browser does with a redirect; the outcome lands in visits().
  void open(std::string url) {
    engine::spawn(
        [](FakeBrowser* self, std::string target) -> engine::Task<void> {
          engine::Task<BrowserVisit> visit = self->get(std::move(target));
          self->visits_.push_back(co_await std::move(visit));
        }(this, std::move(url)),
        alive_, "FakeBrowser");
  }

  const std::vector<BrowserVisit>& visits() const { return visits_; }

 private:
  engine::http::HttpClient client_;
  std::vector<BrowserVisit> visits_;
  engine::AliveToken alive_;
};

// The decoded query parameters of `url`.
inline std::map<std::string, std::string> queryOf(const std::string& url) {
  std::map<std::string, std::string> parameters;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri || !g_uri_get_query(uri)) {
    if (uri) g_uri_unref(uri);
    return parameters;
  }
  GHashTable* table = g_uri_parse_params(g_uri_get_query(uri), -1, "&", G_URI_PARAMS_NONE, nullptr);
  g_uri_unref(uri);
  if (!table) return parameters;
  GHashTableIter entries;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&entries, table);
  while (g_hash_table_iter_next(&entries, &key, &value)) {
    parameters[static_cast<const char*>(key)] = static_cast<const char*>(value);
  }
  g_hash_table_unref(table);
  return parameters;
}

// The names of `url`'s query parameters (or of a form body) in the order they appear.
inline std::vector<std::string> parameterNamesInOrder(const std::string& text) {
  std::string query = text;
  if (const auto mark = query.find('?'); mark != std::string::npos) query = query.substr(mark + 1);
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from <= query.size() && !query.empty()) {
    const std::size_t end = std::min(query.find('&', from), query.size());
    const std::string pair = query.substr(from, end - from);
    names.push_back(pair.substr(0, pair.find('=')));
    from = end + 1;
  }
  return names;
}

// The URL's part before the query.
inline std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// `base` with the query of `parameters`, in their order.
inline std::string withQuery(const std::string& base, const engine::http::QueryParameters& parameters) {
  return base + "?" + engine::http::encodeQuery(parameters);
}

}  // namespace velmora::testing
