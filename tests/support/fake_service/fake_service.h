#pragma once

// FakeService: the service on loopback for tests. A libsoup SoupServer listens on 127.0.0.1 at a free port
// and runs on the test's main loop (the default main context), so requests are served while the test runs
// the loop (runUntilDone, runMainLoopUntil).
//
//   FakeService service;
//   service.onGet("/api/v1/items/:id", [](const RecordedRequest& request, FakeReply& reply) {
//     reply.json({{"id", request.params.at("id")}});
//   });
//   HttpClient client({.baseUrl = service.baseUrl() + "/api/v1"});
//   auto response = runUntilDone(client.get("/items/42"));
//   EXPECT_EQ(service.requests().at(0).headers.get("Accept"), ...);
//
// A handler fills a FakeReply: a status, headers and a body (JSON or bytes), a delay (a main-loop timer; the
// server stays responsive), a hold (answered when the test lets it go), a drop (the connection is closed
// without an answer), a redirect, or an open stream (FakeStream) on which the test pushes chunks or
// server-sent events and which it ends when it likes. Every request is recorded before its handler runs:
// method, path, the query in order (decoded) and as sent, headers, body bytes and, for multipart bodies, the
// decoded parts. libsoup's server hands the path over decoded, so an encoded "/" inside a segment cannot be
// told from a separator here; tests of path encoding look at the URL the request carried
// (HttpRequest::url()). A request no handler matches is answered 404 and recorded too. refusedBaseUrl() names
// a port where nothing listens. While a request is on its way or being answered, the service holds a test's
// FakeTime (busy()).

#include <libsoup/soup.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/headers.h"
#include "engine/http/http_options.h"
#include "tests/support/fake_time.h"

namespace velmora::testing {

struct RecordedPart {
  std::string name;
  std::optional<std::string> filename;  // set for file parts
  std::string contentType;
  std::string bytes;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string rawQuery;
  engine::http::QueryParameters query;
  engine::http::Headers headers;
  std::string body;
  std::vector<RecordedPart> parts;
  std::map<std::string, std::string> params;  // ":name" segments of the matched pattern, decoded

  // The body parsed as JSON (discarded when it is not JSON).
  nlohmann::json json() const;
};

// An open response body the test writes to; closed when the client goes or the test ends it.
class FakeStream {
 public:
  FakeStream(SoupServerMessage* message, std::function<void()> onClientGone);
  ~FakeStream();
  FakeStream(const FakeStream&) = delete;
  FakeStream& operator=(const FakeStream&) = delete;

  // Sends one chunk as it is.
  void push(std::string_view chunk);
  // Sends "event: <name>\n", "id: <id>\n" when given, "data: <json>\n" and the empty line.
  void pushEvent(std::string_view name, const nlohmann::json& data, std::optional<std::string> id = {});
  // Ends the body; the client reads its end.
  void end();
  // False once the body was ended or the client closed the connection.
  bool open() const { return open_; }
  // Open, with its head and every chunk pushed so far written to the connection: waiting for the test alone.
  bool idle() const { return open_ && headWritten_ && unwritten_ == 0; }

 private:
  SoupServerMessage* message_;
  bool open_ = true;
  bool headWritten_ = false;
  std::size_t unwritten_ = 0;
  std::function<void()> onClientGone_;
  GSource* peerWatch_ = nullptr;
};

// Notices that the client closed a connection whose message is paused (libsoup itself only notices at the
// next read or write): calls `gone` once when the socket reads end of file. Removed with the returned source.
GSource* watchForPeerClose(SoupServerMessage* message, std::function<void()> gone);

class FakeReply;

// A request whose answer waits for the test (FakeReply::hold; HeldReply in held_reply.h wraps it).
class FakeHeld {
 public:
  // Not yet let go, and its client still waits.
  bool waiting() const { return release_ && !gone_(); }
  // Completes the held reply with `fill` (a body, a drop) and sends it now; once.
  void release(const std::function<void(FakeReply&)>& fill);

