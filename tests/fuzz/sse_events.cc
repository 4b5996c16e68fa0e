// Reads the input as the body of the service's live event stream: split into lines as the network reader
// splits them (the line splitter of the body stream, with a small line limit) and fed to the client's line
// format (SSELineParser).
//
// Properties: nothing but SSEStreamError (a name, id or data past its bound) ends an event; every event has
// a name, an id and data within their bounds, without white space at either end and without line breaks,
// and data that is not empty; the last event id stays within its bound; and an event written back in the
// format (an event line, an id line, one data line) reads back to the same event.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clientcore/core/events/sse_line_parser.h"
#include "engine/http/line_splitter.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::SSELineParser;
using velmora::SSEStreamError;
using velmora::SSEWireEvent;
using velmora::engine::http::LineSplitter;
using velmora::fuzz::require;

namespace {

bool tidy(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  return velmora::trimLineBlanks(text) == text;
}

void checkRoundTrip(const SSEWireEvent& event) {
  SSELineParser again;
  std::optional<std::string> lastId;
  (void)again.feed("event: " + event.name, lastId);
  if (event.id) (void)again.feed("id: " + *event.id, lastId);
  (void)again.feed("data: " + event.data, lastId);
  const std::optional<SSEWireEvent> back = again.feed("", lastId);
  require(back.has_value(), "a written event is dispatched");
  require(*back == event, "an event written back in the format reads back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LineSplitter lines(4096);
  try {
    lines.feed(velmora::fuzz::asText(data, size));
    lines.finish();
  } catch (const std::runtime_error&) {
    // A line too long or not UTF-8 ends the stream: the lines before it are still read below.
  }
  SSELineParser parser;
  std::optional<std::string> lastEventId;
  while (std::optional<std::string> line = lines.next()) {
    std::optional<SSEWireEvent> event;
    try {
      event = parser.feed(*line, lastEventId);
    } catch (const SSEStreamError&) {
      continue;  // the client ends the stream here; the parser itself reads on
    }
    require(!lastEventId || lastEventId->size() <= SSELineParser::kMaxIdBytes, "the last id stays bounded");
    if (!event) continue;
    require(event->name.size() <= SSELineParser::kMaxNameBytes, "a name stays within its bound");
    require(!event->id || event->id->size() <= SSELineParser::kMaxIdBytes, "an id stays within its bound");
    require(!event->data.empty() && event->data.size() <= SSELineParser::kMaxDataBytes,
            "data is there and within its bound");
    require(tidy(event->name) && (!event->id || tidy(*event->id)) && tidy(event->data),
            "values are trimmed and hold no line break");
    checkRoundTrip(*event);
  }
  return 0;
}
