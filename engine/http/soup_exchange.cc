#include "engine/http/soup_exchange.h"

#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora::engine::http::detail {
namespace {

constexpr gsize kReadSize = 16 * 1024;

HttpErrorKind timeoutKindOf(ExchangePhase phase) {
  switch (phase) {
    case ExchangePhase::connecting:
      return HttpErrorKind::connectionTimeout;
    case ExchangePhase::sending:
      return HttpErrorKind::sendTimeout;
    default:
      return HttpErrorKind::receiveTimeout;
  }
}

}  // namespace

std::string describeError(GQuark domain, int code, HttpErrorKind kind) {
  // Fixed texts only: GIO's and libsoup's messages may quote what the peer sent (a redirect's Location) or a
  // host name that came from outside.
  if (domain == G_RESOLVER_ERROR) return "The server's name could not be resolved";
  if (domain == G_TLS_ERROR) return "The secure connection to the server failed";
  if (domain == SOUP_SESSION_ERROR) {
    switch (code) {
      case SOUP_SESSION_ERROR_REDIRECT_BAD_URI:
        return "The response redirected to a location that is not http or https";
      case SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS:
        return "The response redirected too many times";
      default:
        return "The response could not be read";
    }
  }
  switch (kind) {
    case HttpErrorKind::connectionTimeout:
      return "The connection timed out";
    case HttpErrorKind::sendTimeout:
      return "Sending the request timed out";
    case HttpErrorKind::receiveTimeout:
      return "The response did not arrive in time";
    case HttpErrorKind::cancelled:
      return "The request was cancelled";
    case HttpErrorKind::connectionError:
      return domain == G_IO_ERROR && code == G_IO_ERROR_PARTIAL_INPUT
                 ? "The connection ended before the whole response body arrived"
                 : "The connection to the server failed";
    default:
      return "The HTTP request failed";
  }
}

HttpErrorKind classifyError(GQuark domain, int code, ExchangePhase phase) {
  if (domain == G_IO_ERROR) {
    switch (code) {
      case G_IO_ERROR_CANCELLED:
        return HttpErrorKind::cancelled;
      case G_IO_ERROR_TIMED_OUT:
        return timeoutKindOf(phase);
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_NOT_FOUND:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PARTIAL_INPUT:
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_PROXY_AUTH_FAILED:
      case G_IO_ERROR_PROXY_NEED_AUTH:
      case G_IO_ERROR_PROXY_NOT_ALLOWED:
        return HttpErrorKind::connectionError;
      default:
        // GIO reports some socket failures only as G_IO_ERROR_FAILED; before the connection exists they can
        // only be connection failures.
        return phase == ExchangePhase::connecting ? HttpErrorKind::connectionError : HttpErrorKind::unknown;
    }
  }
  if (domain == G_RESOLVER_ERROR || domain == G_TLS_ERROR) return HttpErrorKind::connectionError;
  if (domain == SOUP_SESSION_ERROR && code == SOUP_SESSION_ERROR_PARSING) {
    // The peer closed or garbled the connection before a complete head: nothing usable was answered.
    return HttpErrorKind::connectionError;
  }
  return HttpErrorKind::unknown;
}