 private:
  friend class FakeService;
  std::function<void(const std::function<void(FakeReply&)>&)> release_;
  std::function<bool()> gone_;
};

class FakeReply {
 public:
  FakeReply& status(int code);
  // A header; one given twice is sent as two fields.
  FakeReply& header(std::string name, std::string value);
  FakeReply& json(const nlohmann::json& body, int status = 200);
  FakeReply& body(std::string bytes, std::string contentType = "text/plain");
  FakeReply& redirect(int status, std::string location);
  // Answers after `wait` instead of at once.
  FakeReply& delay(std::chrono::milliseconds wait);
  // Closes the connection without answering.
  FakeReply& drop();
  // Answers when the test lets it go instead of at once; what the handler set is sent then.
  std::shared_ptr<FakeHeld> hold();
  // Sends the head (status and headers, chunked body) and keeps the body open for the test.
  std::shared_ptr<FakeStream> stream(std::string contentType = "text/event-stream");

 private:
  friend class FakeService;
  int status_ = 200;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string body_;
  std::string contentType_;
  std::optional<std::string> redirectTo_;
  std::optional<std::chrono::milliseconds> delay_;
  std::shared_ptr<FakeHeld> held_;
  bool drop_ = false;
  std::shared_ptr<FakeStream> stream_;
  std::string streamType_;
  bool wantsStream_ = false;
  SoupServerMessage* message_ = nullptr;
  std::function<void()> onClientGone_;
};

class FakeService {
 public:
  using Handler = std::function<void(const RecordedRequest& request, FakeReply& reply)>;

  // Listens on `port` of 127.0.0.1; 0 takes a free one. Throws std::runtime_error when it cannot listen.
  explicit FakeService(std::uint16_t port = 0);
  // Listens on a free port of another IPv4 address (a loopback one such as "127.0.0.2", which the client
  // does not count as loopback): a host whose requests a test expects never to arrive.
  explicit FakeService(const std::string& address);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // "http://127.0.0.1:<port>" (or the address it listens on)
  std::string baseUrl() const;
  // "http://127.0.0.1:<port>" of a port that was free a moment ago and has nothing listening.
  static std::string refusedBaseUrl();

  // The last handler registered for a method and matching path wins. `pattern` segments of the form ":name"
  // match any one segment.
  void on(std::string method, std::string pattern, Handler handler);
  void onGet(std::string pattern, Handler handler) { on("GET", std::move(pattern), std::move(handler)); }
  void onPost(std::string pattern, Handler handler) { on("POST", std::move(pattern), std::move(handler)); }
  void onPut(std::string pattern, Handler handler) { on("PUT", std::move(pattern), std::move(handler)); }
  void onPatch(std::string pattern, Handler handler) { on("PATCH", std::move(pattern), std::move(handler)); }
  void onDelete(std::string pattern, Handler handler) {
    on("DELETE", std::move(pattern), std::move(handler));
  }

  const std::vector<RecordedRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }
  // Requests whose client went away before the answer was complete (a cancelled request, a dropped stream).
  std::size_t abortedCount() const { return aborted_; }

  // Whether a request to this service is on its way or being answered: the client waits for an answer that
  // is not delayed or held open on purpose. Holds a test's FakeTime meanwhile.
  bool busy() const;

  struct Route;
  struct Pending;

 private:
  static void serve(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                    gpointer self);
  void handle(SoupServerMessage* message);
  void answerLater(SoupServerMessage* message, FakeReply reply);
  void letGo(Pending* pending);
  void watchAnswer(SoupServerMessage* message);

  SoupServer* server_;
  std::string baseUrl_;
  std::vector<Route> routes_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::shared_ptr<Pending>> pending_;
  std::vector<std::weak_ptr<FakeStream>> streams_;
  int port_ = 0;
  // Answers given at once whose last byte is not written yet; shared with the messages' signal handlers.
  std::shared_ptr<std::size_t> answering_ = std::make_shared<std::size_t>(0);
  std::size_t aborted_ = 0;
  FakeTime::Hold hold_{[this] { return busy(); }};
};

}  // namespace velmora::testing
