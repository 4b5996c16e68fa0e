// Reads the input as the body of a server-sent event stream. The first byte picks the largest event the
// parser accepts; the rest is split into lines as the network reader would split it and fed to the parser.
//
// Properties: nothing but EventStreamError (an event too large) or a line the splitter refuses ends the
// stream; every event has a type, data no larger than the bound and an id without NUL; and an event written
// back in the format (event, id, one data line per line of its data) reads back to the same event.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/http/event_stream_parser.h"
#include "engine/http/line_splitter.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::engine::http::EventStreamError;
using velmora::engine::http::EventStreamParser;
using velmora::engine::http::LineSplitter;
using velmora::engine::http::ServerSentEvent;
using velmora::fuzz::require;

namespace {

void checkRoundTrip(const ServerSentEvent& event, std::size_t maxSize) {
  EventStreamParser again({}, maxSize + 1);
  if (event.type != "message") (void)again.feed("event: " + event.type);
  if (!event.id.empty()) (void)again.feed("id: " + event.id);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = event.data.find('\n', start);
    (void)again.feed("data: " +
                     event.data.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::optional<ServerSentEvent> back = again.feed("");
  require(back.has_value(), "a written event is dispatched");
  require(back->type == event.type && back->data == event.data && back->id == event.id,
          "an event written back in the format reads back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t maxSize = 1 + data[0] * 4;
  const std::string_view body = velmora::fuzz::asText(data + 1, size - 1);
  LineSplitter lines(4096);
  EventStreamParser parser({}, maxSize);
  try {
    lines.feed(body);
    lines.finish();
  } catch (const std::runtime_error&) {
    // A line too long or not UTF-8: the lines before it are still read below.
  }
  while (std::optional<std::string> line = lines.next()) {
    std::optional<ServerSentEvent> event;
    try {
      event = parser.feed(*line);
    } catch (const EventStreamError&) {
      continue;  // that event is dropped; the stream goes on
    }
    if (!event) continue;
    require(!event->type.empty(), "every event has a type");
    require(event->data.size() <= maxSize, "the data of an event stays within its bound");
    require(event->id.find('\0') == std::string::npos, "an id never holds a NUL");
    require(event->id == parser.lastEventId(), "an event carries the last event id");
    checkRoundTrip(*event, maxSize);
  }
  return 0;
}
