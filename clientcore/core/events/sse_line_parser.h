#pragma once

// SSELineParser: the service's live event format, fed one line at a time (the lines of the stream's body as
// the engine's body stream splits them: at LF, CR LF or a lone CR, checked as UTF-8, bounded in length).
//
// The service's dialect differs from the common server-sent events rules on purpose, and the client follows
// the service: every value is trimmed of surrounding white space; "data:" values are joined with no
// separator, so a JSON object may be cut anywhere across data lines; an "id:" line becomes the last event id
// at once (even when its event is never completed); an event without an "event:" line is not dispatched.
//
//   "event:" line   sets the current event name (the trimmed rest)
//   "id:" line      sets the current event id and, at once, the caller's last event id
//   "data:" line    appends the trimmed rest to the data
//   other line      ignored (":" comments, "retry:", unknown fields, a field without a colon)
//   empty line      completes the event: dispatched when it has a name and data; name, id and data are
//                   cleared in every case
//
// A byte-order mark before the first line is dropped. Bounded: a name past kMaxNameBytes, an id past
// kMaxIdBytes or data past kMaxDataBytes fail with SSEStreamError (the event is dropped with it), so a peer
// can make us neither buffer without end nor carry a huge id into the next request's address.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

struct SSEWireEvent {
  std::string name;
  std::optional<std::string> id;
  std::string data;
  bool operator==(const SSEWireEvent&) const = default;
};

class SSEStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SSELineParser {
 public:
  static constexpr std::size_t kMaxNameBytes = 256;
  static constexpr std::size_t kMaxIdBytes = 1024;
  static constexpr std::size_t kMaxDataBytes = 1024 * 1024;

  // One line without its terminator; the event when the line completed one. An "id:" line writes
  // `lastEventId` before it returns.
  std::optional<SSEWireEvent> feed(std::string_view line, std::optional<std::string>& lastEventId);

  // Forgets the event being read (a new connection starts with none).
  void reset();

 private:
  void clearEvent();

  std::optional<std::string> name_;
  std::optional<std::string> id_;
  std::string data_;
  bool sawLine_ = false;
};

// `text` without the ASCII blanks (space, tab, line feed, vertical tab, form feed, carriage return) at both
// ends: the trim of the event format, not the client's text trim (utils/text_trim.h). The stream's blanks are
// ASCII, and "data:" values are JSON joined with no separator and cut anywhere, even inside a string: a
// Unicode space at the edge of a data line can only be part of a JSON text, which the trim must keep.
std::string_view trimLineBlanks(std::string_view text);

}  // namespace velmora