SoupExchange::SoupExchange(SoupSession* session, HttpRequest&& request,
                           std::shared_ptr<const BodySource> body)
    : session_(SOUP_SESSION(g_object_ref(session))),
      cancellable_(g_cancellable_new()),
      request_(std::move(request)),
      requestBody_(std::move(body)) {
  const std::string url = request_.url();
  GError* error = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error);
  if (!uri) {
    g_error_free(error);
    throw HttpError(HttpErrorKind::unknown, "The request URL is not valid", request_);
  }
  const char* scheme = g_uri_get_scheme(uri);
  if (!scheme || (g_ascii_strcasecmp(scheme, "http") != 0 && g_ascii_strcasecmp(scheme, "https") != 0)) {
    g_uri_unref(uri);
    throw HttpError(HttpErrorKind::unknown, "The request URL is not http or https", request_);
  }
  message_ = soup_message_new_from_uri(request_.method.c_str(), uri);
  g_uri_unref(uri);

  SoupMessageHeaders* headers = soup_message_get_request_headers(message_);
  for (const auto& [name, value] : request_.headers.fields()) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  setRequestBody();
  // The byte counts let the end of a body be checked against what the connection really carried.
  soup_message_add_flags(message_, SOUP_MESSAGE_COLLECT_METRICS);
  if (!request_.followRedirects) soup_message_add_flags(message_, SOUP_MESSAGE_NO_REDIRECT);
  if (!request_.decompress) soup_message_disable_feature(message_, SOUP_TYPE_CONTENT_DECODER);

  g_signal_connect_swapped(message_, "starting",
                           G_CALLBACK(+[](SoupExchange* self) { self->enterPhase(ExchangePhase::sending); }),
                           this);
  g_signal_connect_swapped(
      message_, "wrote-body",
      G_CALLBACK(+[](SoupExchange* self) { self->enterPhase(ExchangePhase::receiving); }), this);
  // libsoup drops the request body when it restarts a message (a redirect that keeps the method, a kept-alive
  // connection that turned out closed), so every attempt gets a fresh stream over the same pieces. A redirect
  // that turned the request into a GET has dropped the body for good.
  g_signal_connect_swapped(message_, "restarted", G_CALLBACK(+[](SoupExchange* self) {
                             if (self->request_.method == soup_message_get_method(self->message_)) {
                               self->setRequestBody();
                             }
                             self->enterPhase(ExchangePhase::connecting);
                           }),
                           this);
  // Before the session's own redirect handler (which runs once the redirect's body was read).
  g_signal_connect_swapped(message_, "got-headers",
                           G_CALLBACK(+[](SoupExchange* self) { self->checkRedirect(); }), this);
  g_signal_connect_swapped(message_, "wrote-body-data",
                           G_CALLBACK(+[](SoupExchange* self, guint bytes) { self->reportSent(bytes); }),
                           this);
}

namespace {

int effectivePort(GUri* uri) {
  const int port = g_uri_get_port(uri);
  if (port != -1) return port;
  return g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 ? 443 : 80;
}

bool sameOrigin(GUri* a, GUri* b) {
  const char* hostA = g_uri_get_host(a);
  const char* hostB = g_uri_get_host(b);
  return g_ascii_strcasecmp(g_uri_get_scheme(a), g_uri_get_scheme(b)) == 0 && hostA && hostB &&
         g_ascii_strcasecmp(hostA, hostB) == 0 && effectivePort(a) == effectivePort(b);
}

}  // namespace

void SoupExchange::checkRedirect() {
  // A redirect never takes a request to plain http outside the origin it came from (another host, another
  // port, or down from https): the request would go out unprotected to a place the caller never named. The
  // Location goes, so that the session has nothing to follow, and the request fails once the head is in.
  if (!request_.followRedirects || !SOUP_STATUS_IS_REDIRECTION(soup_message_get_status(message_))) return;
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
  const char* location = soup_message_headers_get_one(headers, "Location");
  GUri* current = soup_message_get_uri(message_);
  if (!location || !current) return;
  GUri* target =
      g_uri_parse_relative(current, location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!target) return;  // not a URL: the session refuses it on its own
  const char* scheme = g_uri_get_scheme(target);
  const bool refused = scheme && g_ascii_strcasecmp(scheme, "http") == 0 && !sameOrigin(current, target);
  g_uri_unref(target);
  if (!refused) return;
  redirectRefused_ = true;
  soup_message_headers_remove(headers, "Location");
}

void SoupExchange::setRequestBody() {
  sent_ = 0;
  if (!requestBody_) return;
  GInputStream* stream = requestBody_->openStream();
  soup_message_set_request_body(message_, requestBody_->contentType().c_str(), stream,
                                static_cast<gssize>(requestBody_->length()));
  g_object_unref(stream);
}

void SoupExchange::reportSent(guint bytes) {
  sent_ += bytes;
  if (!request_.onSendProgress || abortKind_) return;
  try {
    request_.onSendProgress(
        sent_, requestBody_ ? std::optional<std::uint64_t>(requestBody_->length()) : std::nullopt);
  } catch (const std::exception&) {
    // Thrown into libsoup's signal emission it would end the program; the request fails instead.
    abort(HttpErrorKind::unknown, "The upload progress callback failed");
  }
}

namespace {

// The exchanges whose send or read libsoup still owes an answer to (waiting_exchanges.h).
std::unordered_set<const SoupExchange*>& waiting() {
  static std::unordered_set<const SoupExchange*> exchanges;
  return exchanges;
}

}  // namespace

WaitingExchange SoupExchange::waitingState() const {
  return WaitingExchange{effectivePort(soup_message_get_uri(message_)), phase_ == ExchangePhase::connecting};
}

