/*
 * Accepts loopback connections on the GLib main loop and answers each complete request with
 * scripted bytes looked up by its path. An accepted socket is wrapped in a RawConnection; serve()
 * gives readRequest() a callback that picks the answer, and write() and close() feed a queue that
 * pump() sends one string at a time. Pending reads and writes carry a Holder made from self_, so
 * self_ has to be set before the first read. Bytes left over in input_ after one request are tried
 * first when the next is read.
 */
#include "tests/engine/http/raw_http_server.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velmora::testing {

// Every pending GIO operation holds one of these, so that a connection outlives its callbacks even when the
// server (and the test) are already gone.
using Holder = std::shared_ptr<RawConnection>;

// The service drops its own reference once the signal handler returns, so the connection takes one
// here and gives it back in the destructor.
RawConnection::RawConnection(GSocketConnection* connection)
    : connection_(G_SOCKET_CONNECTION(g_object_ref(connection))), cancellable_(g_cancellable_new()) {}

RawConnection::~RawConnection() {
  g_cancellable_cancel(cancellable_);
  g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr);
  g_object_unref(cancellable_);
  g_object_unref(connection_);
}

void RawConnection::readRequest(std::function<void(RawConnection&)> answered) {
  answered_ = std::move(answered);
  if (takeRequest()) {
    answered_(*this);
    return;
  }
  g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection_)), buffer_, sizeof buffer_,
                            G_PRIORITY_DEFAULT, cancellable_, &RawConnection::onRead,
                            new Holder(self_.lock()));
}

bool RawConnection::takeRequest() {
  const std::size_t end = input_.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::size_t length = 0;
  const std::string head = input_.substr(0, end + 4);
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  // The leading line break ties the match to the start of a header line, so X-Content-Length is
  // not taken for it. Lowercasing ASCII keeps offsets equal in head and lower, and 17 is the
  // length of the searched text.
  const std::size_t field = lower.find("\r\ncontent-length:");
  if (field != std::string::npos) length = std::stoul(head.substr(field + 17));
  if (input_.size() < head.size() + length) return false;
  request_ = input_.substr(0, head.size() + length);
  input_.erase(0, request_.size());
  const std::size_t start = request_.find(' ');
  // For "GET /cut HTTP/1.1" start is 3 and the second space is at 8, so four characters from 4 on
  // give "/cut".
  path_ = request_.substr(start + 1, request_.find(' ', start + 1) - start - 1);
  requests_.push_back(request_);
  return true;
}

void RawConnection::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
  RawConnection& self = **holder;
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  // Zero is the end of the stream and a negative count an error. A cancelled connection may
  // outlive its server, and answered_ holds a pointer to that server, so it must not be called.
  if (read <= 0 || g_cancellable_is_cancelled(self.cancellable_)) return;
  self.input_.append(self.buffer_, static_cast<std::size_t>(read));
  if (!self.takeRequest()) {
    self.readRequest(std::move(self.answered_));
    return;
  }
  if (self.answered_) self.answered_(self);
}

void RawConnection::write(std::string bytes) {
  if (closed_) return;
  queue_.push_back(std::move(bytes));
  pump();
}

void RawConnection::close() {
  closeAfter_ = true;
  pump();
}

void RawConnection::pump() {
  // One write runs at a time, as GIO allows a single pending operation per stream. onWritten()
  // calls back here, which makes the queue drain in order and the close wait for its end.
  if (busy_ || closed_) return;
  if (queue_.empty()) {
    if (closeAfter_) {
      closed_ = true;
      g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr);
    }
    return;
  }
  // GIO does not copy the buffer of an asynchronous write, so the bytes stay in writing_ untouched
  // until onWritten() runs.
  writing_ = std::move(queue_.front());
  queue_.erase(queue_.begin());
  busy_ = true;
  g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(connection_)), writing_.data(),
                                  writing_.size(), G_PRIORITY_DEFAULT, cancellable_,
                                  &RawConnection::onWritten, new Holder(self_.lock()));
}

void RawConnection::onWritten(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Holder> holder(static_cast<Holder*>(data));
  RawConnection& self = **holder;
  GError* error = nullptr;
  const bool ok = g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error);
  self.busy_ = false;
  if (!ok) {
    // The client went (it stopped reading at a limit): nothing more is written.
    g_error_free(error);
    self.queue_.clear();
    self.closed_ = true;
    return;
  }
  self.pump();
}

RawHttpServer::RawHttpServer() : service_(g_socket_service_new()) {
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free port; bound reports which one.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!ok) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("RawHttpServer cannot listen: " + message);
  }
  baseUrl_ =
      "http://127.0.0.1:" + std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)));
  g_object_unref(bound);
  g_signal_connect(service_, "incoming", G_CALLBACK(&RawHttpServer::onIncoming), this);
  g_socket_service_start(service_);
}

RawHttpServer::~RawHttpServer() {
  g_signal_handlers_disconnect_by_data(service_, this);
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_object_unref(service_);
  for (const auto& connection : connections_) g_cancellable_cancel(connection->cancellable_);
}

void RawHttpServer::answer(const std::string& path, std::string bytes, bool thenClose) {
  // Replaces the whole route, answers queued by answerNext() included, and starts counting again
  // from the first.
  routes_[path] = Route{{Answer{std::move(bytes), thenClose, false}}, 0};
}

void RawHttpServer::answerNext(const std::string& path, std::string bytes, bool thenClose, bool drop) {
  routes_[path].answers.push_back(Answer{std::move(bytes), thenClose, drop});
}

std::vector<std::shared_ptr<RawConnection>> RawHttpServer::connectionsFor(const std::string& path) const {
  std::vector<std::shared_ptr<RawConnection>> found;
  for (const auto& connection : connections_) {
    if (connection->path() == path) found.push_back(connection);
  }
  return found;
}

gboolean RawHttpServer::onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* self = static_cast<RawHttpServer*>(data);
  auto raw = std::make_shared<RawConnection>(connection);
  raw->self_ = raw;
  self->connections_.push_back(raw);
  self->serve(*raw);
  return TRUE;
}

void RawHttpServer::serve(RawConnection& connection) {
  connection.readRequest([this](RawConnection& asked) {
    auto route = routes_.find(asked.path());
    if (route == routes_.end() || route->second.answers.empty()) {
      asked.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      asked.close();
      return;
    }
    Route& found = route->second;
    // The empty check above keeps size() - 1 from wrapping. With two answers, next values 0, 1 and
    // 2 pick answers 0, 1 and 1, so the last one repeats.
    const Answer& answer = found.answers[std::min(found.next, found.answers.size() - 1)];
    ++found.next;
    if (answer.drop) {
      asked.close();
      return;
    }
    asked.write(answer.bytes);
    if (answer.close) {
      asked.close();
    } else {
      serve(asked);
    }
  });
}

}  // namespace velmora::testing
