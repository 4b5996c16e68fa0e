#pragma once

// SoupExchange (internal to engine/http): one SoupMessage on its way, from sending the request to the last
// byte of the body. HttpClient and HttpBodyStream share it.
//
// It is the heap state between libsoup's callbacks and the awaiting coroutine: every libsoup callback holds a
// reference to it, and the awaiters only borrow it, so a coroutine chain may be torn down at any suspension
// while libsoup still owes a callback. It tracks the phase of the exchange (connecting, sending, receiving
// the head, reading the body) so that a timeout or a GIO error is reported with the right kind, runs the
// phase timers, and cancels the message when a cancel token fires, an awaiter is destroyed mid-operation, or
// the exchange itself goes before the body was read to the end.

#include <libsoup/soup.h>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/http/body_source.h"
#include "engine/http/http_error.h"
#include "engine/http/http_request.h"
#include "engine/http/http_response.h"
#include "engine/http/waiting_exchanges.h"

namespace velmora::engine::http::detail {

enum class ExchangePhase { connecting, sending, receiving, body, done };

// How a GIO or libsoup error met in `phase` is reported: its kind, and a fixed text for it that quotes
// nothing the peer sent.
HttpErrorKind classifyError(GQuark domain, int code, ExchangePhase phase);
std::string describeError(GQuark domain, int code, HttpErrorKind kind);

class SoupExchange : public std::enable_shared_from_this<SoupExchange> {
 public:
  // Builds the message, its body sent from `body` (none when null); throws HttpError (unknown) for a URL that
  // is not http or https or does not parse.
  SoupExchange(SoupSession* session, HttpRequest&& request, std::shared_ptr<const BodySource> body = nullptr);
  ~SoupExchange();
  SoupExchange(const SoupExchange&) = delete;
  SoupExchange& operator=(const SoupExchange&) = delete;

  // Sends the request and completes when the response head has arrived; throws HttpError.
  struct SendAwaiter {
    std::shared_ptr<SoupExchange> exchange;
    CancelToken chainToken;
    bool await_ready();
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
      exchange->startSend(ResumePoint(handle), chainToken);
    }
    void await_resume() { exchange->takeResult(); }
    ~SendAwaiter();
  };
  SendAwaiter send(CancelToken chainToken) { return SendAwaiter{shared_from_this(), std::move(chainToken)}; }

  // Reads the next chunk of the body; nullopt at its end. Fails with receiveTimeout when no byte arrives
  // within `idle`; throws HttpError.
  struct ReadAwaiter {
    std::shared_ptr<SoupExchange> exchange;
    CancelToken chainToken;
    Timeout idle;
    bool await_ready();
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
      exchange->startRead(ResumePoint(handle), chainToken, idle);
    }
    std::optional<std::string> await_resume();
    ~ReadAwaiter();
  };
  ReadAwaiter read(CancelToken chainToken, Timeout idle) {
    return ReadAwaiter{shared_from_this(), std::move(chainToken), idle};
  }

  // The response head (status, reason, headers, final URL); valid once send() has completed. It carries no
  // request: the caller gives it one, from requestWithoutBody() or takeRequest().
  HttpResponse responseHead() const;
  // A copy of the request as an answer carries it: without its body, which the answer has no use for, so that
  // a large one is not kept alive by the answer.
  HttpRequest requestWithoutBody();
  // The same, moved out rather than copied, once the exchange is over (its body read to the end or failed):
  // nothing reads the request after that. Before then, a copy.
  HttpRequest takeRequest();
  // The body's length when the server gave one for the bytes we will read.
  std::optional<std::uint64_t> bodyLength() const;

  // Stops the exchange: a pending operation fails with `kind`, later ones at once.
  void abort(HttpErrorKind kind, std::string message);

  // Limits the rest of the body to `timeout` in all (beside the idle timeout of each read); receiveTimeout.
  void startBodyDeadline(Timeout timeout);

  const HttpRequest& request() const { return request_; }
  bool finished() const { return phase_ == ExchangePhase::done; }
  // Where it goes and whether it has a connection yet, while libsoup owes it an answer.
  WaitingExchange waitingState() const;

 private:
  void startSend(ResumePoint resume, const CancelToken& chainToken);
  void startRead(ResumePoint resume, const CancelToken& chainToken, Timeout idle);
  bool failEarly();
  void watch(const CancelToken& chainToken);
  void detach();
  void takeResult();
  void complete();
  void startTimer(Timeout timeout, HttpErrorKind kind, std::string message);
  void stopTimer();
  void enterPhase(ExchangePhase phase);
  HttpError makeError(const GError* error) const;
  void closeBody();
  bool bodyEndedEarly() const;
  void checkRedirect();
  void setRequestBody();
  void reportSent(guint bytes);

  static void onSent(GObject* source, GAsyncResult* result, gpointer data);
  static void onRead(GObject* source, GAsyncResult* result, gpointer data);

  SoupSession* session_;
  SoupMessage* message_ = nullptr;
  GCancellable* cancellable_;
  GInputStream* body_ = nullptr;
  bool bodyClosing_ = false;
  HttpRequest request_;
  std::shared_ptr<const BodySource> requestBody_;
  std::uint64_t sent_ = 0;
  // A redirect to plain http on another origin was seen and is not followed.
  bool redirectRefused_ = false;
  ExchangePhase phase_ = ExchangePhase::connecting;

  // Why the exchange was cancelled by us (a timeout, a token, the client closing), so that libsoup's
  // G_IO_ERROR_CANCELLED is reported as what really happened.
  std::optional<HttpErrorKind> abortKind_;
  std::string abortMessage_;

  Timer timer_;
  Timer bodyDeadline_;

  bool pending_ = false;
  ResumePoint resume_;
  std::exception_ptr error_;
  std::optional<std::string> chunk_;
  bool watchingRequestToken_ = false;
  CancelToken::Registration requestTokenWatch_;
  CancelToken::Registration chainTokenWatch_;
};

}  // namespace velmora::engine::http::detail
