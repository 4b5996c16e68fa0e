/*
 * Collects the fields of one event across calls to feed() and hands the event out at the empty
 * line that ends it. The last event id belongs to the caller, so it outlives both the event and
 * reset().
 */
#include "clientcore/core/events/sse_line_parser.h"

#include <string>

namespace velmora {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The rest of `line` after `field` (which ends with its colon), or nothing when the line is another field.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view field) {
  if (line.substr(0, field.size()) != field) return std::nullopt;
  return trimLineBlanks(line.substr(field.size()));
}

}  // namespace

std::string_view trimLineBlanks(std::string_view text) {
  while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<SSEWireEvent> SSELineParser::feed(std::string_view line,
                                                std::optional<std::string>& lastEventId) {
  if (!sawLine_) {
    sawLine_ = true;
    if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
  }
  if (line.empty()) {
    std::optional<SSEWireEvent> event;
    // Data lines holding only blanks add nothing, so "event: x", "data:" and an empty line yield
    // no event. The moved-from members are put back in a known state by clearEvent().
    if (name_ && !data_.empty()) event = SSEWireEvent{std::move(*name_), std::move(id_), std::move(data_)};
    clearEvent();
    return event;
  }
  if (const auto name = valueOf(line, "event:")) {
    if (name->size() > kMaxNameBytes) {
      clearEvent();
      throw SSEStreamError("The event name is longer than " + std::to_string(kMaxNameBytes) + " bytes");
    }
    name_.emplace(*name);
  } else if (const auto id = valueOf(line, "id:")) {
    if (id->size() > kMaxIdBytes) {
      clearEvent();
      throw SSEStreamError("The event id is longer than " + std::to_string(kMaxIdBytes) + " bytes");
    }
    id_.emplace(*id);
    // Reached only by an id within the limit; an oversized one leaves the caller's previous id in
    // place. A bare "id:" stores an empty text, which SSEService::open does not send.
    lastEventId.emplace(*id);
  } else if (const auto data = valueOf(line, "data:")) {
    // Checked before appending and counted after trimming, over all data lines together: exactly
    // 1048576 bytes still pass, one more throws.
    if (data_.size() + data->size() > kMaxDataBytes) {
      clearEvent();
      throw SSEStreamError("The event is larger than " + std::to_string(kMaxDataBytes) + " bytes");
    }
    data_.append(*data);
  }
  return std::nullopt;
}

void SSELineParser::reset() {
  clearEvent();
  // Lets the first line of the next stream drop a byte-order mark again.
  sawLine_ = false;
}

void SSELineParser::clearEvent() {
  name_.reset();
  id_.reset();
  data_.clear();
}

}  // namespace velmora
