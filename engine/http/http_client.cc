#include "engine/http/http_client.h"

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "engine/async/background_queue.h"
#include "engine/http/body_source.h"
#include "engine/http/download_file.h"
#include "engine/http/http_body_stream.h"
#include "engine/http/soup_exchange.h"

namespace velmora::engine::http {

// Shared by the client and its requests in flight, so that a request that outlives the client finds its
// session and interceptors still there (and learns that it was aborted).
struct HttpClient::State {
  HttpClientOptions options;
  SoupSession* session = nullptr;
  std::vector<std::shared_ptr<HttpInterceptor>> interceptors;
  std::vector<std::weak_ptr<detail::SoupExchange>> exchanges;
  bool closed = false;
  // Large JSON answers are parsed here rather than on the main loop (its thread starts with the first one).
  BackgroundQueue decoder{"http-decode"};

  ~State() { g_object_unref(session); }

  void track(const std::shared_ptr<detail::SoupExchange>& exchange) {
    std::erase_if(exchanges, [](const auto& weak) { return weak.expired(); });
    exchanges.push_back(exchange);
  }
};

namespace {

using detail::SoupExchange;

std::string tooLargeMessage(std::uint64_t cap) {
  return "The response body is larger than " + std::to_string(cap) + " bytes";
}

// The size cap, checked before a chunk is taken so that no more than the cap is ever held.
void ensureRoom(SoupExchange& exchange, const HttpRequest& request, std::uint64_t held, std::uint64_t more) {
  const std::uint64_t cap = request.maxResponseBytes;
  if (more <= cap && held <= cap - more) return;
  exchange.abort(HttpErrorKind::responseTooLarge, tooLargeMessage(cap));
  throw HttpError(HttpErrorKind::responseTooLarge, tooLargeMessage(cap), request);
}

Timeout idleOf(const HttpRequest& request) {
  return request.idleTimeout ? request.idleTimeout : request.receiveTimeout;
}

// Reads the whole body into `Buffer` (text or bytes) under the request's size cap and deadlines.
template <typename Buffer>
Task<Buffer> readBody(std::shared_ptr<SoupExchange> exchange, CancelToken chain, const HttpRequest& request) {
  const std::optional<std::uint64_t> total = exchange->bodyLength();
  if (total) ensureRoom(*exchange, request, 0, *total);
  exchange->startBodyDeadline(request.bodyTimeout);
  Buffer body;
  // A known length is taken at once, so that a large body is never copied while the buffer grows.
  if (total) body.reserve(static_cast<std::size_t>(*total));
  while (std::optional<std::string> chunk = co_await exchange->read(chain, idleOf(request))) {
    ensureRoom(*exchange, request, body.size(), chunk->size());
    body.insert(body.end(), chunk->begin(), chunk->end());
    if (request.onReceiveProgress) request.onReceiveProgress(body.size(), total);
  }
  co_return body;
}

// Writes the body to the request's download file under the same cap and deadlines.
Task<void> downloadBody(std::shared_ptr<SoupExchange> exchange, CancelToken chain,
                        const HttpRequest& request) {
  const std::optional<std::uint64_t> total = exchange->bodyLength();
  if (total) ensureRoom(*exchange, request, 0, *total);
  exchange->startBodyDeadline(request.bodyTimeout);
  detail::DownloadFile file(request, *request.downloadPath);
  co_await file.open(chain);
  std::uint64_t received = 0;
  while (std::optional<std::string> chunk = co_await exchange->read(chain, idleOf(request))) {
    ensureRoom(*exchange, request, received, chunk->size());
    received += chunk->size();
    co_await file.write(std::move(*chunk), chain);
    if (request.onReceiveProgress) request.onReceiveProgress(received, total);
  }
  // A file is kept only when its length is proven: the server announced it and exactly that much arrived.
  // Without a length (a chunked or decoded body) the end cannot be told from a connection that broke, or a
  // framing that a broken server ended early, so the download fails rather than leaving a truncated file.
  if (!total || received != *total) {
    exchange->abort(HttpErrorKind::connectionError, "The download's length could not be proven");
    throw HttpError(HttpErrorKind::connectionError, "The download's length could not be proven", request);
  }
  co_await file.commit(chain);
}

// From this size on a JSON answer is parsed on the client's worker: tens of megabytes (a long call history,
// an account's invoices) take the better part of a second to parse, and the window would stand still
// meanwhile. Smaller answers are parsed at once, as a round trip to the worker would cost more than it saves.
constexpr std::size_t kDecodeOffLoopFrom = 256 * 1024;

ResponseData decode(std::string body, ResponseType type) {
  switch (type) {
    case ResponseType::json:
      return decodeJsonOrText(std::move(body));
    case ResponseType::text:
      return body;
    case ResponseType::bytes:
    case ResponseType::stream:
      break;
  }
  return std::monostate{};
}

Task<ResponseData> decodeBody(HttpClient::State& state, std::string body, ResponseType type) {
  if (type != ResponseType::json || body.size() < kDecodeOffLoopFrom) co_return decode(std::move(body), type);
  Task<ResponseData> decoding =
      state.decoder.run([text = std::move(body)]() mutable { return decodeJsonOrText(std::move(text)); });
  co_return co_await std::move(decoding);
}

Task<HttpResponse> transmit(std::shared_ptr<HttpClient::State> state, HttpRequest outgoing) {
  CancelToken chain = co_await currentCancelToken();
  std::shared_ptr<const detail::BodySource> body = co_await detail::prepareBody(outgoing, chain);
  // The request moves into the exchange with its body; from here on it is read from there.
  auto exchange = std::make_shared<SoupExchange>(state->session, std::move(outgoing), std::move(body));
  const HttpRequest& request = exchange->request();
  state->track(exchange);
  if (state->closed) exchange->abort(HttpErrorKind::cancelled, "The HTTP client was closed");
  co_await exchange->send(chain);

  HttpResponse response = exchange->responseHead();
  const bool accepted = request.validateStatus ? request.validateStatus(response.statusCode) : true;
  if (accepted && request.responseType == ResponseType::stream && !request.downloadPath) {
    response.request = exchange->requestWithoutBody();
    response.stream =
        std::make_shared<HttpBodyStream>(exchange, request.idleTimeout, request.onReceiveProgress);
    co_return response;
  }
  if (!accepted) {
    std::string refusal = co_await readBody<std::string>(exchange, chain, request);
    Task<ResponseData> decoding = decodeBody(*state, std::move(refusal), ResponseType::json);
    response.data = co_await std::move(decoding);
    response.request = exchange->requestWithoutBody();
    const std::string message = "The request failed with status " + std::to_string(response.statusCode);
    // The error keeps the whole request, body and all: an error hook may send it again.
    throw HttpError(HttpErrorKind::badResponse, message, request, std::move(response));
  }
  if (request.downloadPath) {
    co_await downloadBody(exchange, chain, request);
  } else if (request.responseType == ResponseType::bytes) {
    response.data = co_await readBody<std::vector<std::uint8_t>>(exchange, chain, request);
  } else {
    std::string answer = co_await readBody<std::string>(exchange, chain, request);
    Task<ResponseData> decoding = decodeBody(*state, std::move(answer), request.responseType);
    response.data = co_await std::move(decoding);
  }
  // The body has been read: the exchange is over and hands its request to the answer (`request` refers to
  // it no more from here).
  response.request = exchange->takeRequest();
  co_return response;
}

// After every hook: a hook may await for long (a token refresh), and the client may be gone by then. Nothing
// further is sent or handed on for a closed client.
void ensureOpen(const HttpClient::State& state, const HttpRequest& request) {
  if (state.closed) throw HttpError(HttpErrorKind::cancelled, "The HTTP client was closed", request);
}

Task<HttpResponse> runChain(std::shared_ptr<HttpClient::State> state, HttpRequest request) {
  // A copy: interceptors added while this request runs do not join it, and none it uses can go away.
  const auto chain = state->interceptors;
  for (;;) {
    for (const auto& interceptor : chain) {
      if (!interceptor->has(HttpInterceptor::requestHook)) continue;
      RequestStep step = co_await interceptor->onRequest(std::move(request));
      switch (step.action()) {
        case RequestStep::Action::next:
          request = std::move(step.value());
          ensureOpen(*state, request);
          break;
        case RequestStep::Action::resolve:
          ensureOpen(*state, step.response().request);
          co_return std::move(step.response());
        case RequestStep::Action::reject:
          ensureOpen(*state, step.error().request());
          throw std::move(step.error());
        case RequestStep::Action::retry:
          break;  // only error hooks can retry; the type does not let a request hook build that step
      }
    }

    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    try {
      response.emplace(co_await transmit(state, std::move(request)));
    } catch (HttpError& failure) {
      error.emplace(std::move(failure));
    }

    if (response) {
      for (const auto& interceptor : chain) {
        if (!interceptor->has(HttpInterceptor::responseHook)) continue;
        ResponseStep step = co_await interceptor->onResponse(std::move(*response));
        if (step.action() == ResponseStep::Action::next) {
          response = std::move(step.value());
          ensureOpen(*state, response->request);
          continue;
        }
        if (step.action() == ResponseStep::Action::resolve) {
          ensureOpen(*state, step.response().request);
          co_return std::move(step.response());
        }
        error.emplace(std::move(step.error()));
        response.reset();
        ensureOpen(*state, error->request());
        break;
      }
      if (response) co_return std::move(*response);
    }

    std::optional<HttpRequest> again;
    for (const auto& interceptor : chain) {
      if (!interceptor->has(HttpInterceptor::errorHook)) continue;
      ErrorStep step = co_await interceptor->onError(std::move(*error));
      switch (step.action()) {
        case ErrorStep::Action::next:
          error.emplace(std::move(step.value()));
          ensureOpen(*state, error->request());
          break;
        case ErrorStep::Action::resolve:
          ensureOpen(*state, step.response().request);
          co_return std::move(step.response());
        case ErrorStep::Action::reject:
          ensureOpen(*state, step.error().request());
          throw std::move(step.error());
        case ErrorStep::Action::retry:
          again.emplace(std::move(step.request()));
          ensureOpen(*state, *again);
          break;
      }
      if (again) break;
    }
    if (!again) throw std::move(*error);
    request = std::move(*again);
  }
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  // libsoup's own I/O timeout is off: the phase timers of each request decide, so that a timeout is reported
  // with the phase it happened in. TLS verification stays libsoup's default (strict, system trust store), and
  // no certificate handler is ever connected that could accept a bad certificate.
  state_->session = soup_session_new_with_options("timeout", 0u, "max-conns-per-host", 6, nullptr);
  if (!state_->options.userAgent.empty()) {
    soup_session_set_user_agent(state_->session, state_->options.userAgent.c_str());
  }
}

HttpClient::~HttpClient() { close(); }

void HttpClient::close() {
  state_->closed = true;
  for (const auto& weak : std::exchange(state_->exchanges, {})) {
    if (auto exchange = weak.lock()) exchange->abort(HttpErrorKind::cancelled, "The HTTP client was closed");
  }
}

bool HttpClient::closed() const { return state_->closed; }

const HttpClientOptions& HttpClient::options() const { return state_->options; }

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
  state_->interceptors.push_back(std::move(interceptor));
}

HttpRequest HttpClient::buildRequest(std::string method, std::string path, HttpOptions options,
                                     RequestBody body) const {
  const HttpClientOptions& defaults = state_->options;
  HttpRequest request;
  request.method = std::move(method);
  request.baseUrl = defaults.baseUrl;
  request.path = std::move(path);
  request.query = std::move(options.query);
  request.headers = defaults.headers;
  request.headers.merge(options.headers);
  request.body = std::move(body);
  request.extras = std::move(options.extras);
  request.connectTimeout = options.connectTimeout ? options.connectTimeout : defaults.connectTimeout;
  request.sendTimeout = options.sendTimeout ? options.sendTimeout : defaults.sendTimeout;
  request.receiveTimeout = options.receiveTimeout ? options.receiveTimeout : defaults.receiveTimeout;
  request.idleTimeout = options.idleTimeout;
  request.validateStatus = options.validateStatus ? *options.validateStatus : defaults.validateStatus;
  request.responseType = options.responseType.value_or(defaults.responseType);
  request.followRedirects = options.followRedirects.value_or(defaults.followRedirects);
  request.decompress = options.decompress.value_or(defaults.decompress);
  request.cancelToken = std::move(options.cancelToken);
  request.onReceiveProgress = std::move(options.onReceiveProgress);
  request.maxResponseBytes = options.maxResponseBytes.value_or(defaults.maxResponseBytes);
  request.bodyTimeout = options.bodyTimeout ? options.bodyTimeout : defaults.bodyTimeout;
  request.onSendProgress = std::move(options.onSendProgress);
  request.downloadPath = std::move(options.downloadPath);
  return request;
}

Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
  // What leaves the client fails as the type its kind calls for (a cancelled request is a CancelledError).
  return withHttpErrorTypes(runChain(state_, std::move(request)));
}

Task<HttpResponse> HttpClient::request(std::string method, std::string path, HttpOptions options,
                                       RequestBody body) {
  return fetch(buildRequest(std::move(method), std::move(path), std::move(options), std::move(body)));
}

Task<HttpResponse> HttpClient::get(std::string path, HttpOptions options) {
  return request("GET", std::move(path), std::move(options));
}

Task<HttpResponse> HttpClient::post(std::string path, RequestBody body, HttpOptions options) {
  return request("POST", std::move(path), std::move(options), std::move(body));
}

Task<HttpResponse> HttpClient::put(std::string path, RequestBody body, HttpOptions options) {
  return request("PUT", std::move(path), std::move(options), std::move(body));
}

Task<HttpResponse> HttpClient::patch(std::string path, RequestBody body, HttpOptions options) {
  return request("PATCH", std::move(path), std::move(options), std::move(body));
}

Task<HttpResponse> HttpClient::del(std::string path, RequestBody body, HttpOptions options) {
  return request("DELETE", std::move(path), std::move(options), std::move(body));
}

}  // namespace velmora::engine::http
