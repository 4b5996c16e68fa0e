#pragma once

// RawHttpServer: a misbehaving HTTP server on 127.0.0.1 for the tests that FakeService cannot serve, because
// libsoup's server always frames its answers correctly. Each route answers with exactly the bytes a test
// scripts (a broken chunked framing, a body cut short, a gzip bomb, a head and then nothing), written
// asynchronously from the main loop so that a large answer never blocks the client that reads it in the same
// loop. After its bytes a route closes the connection, or keeps it open for the test to write more into it
// (a slow drip) through RawConnection.
//
//   RawHttpServer server;
//   server.answer("/cut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n");
//   HttpClient client({.baseUrl = server.baseUrl()});
//
// The server owns its connections; destroying it closes them. A request is read with its body (by its
// Content-Length); a connection kept open reads the next request after its answer is written. A route may
// answer its successive requests differently, and an answer may be to close without a word (drop).

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::testing {

class RawConnection {
 public:
  explicit RawConnection(GSocketConnection* connection);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Queues bytes; they are written in order, from the main loop.
  void write(std::string bytes);
  // Closes the connection once everything queued is written.
  void close();
  bool closed() const { return closed_; }
  // The path of the last request as it arrived (empty until its head was read), and that request whole.
  const std::string& path() const { return path_; }
  const std::string& request() const { return request_; }
  // Every request that arrived on this connection, whole.
  const std::vector<std::string>& requests() const { return requests_; }

  // Internal to the server: reads the next request and calls `answered` once it is complete.
  void readRequest(std::function<void(RawConnection&)> answered);

 private:
  void pump();
  static void onRead(GObject* source, GAsyncResult* result, gpointer data);
  static void onWritten(GObject* source, GAsyncResult* result, gpointer data);

  GSocketConnection* connection_;
  GCancellable* cancellable_;
  bool takeRequest();

  std::string input_;
  char buffer_[4096];
  std::string path_;
  std::string request_;
  std::vector<std::string> requests_;
  std::function<void(RawConnection&)> answered_;
  std::vector<std::string> queue_;
  std::string writing_;
  bool busy_ = false;
  bool closeAfter_ = false;
  bool closed_ = false;
  std::weak_ptr<RawConnection> self_;
  friend class RawHttpServer;
};

class RawHttpServer {
 public:
  RawHttpServer();
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string baseUrl() const { return baseUrl_; }

  // Requests for `path` get `bytes`; then the connection closes, or stays open when `thenClose` is false.
  void answer(const std::string& path, std::string bytes, bool thenClose = true);
  // The next request for `path` (after those already queued) gets `bytes`, or a closed connection when
  // `drop`; later ones get the last answer again.
  void answerNext(const std::string& path, std::string bytes, bool thenClose = true, bool drop = false);

  // The connections that asked for `path`, oldest first.
  std::vector<std::shared_ptr<RawConnection>> connectionsFor(const std::string& path) const;

 private:
  struct Answer {
    std::string bytes;
    bool close;
    bool drop;
  };
  struct Route {
    std::vector<Answer> answers;
    std::size_t next = 0;
  };
  void serve(RawConnection& connection);
  static gboolean onIncoming(GSocketService* service, GSocketConnection* connection, GObject* source,
                             gpointer data);

  GSocketService* service_;
  std::string baseUrl_;
  std::map<std::string, Route> routes_;
  std::vector<std::shared_ptr<RawConnection>> connections_;
};

}  // namespace velmora::testing
