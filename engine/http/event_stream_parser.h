#pragma once

// EventStreamParser: the server-sent events format ("text/event-stream"), fed one line at a time.
//
// A blank line ends an event. "data:" lines add to its data (several are joined with "\n"), "event:" names
// its type ("message" when none is given), "id:" sets the last event id (kept across events, for resuming
// with a Last-Event-ID header; an id with a NUL character is ignored), "retry:" with only digits sets the
// reconnection delay in milliseconds; lines that start with ":" are comments (keep-alives), and fields of
// other names are ignored. One space after the colon is dropped; a line without a colon is a field with an
// empty value. A byte-order mark before the first line is dropped. An event without data is not dispatched
// (but its id still counts). What arrives after the last blank line when the stream ends is dropped.
//
// Bounded: an event whose data would grow past `maxEventSize` bytes fails with EventStreamError, and a retry
// value too long to be a number of milliseconds is ignored, so that a peer cannot make us buffer without end.

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::engine::http {

struct ServerSentEvent {
  std::string type = "message";
  std::string data;
  // The last event id as it stands after this event (empty: none yet).
  std::string id;
  bool operator==(const ServerSentEvent&) const = default;
};

class EventStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventStreamParser {
 public:
  static constexpr std::size_t kDefaultMaxEventSize = 1024 * 1024;

  explicit EventStreamParser(std::string lastEventId = {}, std::size_t maxEventSize = kDefaultMaxEventSize)
      : lastEventId_(std::move(lastEventId)), maxEventSize_(maxEventSize) {}

  // One line without its terminator; an event when the line completed one.
  std::optional<ServerSentEvent> feed(std::string_view line);

  const std::string& lastEventId() const { return lastEventId_; }
  // The reconnection delay the server asked for last, if it did.
  std::optional<std::chrono::milliseconds> retry() const { return retry_; }

 private:
  std::optional<ServerSentEvent> dispatch();

  std::string lastEventId_;
  std::size_t maxEventSize_;
  std::optional<std::chrono::milliseconds> retry_;
  std::string type_;
  std::string data_;
  std::string pendingId_;
  bool idSet_ = false;
  bool sawLine_ = false;
};

}  // namespace velmora::engine::http