SoupExchange::~SoupExchange() {
  waiting().erase(this);
  stopTimer();
  bodyDeadline_.cancel();
  if (phase_ != ExchangePhase::done) g_cancellable_cancel(cancellable_);
  g_signal_handlers_disconnect_by_data(message_, this);
  if (body_) {
    if (!g_input_stream_is_closed(body_)) closeBody();
    g_object_unref(body_);
  }
  g_object_unref(message_);
  g_object_unref(cancellable_);
  g_object_unref(session_);
}

bool SoupExchange::failEarly() {
  if (abortKind_) {
    error_ = std::make_exception_ptr(HttpError(*abortKind_, abortMessage_, request_));
    return true;
  }
  if (request_.cancelToken && request_.cancelToken->isCancelled()) {
    abort(HttpErrorKind::cancelled, "The request was cancelled");
    error_ = std::make_exception_ptr(HttpError(HttpErrorKind::cancelled, abortMessage_, request_));
    return true;
  }
  return false;
}

bool SoupExchange::SendAwaiter::await_ready() {
  if (exchange->failEarly()) return true;
  if (chainToken.isCancelled()) {
    exchange->abort(HttpErrorKind::cancelled, "The request was cancelled");
    return exchange->failEarly();
  }
  return false;
}

SoupExchange::SendAwaiter::~SendAwaiter() {
  if (exchange) exchange->detach();
}

bool SoupExchange::ReadAwaiter::await_ready() {
  // A body that was aborted between two reads is done too, but its next read must report why instead of
  // passing for the end of the body.
  if (exchange->phase_ == ExchangePhase::done && !exchange->abortKind_) {
    exchange->chunk_.reset();
    return true;
  }
  if (exchange->failEarly()) return true;
  if (chainToken.isCancelled()) {
    exchange->abort(HttpErrorKind::cancelled, "The request was cancelled");
    return exchange->failEarly();
  }
  return false;
}

std::optional<std::string> SoupExchange::ReadAwaiter::await_resume() {
  exchange->takeResult();
  return std::exchange(exchange->chunk_, std::nullopt);
}

SoupExchange::ReadAwaiter::~ReadAwaiter() {
  if (exchange) exchange->detach();
}

void SoupExchange::watch(const CancelToken& chainToken) {
  std::weak_ptr<SoupExchange> weak = weak_from_this();
  auto onCancel = [weak] {
    if (auto self = weak.lock()) self->abort(HttpErrorKind::cancelled, "The request was cancelled");
  };
  if (request_.cancelToken && !watchingRequestToken_) {
    watchingRequestToken_ = true;
    requestTokenWatch_ = request_.cancelToken->onCancel(onCancel);
  }
  chainTokenWatch_ = chainToken.onCancel(onCancel);
}

void SoupExchange::startSend(ResumePoint resume, const CancelToken& chainToken) {
  if (resume.ownerGone()) {
    resume.resume();  // only schedules the tear-down of the chain
    return;
  }
  resume_ = std::move(resume);
  pending_ = true;
  waiting().insert(this);
  error_ = nullptr;
  watch(chainToken);
  enterPhase(ExchangePhase::connecting);
  soup_session_send_async(session_, message_, G_PRIORITY_DEFAULT, cancellable_, &SoupExchange::onSent,
                          new std::shared_ptr<SoupExchange>(shared_from_this()));
}

void SoupExchange::startRead(ResumePoint resume, const CancelToken& chainToken, Timeout idle) {
  if (resume.ownerGone()) {
    resume.resume();
    return;
  }
  resume_ = std::move(resume);
  pending_ = true;
  waiting().insert(this);
  error_ = nullptr;
  chunk_.reset();
  watch(chainToken);
  startTimer(idle, HttpErrorKind::receiveTimeout,
             "The response body received nothing within the idle timeout");
  g_input_stream_read_bytes_async(body_, kReadSize, G_PRIORITY_DEFAULT, cancellable_, &SoupExchange::onRead,
                                  new std::shared_ptr<SoupExchange>(shared_from_this()));
}

void SoupExchange::onSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<SoupExchange>> holder(static_cast<std::shared_ptr<SoupExchange>*>(data));
  std::shared_ptr<SoupExchange> self = *holder;
  GError* error = nullptr;
  GInputStream* body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  self->stopTimer();
  if (body && self->redirectRefused_) {
    self->body_ = body;
    self->error_ = std::make_exception_ptr(
        HttpError(HttpErrorKind::unknown,
                  "The response redirected to plain http outside its origin; not followed", self->request_));
    self->phase_ = ExchangePhase::done;
    self->closeBody();
  } else if (body) {
    self->body_ = body;
    self->phase_ = ExchangePhase::body;
  } else {
    self->error_ = std::make_exception_ptr(self->makeError(error));
    g_error_free(error);
    self->phase_ = ExchangePhase::done;
  }
  self->complete();
}

