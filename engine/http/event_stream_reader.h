#pragma once

// EventStreamReader: server-sent events read from the open body of a streamed response.
//
//   HttpOptions options;
//   options.responseType = ResponseType::stream;
//   options.idleTimeout = 45s;
//   if (!lastId.empty()) options.headers.set("Last-Event-ID", lastId);
//   HttpResponse response = co_await client.get("/me/events/stream", std::move(options));
//   EventStreamReader events(response.stream, lastId);
//   while (std::optional<ServerSentEvent> event = co_await events.next()) route(*event);
//   lastId = events.lastEventId();   // for the next connection
//
// next() gives the next event (see EventStreamParser for the format), nullopt when the body ended. It fails
// with the stream's HttpError (an idle timeout, a cancellation, a line that is too long or not UTF-8) or with
// EventStreamError for an event that is too large; the stream is finished afterwards. One read at a time;
// the reader must outlive the read.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/task.h"
#include "engine/http/event_stream_parser.h"
#include "engine/http/http_body_stream.h"

namespace velmora::engine::http {

class EventStreamReader {
 public:
  explicit EventStreamReader(std::shared_ptr<HttpBodyStream> stream, std::string lastEventId = {},
                             std::size_t maxEventSize = EventStreamParser::kDefaultMaxEventSize)
      : stream_(std::move(stream)), parser_(std::move(lastEventId), maxEventSize) {}

  Task<std::optional<ServerSentEvent>> next();

  const std::string& lastEventId() const { return parser_.lastEventId(); }
  std::optional<std::chrono::milliseconds> retry() const { return parser_.retry(); }
  void close() { stream_->close(); }

 private:
  std::shared_ptr<HttpBodyStream> stream_;
  EventStreamParser parser_;
};

}  // namespace velmora::engine::http
