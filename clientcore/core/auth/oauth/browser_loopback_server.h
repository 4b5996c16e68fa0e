#pragma once

// BrowserLoopbackServer: the short-lived HTTP server on 127.0.0.1 that receives the browser's redirect at the
// end of a desktop OAuth sign-in. One sign-in attempt owns one server: it binds a free port before the
// browser opens, and closes it when the attempt ends (an answer, a cancel, a failure or the time-out) or when
// the server object goes.
//
// Any page on the web can make the user's browser request a loopback address, so the server trusts a request
// only when it carries the attempt's own state: a redirect (a request with `code`, `id_token` or `error`) to
// another path, without the expected state, or after the first accepted one is refused and changes nothing.
// The state is checked before anything else in the query, so that a forged `error` cannot cancel the
// sign-in. Requests without any of those parameters (the browser's icon request) get 204 and the wait goes
// on. An accepted redirect gets the close page (the cancel page when it carries `error`) and completes the
// wait once that page has been written, so that closing the server never cuts the browser's page short.
//
//   auto server = BrowserLoopbackServer::bind();
//   server->expectState(state);
//   co_await launcher.launch(authorizationUrl(server->redirectUri(), state));
//   BrowserLoopbackServer::Parameters answer = co_await server->waitForRedirect();
//
// waitForRedirect() belongs to the server (it is a TaskOwner): when the server goes first, the waiting
// coroutine fails with CancelledError and nothing resumes into it. Everything runs on the main loop.

#include <libsoup/soup.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"

namespace velmora::oauth {

class BrowserLoopbackServer : public engine::TaskOwner {
 public:
  using Parameters = std::map<std::string, std::string>;

  static constexpr std::chrono::seconds kRedirectWait{180};
  // A redirect's query is a few hundred bytes (an id token a few kilobytes); anything far longer is refused
  // before it is looked at.
  static constexpr std::size_t kMaxQueryBytes = 32 * 1024;

  // Binds a server to 127.0.0.1 on a port the system picks and starts listening. Redirects are accepted on
  // `expectedPath` only. Throws OAuthError when no port can be bound.
  static std::unique_ptr<BrowserLoopbackServer> bind(std::string expectedPath = "/");
  ~BrowserLoopbackServer() override;
  BrowserLoopbackServer(const BrowserLoopbackServer&) = delete;
  BrowserLoopbackServer& operator=(const BrowserLoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:" followed by the port (no path).
  std::string redirectUri() const;

  // The state the attempt put into its authorization request. Until it is set every redirect is refused.
  void expectState(std::string state);

  // The accepted redirect's query parameters. Fails with TimeoutError when none arrived within `limit` of
  // the current Clock (the server is then closed), and with CancelledError when the server was closed
  // without one. One wait at a time.
  engine::Task<Parameters> waitForRedirect(engine::Clock::Duration limit = kRedirectWait);

  // Stops listening and drops open connections. Idempotent; a pending wait ends.
  void close();
  bool closed() const;

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

  struct State;

 private:
  explicit BrowserLoopbackServer(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  engine::AliveToken alive_;
};

}  // namespace velmora::oauth
