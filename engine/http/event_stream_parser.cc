/*
 * Turns the lines of an event stream into events, one feed() call per line. Field lines gather in
 * type_, data_ and pendingId_ until a blank line makes dispatch() take them and reset them for the
 * next event. The last event id and the retry delay outlast the event that set them.
 */
#include "engine/http/event_stream_parser.h"

#include <cstdint>

namespace velmora::engine::http {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Digits only, and few enough of them to be a number of milliseconds that fits.
std::optional<std::chrono::milliseconds> readRetry(std::string_view value) {
  // Fifteen digits reach at most 999999999999999, well inside 64 bits, so the sum below cannot
  // overflow.
  if (value.empty() || value.size() > 15) return std::nullopt;
  std::int64_t ms = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  return std::chrono::milliseconds(ms);
}

}  // namespace

std::optional<ServerSentEvent> EventStreamParser::feed(std::string_view line) {
  if (!sawLine_) {
    sawLine_ = true;
    if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
  }
  if (line.empty()) return dispatch();
  if (line.front() == ':') return std::nullopt;  // a comment

  std::string_view field = line;
  std::string_view value;
  if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    field = line.substr(0, colon);
    value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  }

  if (field == "data") {
    // The 1 counts the newline appended below: with a limit of 10, a first value of 9 bytes fits
    // and one of 10 throws.
    if (data_.size() + value.size() + 1 > maxEventSize_) {
      data_.clear();
      type_.clear();
      throw EventStreamError("The event is larger than " + std::to_string(maxEventSize_) + " bytes");
    }
    data_.append(value);
    data_.push_back('\n');
  } else if (field == "event") {
    type_.assign(value.substr(0, maxEventSize_));
  } else if (field == "id") {
    if (value.find('\0') == std::string_view::npos) {
      pendingId_.assign(value.substr(0, maxEventSize_));
      idSet_ = true;
    }
  } else if (field == "retry") {
    if (auto delay = readRetry(value)) retry_ = delay;
  }
  return std::nullopt;
}

std::optional<ServerSentEvent> EventStreamParser::dispatch() {
  // Done before the check for data, so an event with only an id still counts. idSet_ tells an
  // empty "id:", which clears the last id, from no id line.
  if (idSet_) {
    lastEventId_ = std::move(pendingId_);
    pendingId_.clear();
    idSet_ = false;
  }
  std::string type = std::move(type_);
  std::string data = std::move(data_);
  type_.clear();
  data_.clear();
  // A lone empty "data:" line left "\n" here, so it still yields an event, with empty data.
  if (data.empty()) return std::nullopt;
  data.pop_back();  // the "\n" after the last data line
  ServerSentEvent event;
  if (!type.empty()) event.type = std::move(type);
  event.data = std::move(data);
  event.id = lastEventId_;
  return event;
}

}  // namespace velmora::engine::http
