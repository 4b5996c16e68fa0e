#pragma once

// HttpClient: the HTTP client that services stand on. One client has one libsoup session (its connections,
// its user agent), a base URL, default options, and a chain of interceptors. Requests run on the default
// main context; a request is an engine Task that ends with an HttpResponse or throws HttpError.
//
//   HttpClient client({.baseUrl = "https://api.example.com/api/v1"});
//   HttpResponse profile = co_await client.get("/me/profile", {.query = {{"fields", "name,email"}}});
//   co_await client.patch("/me/settings", nlohmann::json{{"theme", "dark"}});
//
// The owner of the client owns its requests: destroying the client aborts every request still in flight
// (they fail with cancelled). A request is also cancelled when its CancelToken fires or when the coroutine
// chain that awaits it is cancelled (its owner went, a timeout fired); a request whose hook was still running
// when the client went fails cancelled once the hook returns. Response bodies are capped in size and time
// (HttpClientOptions::maxResponseBytes, bodyTimeout). TLS certificates are always verified; nothing here logs
// headers or bodies.

#include <memory>
#include <string>
#include <vector>

#include "engine/async/task.h"
#include "engine/http/http_error.h"
#include "engine/http/http_interceptor.h"
#include "engine/http/http_options.h"
#include "engine/http/http_request.h"
#include "engine/http/http_response.h"

namespace velmora::engine::http {

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const HttpClientOptions& options() const;

  // Aborts the requests in flight (they fail as cancelled) and refuses every later one, as the destructor
  // does, for an owner that ends before the client object does.
  void close();
  bool closed() const;

  // Interceptors run in the order they were added. Added interceptors apply to requests started later.
  void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

  // Sends `method` to `path` (relative to the base URL, or an absolute URL) with the client's defaults
  // overridden by `options`.
  Task<HttpResponse> request(std::string method, std::string path, HttpOptions options = {},
                             RequestBody body = {});
  Task<HttpResponse> get(std::string path, HttpOptions options = {});
  Task<HttpResponse> post(std::string path, RequestBody body = {}, HttpOptions options = {});
  Task<HttpResponse> put(std::string path, RequestBody body = {}, HttpOptions options = {});
  Task<HttpResponse> patch(std::string path, RequestBody body = {}, HttpOptions options = {});
  Task<HttpResponse> del(std::string path, RequestBody body = {}, HttpOptions options = {});

  // The request as the hooks will see it: defaults and options merged.
  HttpRequest buildRequest(std::string method, std::string path, HttpOptions options, RequestBody body) const;

  // Runs a built request through the interceptors and out. An error hook that wants to send its request
  // again returns ErrorStep::retry instead: the chain then sends it, and the hook needs no client.
  Task<HttpResponse> fetch(HttpRequest request);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine::http