void SoupExchange::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<SoupExchange>> holder(static_cast<std::shared_ptr<SoupExchange>*>(data));
  std::shared_ptr<SoupExchange> self = *holder;
  GError* error = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  self->stopTimer();
  if (!bytes) {
    self->error_ = std::make_exception_ptr(self->makeError(error));
    g_error_free(error);
    self->phase_ = ExchangePhase::done;
    self->closeBody();  // a body that failed once is not read again; its connection goes now
  } else {
    gsize size = 0;
    const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size == 0 && self->bodyEndedEarly()) {
      self->error_ = std::make_exception_ptr(
          HttpError(HttpErrorKind::connectionError,
                    "The connection ended before the whole response body arrived", self->request_));
      self->phase_ = ExchangePhase::done;
      self->closeBody();
    } else if (size == 0) {
      self->phase_ = ExchangePhase::done;
      self->bodyDeadline_.cancel();
      g_input_stream_close(self->body_, nullptr, nullptr);  // at its end: nothing is left to read
    } else {
      self->chunk_.emplace(chunk, size);
    }
    g_bytes_unref(bytes);
  }
  self->complete();
}

void SoupExchange::complete() {
  pending_ = false;
  waiting().erase(this);
  chainTokenWatch_.reset();
  if (phase_ == ExchangePhase::done) requestTokenWatch_.reset();
  ResumePoint resume = std::move(resume_);
  if (!resume) return;  // the awaiter is gone; nobody waits for this result
  // A completion caused by our own cancel (a timer, a token's callback) must not run the coroutine inside
  // that call: the coroutine may destroy what is calling it.
  if (abortKind_) {
    resume.resumeLater();
  } else {
    resume.resume();
  }
}

void SoupExchange::detach() {
  if (!pending_) return;
  // The awaiting coroutine is being destroyed: nobody will take the result, so the work stops.
  resume_ = ResumePoint();
  abort(HttpErrorKind::cancelled, "The request was cancelled");
}

void SoupExchange::takeResult() {
  if (auto error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
}

void SoupExchange::abort(HttpErrorKind kind, std::string message) {
  // Nothing is left to stop once the exchange is over; a body read to its end stays a complete body.
  if (abortKind_ || phase_ == ExchangePhase::done) return;
  abortKind_ = kind;
  abortMessage_ = std::move(message);
  stopTimer();
  bodyDeadline_.cancel();
  g_cancellable_cancel(cancellable_);
  // Between reads nothing is pending that the cancellable could stop, so the body is closed here.
  if (!pending_ && phase_ == ExchangePhase::body) {
    phase_ = ExchangePhase::done;
    closeBody();
  }
}

void SoupExchange::closeBody() {
  if (!body_ || bodyClosing_) return;
  bodyClosing_ = true;
  // Asynchronously: closing an unfinished soup body synchronously would first read it to its end.
  g_input_stream_close_async(body_, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
}

void SoupExchange::startTimer(Timeout timeout, HttpErrorKind kind, std::string message) {
  stopTimer();
  if (!timeout) return;
  std::weak_ptr<SoupExchange> weak = weak_from_this();
  timer_.start(*timeout, [weak, kind, message = std::move(message)] {
    if (auto self = weak.lock()) self->abort(kind, message);
  });
}

void SoupExchange::stopTimer() { timer_.cancel(); }

void SoupExchange::startBodyDeadline(Timeout timeout) {
  if (!timeout || phase_ != ExchangePhase::body) return;
  std::weak_ptr<SoupExchange> weak = weak_from_this();
  bodyDeadline_.start(*timeout, [weak] {
    if (auto self = weak.lock()) {
      self->abort(HttpErrorKind::receiveTimeout, "The response body did not arrive within its time limit");
    }
  });
}

bool SoupExchange::bodyEndedEarly() const {
  // libsoup 3.2 takes some broken bodies of HTTP/1 for complete ones:
  //  - a Content-Length body on a connection that is not kept alive is read up to the connection's end, and
  //    a connection that ends short of the length passes for the end of the body: the bytes libsoup counted
  //    tell;
  //  - a chunked body ends where libsoup's reading of the framing ended, and libsoup keeps no account of the
  //    framing that could be asked for. Its end is taken as the end, whether the server then keeps the
  //    connection or closes it; only bytes still waiting on the connection after that end prove the framing
  //    broken (a chunk size that is no number, read as the last chunk). What libsoup cannot tell (a
  //    connection that closed between two chunks) is why a download must prove its length (downloadBody).
  if (soup_message_get_http_version(message_) == SOUP_HTTP_2_0) return false;
  const guint status = soup_message_get_status(message_);
  if (request_.method == "HEAD" || status == SOUP_STATUS_NO_CONTENT || status == SOUP_STATUS_NOT_MODIFIED) {
    return false;
  }
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
  switch (soup_message_headers_get_encoding(headers)) {
    case SOUP_ENCODING_CONTENT_LENGTH: {
      SoupMessageMetrics* metrics = soup_message_get_metrics(message_);
      if (!metrics) return false;
      const auto announced = static_cast<guint64>(soup_message_headers_get_content_length(headers));
      return soup_message_metrics_get_response_body_bytes_received(metrics) < announced;
    }
    case SOUP_ENCODING_CHUNKED: {
      // The connection's own buffered stream is the innermost filter below the body's decoders.
      GInputStream* connection = nullptr;
      for (GInputStream* stream = body_; stream && G_IS_FILTER_INPUT_STREAM(stream);
           stream = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream))) {
        connection = stream;
      }
      if (!connection || !G_IS_POLLABLE_INPUT_STREAM(connection)) return false;
      auto* pollable = G_POLLABLE_INPUT_STREAM(connection);
      if (!g_pollable_input_stream_can_poll(pollable) || !g_pollable_input_stream_is_readable(pollable)) {
        return false;
      }
      // Readable: either the server closed the connection after the body (nothing to read), or bytes follow
      // the end. One byte tells; a connection that holds one is broken anyway and is not used again.
      char next = 0;
      GError* error = nullptr;
      const gssize read = g_pollable_input_stream_read_nonblocking(pollable, &next, 1, nullptr, &error);
      if (error) g_error_free(error);
      return read > 0;
    }
    default:
      return false;
  }
}

