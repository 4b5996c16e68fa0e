#pragma once

// LoopbackServer: a LocalServer in the benchmark's own process and main loop that answers every request with
// the same small JSON object, so that a round trip measures the client and not
// the server. The server lives as long as the object. runUntil() turns the default main context until a
// completion sets its flag.

#include <glib.h>
#include <libsoup/soup.h>

#include <string>

namespace velmora::bench {

// LocalServer: a SoupServer on 127.0.0.1 (a free port) whose every request goes to `serve` with `data`; it
// stops listening when the object goes.
class LocalServer {
 public:
  LocalServer(SoupServerCallback serve, gpointer data) : server_(soup_server_new(nullptr, nullptr)) {
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    url_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    soup_server_add_handler(server_, nullptr, serve, data, nullptr);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;
  ~LocalServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  // "http://127.0.0.1:<port>", without a trailing slash.
  const std::string& url() const { return url_; }

 private:
  SoupServer* server_;
  std::string url_;
};

class LoopbackServer {
 public:
  LoopbackServer() = default;

  // "http://127.0.0.1:<port>", without a trailing slash.
  const std::string& url() const { return server_.url(); }

 private:
  static void serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
    static const char body[] = R"({"id":"42","name":"Jürgen","tags":["a","b"],"count":3})";
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "application/json", SOUP_MEMORY_STATIC, body, sizeof body - 1);
  }

  LocalServer server_{&LoopbackServer::serve, nullptr};
};

// Runs the default main context until `done` is set.
inline void runUntil(const bool& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace velmora::bench
