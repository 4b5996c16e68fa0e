/*
 * Runs a local HTTP server on libsoup whose answers are scripted by handlers registered with on. A
 * request arrives in serve, and handle records it, picks a route and lets the handler fill a
 * FakeReply. The reply is then written at once, turned into a FakeStream that the test feeds, or
 * parked as a Pending until a timer or FakeHeld::release leads to letGo. Socket watches notice
 * clients that leave while their message is parked or streaming. busy compares the client's
 * waiting exchanges with the parked ones to tell whether something is still on its way. The
 * callbacks hold raw pointers, so destructors detach them before the objects go.
 */
#include "tests/support/fake_service/fake_service.h"

#include <glib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "engine/http/waiting_exchanges.h"

namespace velmora::testing {
namespace {

// Decodes percent escapes, so "a%20b" becomes "a b"; a plus sign stays a plus sign. Text with a
// malformed escape such as "%zz" comes back unchanged, which leaves the client's mistake visible
// in the record.
std::string unescape(std::string_view text) {
  const std::string copy(text);
  gchar* raw = g_uri_unescape_string(copy.c_str(), nullptr);
  if (!raw) return copy;
  std::string result(raw);
  g_free(raw);
  return result;
}

// Splits at each slash and keeps empty segments: "/a/b" gives "", "a", "b", and "/a/" gives "",
// "a", "". A trailing slash therefore changes the segment count, and with it which routes can
// match.
std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The comparison includes the end of the path, so a trailing slash still yields its last, empty
  // segment.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    segments.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

// Keeps order and repeats: "a=1&a=2&b" gives a=1, a=2 and b with an empty value. The text is split
// before it is decoded, so an escaped & or = stays part of its name or value.
engine::http::QueryParameters parseQuery(std::string_view raw) {
  engine::http::QueryParameters query;
  // Without this an empty query would be read as one pair with an empty name.
  if (raw.empty()) return query;
  std::size_t start = 0;
  while (start <= raw.size()) {
    const std::size_t amp = raw.find('&', start);
    const std::string_view pair =
        raw.substr(start, (amp == std::string_view::npos ? raw.size() : amp) - start);
    // Only the first equals sign separates, so "k=v=w" is k with the value "v=w".
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      query.emplace_back(unescape(pair), "");
    } else {
      query.emplace_back(unescape(pair.substr(0, eq)), unescape(pair.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return query;
}

// Copies the parts out of a multipart body. A body that libsoup cannot parse gives an empty list,
// and a part without a name, filename or content type leaves that field at its default.
std::vector<RecordedPart> decodeParts(SoupMessageHeaders* headers, GBytes* body) {
  std::vector<RecordedPart> parts;
  SoupMultipart* multipart = soup_multipart_new_from_message(headers, body);
  if (!multipart) return parts;
  for (int i = 0; i < soup_multipart_get_length(multipart); ++i) {
    SoupMessageHeaders* partHeaders = nullptr;
    GBytes* partBody = nullptr;
    // The headers and body still belong to multipart, so everything needed is copied before it is
    // freed.
    if (!soup_multipart_get_part(multipart, i, &partHeaders, &partBody)) continue;
    RecordedPart part;
    GHashTable* params = nullptr;
    if (soup_message_headers_get_content_disposition(partHeaders, nullptr, &params)) {
      if (const char* name = static_cast<const char*>(g_hash_table_lookup(params, "name"))) part.name = name;
      if (const char* file = static_cast<const char*>(g_hash_table_lookup(params, "filename")))
        part.filename = file;
      g_hash_table_destroy(params);
    }
    if (const char* type = soup_message_headers_get_one(partHeaders, "Content-Type")) part.contentType = type;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(partBody, &size));
    // The data pointer of an empty GBytes may be null, which assign must not be given.
    part.bytes.assign(data ? data : "", size);
    parts.push_back(std::move(part));
  }
  soup_multipart_free(multipart);
  return parts;
}

// The reply's headers over the defaults: the first of a name replaces the default, a repeated name is sent
// again as a field of its own.
void putHeaders(SoupMessageHeaders* out, const std::vector<std::pair<std::string, std::string>>& headers) {
  // Names already written by this reply, compared without regard to case. With two Set-Cookie
  // entries the first replaces and the second is appended, so both reach the client.
  std::vector<std::string> seen;
  for (const auto& [name, value] : headers) {
    const bool again = std::any_of(seen.begin(), seen.end(), [&](const std::string& one) {
      return g_ascii_strcasecmp(one.c_str(), name.c_str()) == 0;
    });
    if (again) {
      soup_message_headers_append(out, name.c_str(), value.c_str());
    } else {
      soup_message_headers_replace(out, name.c_str(), value.c_str());
      seen.push_back(name);
    }
  }
}

// Writes a finished reply into the message. A redirect takes precedence, in which case body and
// content type are ignored. Otherwise a response body is set only if there are bytes or a content
// type, so a bare status goes out without a Content-Type.
void applyReply(SoupServerMessage* message, int status,
                const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                const std::string& contentType, const std::optional<std::string>& redirect) {
  if (redirect) {
    soup_server_message_set_redirect(message, static_cast<guint>(status), redirect->c_str());
  } else {
    soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
    if (!body.empty() || !contentType.empty()) {
      // The bytes are copied because the reply may be destroyed before libsoup has written them.
      soup_server_message_set_response(message, contentType.empty() ? "text/plain" : contentType.c_str(),
                                       SOUP_MEMORY_COPY, body.data(), body.size());
    }
  }
  SoupMessageHeaders* out = soup_server_message_get_response_headers(message);
  // Headers come last so that a handler can override what was set above, Content-Type and Location
  // included.
  putHeaders(out, headers);
}

}  // namespace

// Calls gone, at most once, when the client closes its end. This is needed while a message is
// paused, as libsoup is not reading the socket then. The source is attached to the default main
// context and the caller also owns a reference, so it has to destroy and unref it. Null means the
// message has no socket, and nothing is watched.
GSource* watchForPeerClose(SoupServerMessage* message, std::function<void()> gone) {
  GSocket* socket = soup_server_message_get_socket(message);
  if (!socket) return nullptr;
  GSource* source =
      g_socket_create_source(socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
  auto* callback = new std::function<void()>(std::move(gone));
  g_source_set_callback(source, G_SOURCE_FUNC(+[](GSocket* socket, GIOCondition, gpointer data) -> gboolean {
                          // Peeking leaves the byte in the socket for libsoup. A result of 0 is an
                          // orderly close; it and errors other than the ones listed below count as
                          // the client being gone.
                          char byte = 0;
                          const ssize_t got =
                              recv(g_socket_get_fd(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                          if (got > 0)
                            return G_SOURCE_CONTINUE;  // the client sent more; libsoup reads it once unpaused
                          if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                            return G_SOURCE_CONTINUE;  // a wake-up without anything to read
                          (*static_cast<std::function<void()>*>(data))();
                          return G_SOURCE_REMOVE;
                        }),
                        callback, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  return source;
}

// Parses without exceptions: a body that is not JSON gives a discarded value, which the caller can
// test with is_discarded.
nlohmann::json RecordedRequest::json() const { return nlohmann::json::parse(body, nullptr, false); }

// --- FakeStream

FakeStream::FakeStream(SoupServerMessage* message, std::function<void()> onClientGone)
    : message_(SOUP_SERVER_MESSAGE(g_object_ref(message))), onClientGone_(std::move(onClientGone)) {
  // Once the message is finished or its connection lost, open_ is false and push and end do
  // nothing, so a test may keep using its stream after the client has left.
  auto closed = +[](FakeStream* self) { self->open_ = false; };
  g_signal_connect_swapped(message_, "finished", G_CALLBACK(closed), this);
  g_signal_connect_swapped(message_, "disconnected", G_CALLBACK(closed), this);
  g_signal_connect_swapped(message_, "wrote-headers",
                           G_CALLBACK(+[](FakeStream* self) { self->headWritten_ = true; }), this);
  // Counts down what push counted up. The guard keeps the count from going below zero if a chunk
  // is reported that push did not add.
  g_signal_connect_swapped(message_, "wrote-chunk", G_CALLBACK(+[](FakeStream* self) {
                             if (self->unwritten_ > 0) --self->unwritten_;
                           }),
                           this);
  // Only a client that leaves an open stream is reported. Clearing open_ first means the departure
  // is reported once, and a stream already ended is not counted as aborted.
  peerWatch_ = watchForPeerClose(message_, [this] {
    if (!open_) return;
    open_ = false;
    if (onClientGone_) onClientGone_();
  });
}

FakeStream::~FakeStream() {
  if (peerWatch_) {
    // The watch may have removed itself after firing; the reference held here keeps the pointer
    // valid for this check.
    if (!g_source_is_destroyed(peerWatch_)) g_source_destroy(peerWatch_);
    g_source_unref(peerWatch_);
  }
  // Detached before the body is completed, so that no signal from the message can reach an object
  // being destroyed.
  g_signal_handlers_disconnect_by_data(message_, this);
  // A stream dropped while open is ended properly; otherwise the client would wait for a body that
  // never finishes.
  if (open_) {
    open_ = false;
    soup_message_body_complete(soup_server_message_get_response_body(message_));
    soup_server_message_unpause(message_);
  }
  g_object_unref(message_);
}

// Queues one chunk and wakes the message, because libsoup pauses a chunked response when it runs
// out of data. Empty chunks are skipped, since a chunk of length zero marks the end of a chunked
// body.
void FakeStream::push(std::string_view chunk) {
  if (!open_ || chunk.empty()) return;
  soup_message_body_append(soup_server_message_get_response_body(message_), SOUP_MEMORY_COPY, chunk.data(),
                           chunk.size());
  ++unwritten_;
  soup_server_message_unpause(message_);
}

// Formats one server-sent event, for example "event: x", "id: 7" and "data: {...}" on lines of
// their own, closed by the blank line that makes a client dispatch it. dump without indentation
// escapes line breaks inside strings, so the JSON fits on a single data line.
void FakeStream::pushEvent(std::string_view name, const nlohmann::json& data, std::optional<std::string> id) {
  std::string event = "event: " + std::string(name) + "\n";
  if (id) event += "id: " + *id + "\n";
  event += "data: " + data.dump() + "\n\n";
  push(event);
}

// Completes the body, so the client sees a regular end. A second call does nothing, and neither
// does a push that follows.
void FakeStream::end() {
  if (!open_) return;
  open_ = false;
  soup_message_body_complete(soup_server_message_get_response_body(message_));
  soup_server_message_unpause(message_);
}

// --- FakeReply

FakeReply& FakeReply::status(int code) {
  status_ = code;
  return *this;
}

// Entries are collected in order, repeats included; putHeaders decides later which replace a
// default and which are added.
FakeReply& FakeReply::header(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
  return *this;
}

// Sets the status as well, so a status chosen earlier is overwritten and one meant to differ must
// be passed here or set afterwards.
FakeReply& FakeReply::json(const nlohmann::json& body, int status) {
  status_ = status;
  body_ = body.dump();
  contentType_ = "application/json";
  return *this;
}

FakeReply& FakeReply::body(std::string bytes, std::string contentType) {
  body_ = std::move(bytes);
  contentType_ = std::move(contentType);
  return *this;
}

// Overrides any body in applyReply, whichever of the two was called first.
FakeReply& FakeReply::redirect(int status, std::string location) {
  status_ = status;
  redirectTo_ = std::move(location);
  return *this;
}

// Even a wait of zero counts as a delay: the answer then goes through a timer and is sent from a
// later turn of the main loop, not from within handle.
FakeReply& FakeReply::delay(std::chrono::milliseconds wait) {
  delay_ = wait;
  return *this;
}

// The connection is closed without a response. Combined with a delay, the client waits that long
// first; combined with hold, until the release.
FakeReply& FakeReply::drop() {
  drop_ = true;
  return *this;
}

// Repeated calls return the same object. It becomes usable once the handler has returned, when
// answerLater installs its functions.
std::shared_ptr<FakeHeld> FakeReply::hold() {
  if (!held_) held_ = std::make_shared<FakeHeld>();
  return held_;
}

void FakeHeld::release(const std::function<void(FakeReply&)>& fill) {
  // Empty before the answer is parked, after an earlier release, and once the Pending is gone;
  // release does nothing in those cases.
  if (!release_) return;
  // Letting go ends the pending answer, which forgets this function: it runs from a local.
  const auto go = std::exchange(release_, nullptr);
  go(fill);
}

// The service keeps only a weak reference, so the handler has to store the result to go on
// pushing. If it does not, the stream dies with the reply when handle returns, and the client
// receives what was pushed so far followed by the end of the body.
std::shared_ptr<FakeStream> FakeReply::stream(std::string contentType) {
  wantsStream_ = true;
  streamType_ = std::move(contentType);
  if (!stream_) stream_ = std::make_shared<FakeStream>(message_, onClientGone_);
  return stream_;
}

// --- FakeService

struct FakeService::Route {
  std::string method;
  // The pattern cut by splitPath, where a segment such as ":id" stands for a parameter.
  std::vector<std::string> segments;
  Handler handler;
};

// A paused message waiting for its delayed or held answer or its drop.
struct FakeService::Pending {
  // Holds a reference of its own, released in the destructor, so the message outlives its
  // connection if the client goes.
  SoupServerMessage* message = nullptr;
  FakeReply reply;
  guint timer = 0;
  bool disconnected = false;
  GSource* peerWatch = nullptr;
  ~Pending() {
    // The test may keep its FakeHeld longer than this object. Its functions capture a raw pointer
    // to this Pending, so they are replaced: release becomes a no-op and gone_ reports true.
    if (reply.held_) {
      reply.held_->release_ = nullptr;
      reply.held_->gone_ = [] { return true; };
    }
    // Without this the timer would fire with a pointer to a destroyed Pending. It is 0 when none
    // was started or when it is the one firing.
    if (timer != 0) g_source_remove(timer);
    if (peerWatch) {
      if (!g_source_is_destroyed(peerWatch)) g_source_destroy(peerWatch);
      g_source_unref(peerWatch);
    }
    g_signal_handlers_disconnect_by_data(message, this);
    g_object_unref(message);
  }
};

// Listens on the IPv4 loopback interface only. With port 0 the system picks a free port, so the
// actual one is read back from the server and used for baseUrl_ and for matching exchanges in
// busy.
FakeService::FakeService(std::uint16_t port)
    : server_(soup_server_new("server-header", "velmora-fake-service", nullptr)) {
  GError* error = nullptr;
  if (!soup_server_listen_local(server_, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = error->message;
    g_error_free(error);
    g_object_unref(server_);
    throw std::runtime_error("FakeService could not listen: " + message);
  }
  GSList* uris = soup_server_get_uris(server_);
  const int listening = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  port_ = listening;
  baseUrl_ = "http://127.0.0.1:" + std::to_string(listening);
  // The null path makes this the handler for all paths; telling them apart is left to routes_.
  soup_server_add_handler(server_, nullptr, &FakeService::serve, this, nullptr);
}

FakeService::FakeService(const std::string& address)
    : server_(soup_server_new("server-header", "velmora-fake-service", nullptr)) {
  GError* error = nullptr;
  GInetAddress* inet = g_inet_address_new_from_string(address.c_str());
  GSocketAddress* where = inet ? g_inet_socket_address_new(inet, 0) : nullptr;
  if (inet) g_object_unref(inet);
  if (!where || !soup_server_listen(server_, where, static_cast<SoupServerListenOptions>(0), &error)) {
    // An unparsable address leaves error unset, so that case gets a message of its own.
    const std::string message = error ? error->message : "not an address: " + address;
    if (error) g_error_free(error);
    if (where) g_object_unref(where);
    g_object_unref(server_);
    throw std::runtime_error("FakeService could not listen: " + message);
  }
  g_object_unref(where);
  GSList* uris = soup_server_get_uris(server_);
  const int listening = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  port_ = listening;
  baseUrl_ = "http://" + address + ":" + std::to_string(listening);
  soup_server_add_handler(server_, nullptr, &FakeService::serve, this, nullptr);
}

FakeService::~FakeService() {
  // Parked answers go first, because their timers and watches call back into this object.
  pending_.clear();
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

std::string FakeService::baseUrl() const { return baseUrl_; }

// True while an answer is being written or a client exchange with this server is waiting on
// something other than the test. With three exchanges waiting on port_, one held and one on an
// idle stream, parked is 2 and the result is true; once the third is done, 2 > 2 is false.
bool FakeService::busy() const {
  if (*answering_ > 0) return true;
  // A pending answer whose client went is no exchange of the client's any more.
  std::size_t parked = static_cast<std::size_t>(std::count_if(
      pending_.begin(), pending_.end(), [](const auto& pending) { return !pending->disconnected; }));
  for (const auto& weak : streams_) {
    // A stream that has been destroyed no longer locks and is not counted.
    const auto stream = weak.lock();
    if (stream && stream->idle()) ++parked;
  }
  std::size_t waiting = 0;
  for (const engine::http::WaitingExchange& exchange : engine::http::waitingExchanges()) {
    if (exchange.connecting) return true;  // a connection made or refused at once, whoever listens
    // Exchanges with other ports are left out, so several services can run side by side.
    if (exchange.port == port_) ++waiting;
  }
  return waiting > parked;
}

// Returns a URL on which nothing listens: the system assigns a free port, the port is read back,
// and the socket is closed again.
std::string FakeService::refusedBaseUrl() {
  // Requests to it are refused at once; the fake clock waits for the refusal.
  static const FakeTime::Hold refusals{[] {
    for (const engine::http::WaitingExchange& exchange : engine::http::waitingExchanges()) {
      if (exchange.connecting) return true;
    }
    return false;
  }};
  GError* error = nullptr;
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
  if (!socket) {
    g_error_free(error);
    throw std::runtime_error("refusedBaseUrl: no socket");
  }
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, address, FALSE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  // If the bound address cannot be read, port 1 is used instead.
  const int port = bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)) : 1;
  if (bound) g_object_unref(bound);
  // Bound but never listening, then closed: connections to the port are refused.
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  g_object_unref(address);
  g_object_unref(loopback);
  return "http://127.0.0.1:" + std::to_string(port);
}

// The newest matching route wins, so a test can override a general handler by registering another
// for the same method and pattern.
void FakeService::on(std::string method, std::string pattern, Handler handler) {
  routes_.push_back(Route{std::move(method), splitPath(pattern), std::move(handler)});
}

void FakeService::serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
  static_cast<FakeService*>(self)->handle(message);
}

void FakeService::handle(SoupServerMessage* message) {
  GUri* uri = soup_server_message_get_uri(message);
  RecordedRequest request;
  request.method = soup_server_message_get_method(message);
  request.path = g_uri_get_path(uri);
  if (const char* query = g_uri_get_query(uri)) request.rawQuery = query;
  request.query = parseQuery(request.rawQuery);
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) request.headers.add(name, value);
  GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
  // Copied by length, so a body with zero bytes inside is recorded whole.
  request.body.assign(data ? data : "", size);
  if (request.headers.get("Content-Type").value_or("").starts_with("multipart/")) {
    request.parts = decodeParts(headers, body);
  }
  g_bytes_unref(body);

  const Route* match = nullptr;
  const std::vector<std::string> segments = splitPath(request.path);
  // Walks from the last registration to the first and stops at the first match.
  for (auto it = routes_.rbegin(); it != routes_.rend() && !match; ++it) {
    if (it->method != request.method || it->segments.size() != segments.size()) continue;
    std::map<std::string, std::string> params;
    bool same = true;
    for (std::size_t i = 0; i < segments.size() && same; ++i) {
      const std::string& want = it->segments[i];
      // With the pattern "/items/:id", the path "/items/42" sets id to 42. An empty segment does
      // not fill a parameter: for "/items/" the comparison below is ":id" against "", which fails.
      // A lone ":" is matched literally.
      if (want.size() > 1 && want.front() == ':' && !segments[i].empty()) {
        // libsoup has decoded the path already; decoding it again would hide a client that encodes twice.
        params[want.substr(1)] = segments[i];
      } else {
        same = want == segments[i];
      }
    }
    // Parameters are stored only after a complete match, so values from a route that failed
    // halfway do not leak into the record.
    if (same) {
      match = &*it;
      request.params = std::move(params);
    }
  }
  // Recorded before the handler runs, so requests that match no route or are never answered show
  // up too.
  requests_.push_back(request);

  FakeReply reply;
  reply.message_ = message;
  // Passed on to a FakeStream if the handler asks for one; parked answers do their own counting in
  // answerLater.
  reply.onClientGone_ = [this] { ++aborted_; };
  if (!match) {
    reply.json({{"code", "not_found"}, {"error", "No handler for " + request.method + " " + request.path}},
               404);
  } else {
    // A copy: the handler may register routes, which moves the vector.
    Handler handler = match->handler;
    handler(requests_.back(), reply);
  }

  // A stream takes precedence over drop, delay and hold. Only status and headers are set here; the
  // body comes from the chunks pushed, which is why the encoding has to be chunked.
  if (reply.wantsStream_) {
    std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
    streams_.push_back(reply.stream_);
    soup_server_message_set_status(message, static_cast<guint>(reply.status_), nullptr);
    SoupMessageHeaders* out = soup_server_message_get_response_headers(message);
    soup_message_headers_set_encoding(out, SOUP_ENCODING_CHUNKED);
    soup_message_headers_replace(out, "Content-Type", reply.streamType_.c_str());
    putHeaders(out, reply.headers_);
    return;
  }
  if (reply.drop_ || reply.delay_ || reply.held_) {
    answerLater(message, std::move(reply));
    return;
  }
  applyReply(message, reply.status_, reply.headers_, reply.body_, reply.contentType_, reply.redirectTo_);
  watchAnswer(message);
}

void FakeService::watchAnswer(SoupServerMessage* message) {
  // Counted until its last byte is written or its connection goes, whichever comes first.
  struct Answer {
    // Shared with the service, because a message can finish after the service has been destroyed
    // and must still find the counter.
    std::shared_ptr<std::size_t> answering;
    bool counted = true;
    static void end(Answer* self) {
      // Finished, disconnected and the message's destruction can all lead here for one answer.
      // Only the first lowers the counter, which would otherwise fall below the number of answers
      // in progress.
      if (!std::exchange(self->counted, false)) return;
      --*self->answering;
    }
  };
  auto* answer = new Answer{answering_};
  ++*answering_;
  // Ties the Answer to the message, which frees it; if neither signal came, the counter is lowered
  // at that point.
  g_object_set_data_full(G_OBJECT(message), "velmora-fake-answer", answer, [](gpointer data) {
    auto* self = static_cast<Answer*>(data);
    Answer::end(self);
    delete self;
  });
  g_signal_connect_swapped(message, "finished", G_CALLBACK(&Answer::end), answer);
  g_signal_connect_swapped(message, "disconnected", G_CALLBACK(&Answer::end), answer);
}

// Parks a reply until its timer fires or the test releases it. A held reply gets no timer, so a
// delay set on it has no effect.
void FakeService::answerLater(SoupServerMessage* message, FakeReply reply) {
  auto pending = std::make_shared<Pending>();
  pending->message = SOUP_SERVER_MESSAGE(g_object_ref(message));
  pending->reply = std::move(reply);
  g_signal_connect_swapped(message, "disconnected",
                           G_CALLBACK(+[](Pending* self) { self->disconnected = true; }), pending.get());
  // Without the pause libsoup would send a response as soon as handle returns.
  soup_server_message_pause(message);
  Pending* raw = pending.get();
  pending->peerWatch = watchForPeerClose(message, [this, raw] {
    // The disconnected signal may have come first; a client is then not counted by this watch.
    if (raw->disconnected) return;
    raw->disconnected = true;
    ++aborted_;
  });
  if (const std::shared_ptr<FakeHeld>& held = pending->reply.held_) {
    held->gone_ = [raw] { return raw->disconnected; };
    // Lets the test finish the stored reply and then sends it. letGo destroys the Pending, so raw
    // must not be used after it.
    held->release_ = [this, raw](const std::function<void(FakeReply&)>& fill) {
      fill(raw->reply);
      letGo(raw);
    };
    pending_.push_back(std::move(pending));
    return;
  }
  // A drop without a delay waits 0 ms and happens on a later turn of the main loop.
  const guint wait = pending->reply.delay_ ? static_cast<guint>(pending->reply.delay_->count()) : 0;
  struct Fire {
    FakeService* service;
    Pending* pending;
  };
  pending->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, wait,
      [](gpointer data) -> gboolean {
        auto* fire = static_cast<Fire*>(data);
        // Cleared because the source ends by its return value; otherwise the destructor reached
        // through letGo would try to remove the timer that is running.
        fire->pending->timer = 0;
        fire->service->letGo(fire->pending);
        return G_SOURCE_REMOVE;
      },
      new Fire{this, pending.get()}, [](gpointer data) { delete static_cast<Fire*>(data); });
  pending_.push_back(std::move(pending));
}

// Sends a pending answer (or drops its connection) unless its client went, and forgets it.
void FakeService::letGo(Pending* self) {
  if (!self->disconnected) {
    if (self->reply.drop_) {
      // Taking the connection away from libsoup and closing it leaves the client with a broken
      // exchange and no status line.
      if (GIOStream* connection = soup_server_message_steal_connection(self->message)) {
        g_io_stream_close(connection, nullptr, nullptr);
        g_object_unref(connection);
      }
    } else {
      const FakeReply& r = self->reply;
      applyReply(self->message, r.status_, r.headers_, r.body_, r.contentType_, r.redirectTo_);
      // Counted before the message resumes and before the Pending is erased, so busy has no gap in
      // which the answer is neither parked nor being written.
      watchAnswer(self->message);
      soup_server_message_unpause(self->message);
    }
  }
  // Has to stay last: erasing the entry destroys self, along with its reply and watch.
  std::erase_if(pending_, [self](const auto& p) { return p.get() == self; });
}

}  // namespace velmora::testing