void SoupExchange::enterPhase(ExchangePhase phase) {
  phase_ = phase;
  switch (phase) {
    case ExchangePhase::connecting:
      startTimer(request_.connectTimeout, HttpErrorKind::connectionTimeout, "The connection timed out");
      break;
    case ExchangePhase::sending:
      startTimer(request_.sendTimeout, HttpErrorKind::sendTimeout, "Sending the request timed out");
      break;
    case ExchangePhase::receiving:
      startTimer(request_.receiveTimeout, HttpErrorKind::receiveTimeout,
                 "The response did not arrive in time");
      break;
    default:
      break;
  }
}

HttpError SoupExchange::makeError(const GError* error) const {
  if (abortKind_) return HttpError(*abortKind_, abortMessage_, request_);
  const HttpErrorKind kind = classifyError(error->domain, error->code, phase_);
  return HttpError(kind, describeError(error->domain, error->code, kind), request_);
}

HttpResponse SoupExchange::responseHead() const {
  HttpResponse response;
  response.statusCode = static_cast<int>(soup_message_get_status(message_));
  if (const char* reason = soup_message_get_reason_phrase(message_)) response.reasonPhrase = reason;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message_));
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    try {
      response.headers.add(name, value);
    } catch (const std::invalid_argument&) {
      // libsoup has parsed the head already; a field that still fails our checks is left out.
    }
  }
  if (GUri* uri = soup_message_get_uri(message_)) {
    char* text = g_uri_to_string(uri);
    response.url = text;
    g_free(text);
  }
  return response;
}

HttpRequest SoupExchange::requestWithoutBody() {
  // The body is lifted out for the copy and put back, also when the copy fails.
  RequestBody body = std::exchange(request_.body, RequestBody());
  try {
    HttpRequest copy = request_;
    request_.body = std::move(body);
    return copy;
  } catch (...) {
    request_.body = std::move(body);
    throw;
  }
}

HttpRequest SoupExchange::takeRequest() {
  if (phase_ != ExchangePhase::done) return requestWithoutBody();
  HttpRequest taken = std::move(request_);
  taken.body = RequestBody();
  return taken;
}

std::optional<std::uint64_t> SoupExchange::bodyLength() const {
  SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
  if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
  // A decoded body has another length than the one the server announced.
  if (request_.decompress && soup_message_headers_get_one(headers, "Content-Encoding")) return std::nullopt;
  return static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
}

}  // namespace velmora::engine::http::detail

namespace velmora::engine::http {

std::vector<WaitingExchange> waitingExchanges() {
  std::vector<WaitingExchange> found;
  for (const detail::SoupExchange* exchange : detail::waiting()) found.push_back(exchange->waitingState());
  return found;
}

}  // namespace velmora::engine::http
