#include "clientcore/core/auth/oauth/browser_loopback_server.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "clientcore/core/auth/oauth/loopback_close_page.h"
#include "clientcore/core/errors/oauth_error.h"
#include "engine/async/errors.h"
#include "engine/async/wakeup.h"
#include "engine/async/with_timeout.h"

namespace velmora::oauth {

struct BrowserLoopbackServer::State {
  enum class Phase {
    waiting,    // no redirect accepted yet
    claimed,    // a redirect was accepted; its page is being written
    completed,  // the wait has its answer
    closed,     // closed without an answer
  };

  SoupServer* server = nullptr;
  int port = 0;
  std::string expectedPath;
  std::optional<std::string> expectedState;
  Phase phase = Phase::waiting;
  // The accepted redirect while its page is on the way, and its parameters.
  SoupServerMessage* claimedMessage = nullptr;
  Parameters claimedParameters;
  std::optional<Parameters> answer;
  bool waiting = false;
  engine::Wakeup completion;

  void handle(SoupServerMessage* message, const char* path, GHashTable* query);
  void messageDone(SoupServerMessage* message);
  void complete();
  void close();
};

namespace {

bool hasRedirectParameter(const BrowserLoopbackServer::Parameters& parameters) {
  return parameters.contains("code") || parameters.contains("id_token") || parameters.contains("error");
}

void answerWithoutBody(SoupServerMessage* message, guint status) {
  soup_server_message_set_status(message, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-store");
}

void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query, gpointer data) {
  static_cast<BrowserLoopbackServer::State*>(data)->handle(message, path, query);
}

void onRequestDone(SoupServer*, SoupServerMessage* message, gpointer data) {
  static_cast<BrowserLoopbackServer::State*>(data)->messageDone(message);
}

}  // namespace

void BrowserLoopbackServer::State::handle(SoupServerMessage* message, const char* path, GHashTable* query) {
  const char* rawQuery = g_uri_get_query(soup_server_message_get_uri(message));
  if (rawQuery && std::string_view(rawQuery).size() > kMaxQueryBytes) {
    answerWithoutBody(message, SOUP_STATUS_REQUEST_URI_TOO_LONG);
    return;
  }
  Parameters parameters;
  if (query) {
    GHashTableIter entries;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&entries, query);
    while (g_hash_table_iter_next(&entries, &key, &value)) {
      parameters[static_cast<const char*>(key)] = value ? static_cast<const char*>(value) : "";
    }
  }
  if (!hasRedirectParameter(parameters)) {
    answerWithoutBody(message, SOUP_STATUS_NO_CONTENT);
    return;
  }
  if (!path || expectedPath != path) {
    answerWithoutBody(message, SOUP_STATUS_NOT_FOUND);
    return;
  }
  // The state first: until it matches, nothing else in the query (an error above all) is looked at.
  const auto state = parameters.find("state");
  if (!expectedState || state == parameters.end() || state->second != *expectedState) {
    answerWithoutBody(message, SOUP_STATUS_FORBIDDEN);
    return;
  }
  if (phase != Phase::waiting) {
    answerWithoutBody(message, SOUP_STATUS_GONE);
    return;
  }
  const bool cancelled = parameters.contains("error");
  phase = Phase::claimed;
  claimedMessage = message;
  claimedParameters = std::move(parameters);
  const std::string page =
      loopbackClosePageHtml(cancelled ? LoopbackClosePage::cancelled : LoopbackClosePage::success);
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-store");
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page.data(),
                                   page.size());
}

void BrowserLoopbackServer::State::messageDone(SoupServerMessage* message) {
  // The page of the accepted redirect has been written (or the browser went meanwhile): the answer is in.
  if (phase == Phase::claimed && message == claimedMessage) complete();
}

void BrowserLoopbackServer::State::complete() {
  phase = Phase::completed;
  claimedMessage = nullptr;
  answer = std::move(claimedParameters);
  // From the main loop: the waiter may close the server, which must not happen inside libsoup's emission.
  completion.fireLater();
}

void BrowserLoopbackServer::State::close() {
  if (!server) return;
  SoupServer* closing = std::exchange(server, nullptr);
  g_signal_handlers_disconnect_by_data(closing, this);
  soup_server_remove_handler(closing, nullptr);
  soup_server_disconnect(closing);
  g_object_unref(closing);
  if (phase == Phase::claimed) {
    complete();  // the redirect arrived; only its page was still on the way
  } else if (phase == Phase::waiting) {
    phase = Phase::closed;
    completion.fireLater();
  }
}

std::unique_ptr<BrowserLoopbackServer> BrowserLoopbackServer::bind(std::string expectedPath) {
  auto state = std::make_shared<State>();
  state->expectedPath = std::move(expectedPath);
  state->server = soup_server_new(nullptr, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(state->server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    g_clear_error(&error);
    g_object_unref(std::exchange(state->server, nullptr));
    throw OAuthError("Could not start the local server for the browser sign-in");
  }
  GSList* uris = soup_server_get_uris(state->server);
  if (uris) state->port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (state->port <= 0) {
    soup_server_disconnect(state->server);
    g_object_unref(std::exchange(state->server, nullptr));
    throw OAuthError("Could not start the local server for the browser sign-in");
  }
  soup_server_add_handler(state->server, nullptr, &onRequest, state.get(), nullptr);
  g_signal_connect(state->server, "request-finished", G_CALLBACK(&onRequestDone), state.get());
  g_signal_connect(state->server, "request-aborted", G_CALLBACK(&onRequestDone), state.get());
  return std::unique_ptr<BrowserLoopbackServer>(new BrowserLoopbackServer(std::move(state)));
}

BrowserLoopbackServer::BrowserLoopbackServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

BrowserLoopbackServer::~BrowserLoopbackServer() {
  // The waiting coroutine goes before the server does, so that it never sees the close.
  alive_.end();
  state_->close();
}

int BrowserLoopbackServer::port() const { return state_->port; }

std::string BrowserLoopbackServer::redirectUri() const {
  return "http://127.0.0.1:" + std::to_string(port());
}

void BrowserLoopbackServer::expectState(std::string state) { state_->expectedState = std::move(state); }

void BrowserLoopbackServer::close() { state_->close(); }

bool BrowserLoopbackServer::closed() const { return state_->server == nullptr; }

engine::Task<BrowserLoopbackServer::Parameters> BrowserLoopbackServer::waitForRedirect(
    engine::Clock::Duration limit) {
  const std::shared_ptr<State> state = state_;
  if (state->waiting) throw std::logic_error("BrowserLoopbackServer is already waiting for a redirect");
  if (!state->answer && state->phase != State::Phase::closed) {
    state->waiting = true;
    bool timedOut = false;
    try {
      co_await engine::withTimeout(state->completion.task(), limit);
    } catch (const engine::TimeoutError&) {
      timedOut = true;
    } catch (...) {
      state->waiting = false;
      throw;
    }
    state->waiting = false;
    if (timedOut) {
      state->close();
      if (!state->answer) throw engine::TimeoutError("No browser redirect arrived in time");
    }
  }
  if (!state->answer) throw engine::CancelledError("The browser sign-in server was closed");
  co_return *state->answer;
}

}  // namespace velmora::oauth
