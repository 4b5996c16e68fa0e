/*
 * Feeds lines from the body stream to the parser until one completes an event, and closes the
 * stream when an event is too large.
 */
#include "engine/http/event_stream_reader.h"

#include <utility>

namespace velmora::engine::http {

Task<std::optional<ServerSentEvent>> EventStreamReader::next() {
  while (std::optional<std::string> line = co_await stream_->nextLine()) {
    std::optional<ServerSentEvent> event;
    try {
      event = parser_.feed(*line);
    } catch (const EventStreamError&) {
      stream_->close();
      throw;
    }
    if (event) co_return event;
  }
  co_return std::nullopt;
}

}  // namespace velmora::engine::http
