#include "engine/http/line_splitter.h"

#include <glib.h>

#include <stdexcept>

namespace velmora::engine::http {

void LineSplitter::feed(std::string_view chunk) {
  if (finished_) throw std::logic_error("LineSplitter: data after the end of the stream");
  std::size_t start = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const char c = chunk[i];
    if (skipLf_) {
      skipLf_ = false;
      if (c == '\n') {
        start = i + 1;
        continue;
      }
    }
    if (c != '\n' && c != '\r') continue;
    append(chunk.substr(start, i - start));
    completeLine();
    // The line is given out at the CR at once; an LF right after it (maybe in the next chunk) is skipped.
    skipLf_ = c == '\r';
    start = i + 1;
  }
  append(chunk.substr(start));
}

void LineSplitter::append(std::string_view part) {
  // Checked before the bytes are taken, so that the buffer never holds more than one line's limit.
  if (part.size() > maxLineLength_ - partial_.size()) {
    partial_.clear();
    throw LineTooLongError(maxLineLength_);
  }
  partial_.append(part);
}

void LineSplitter::finish() {
  if (finished_) return;
  finished_ = true;
  if (!partial_.empty()) completeLine();
}

std::optional<std::string> LineSplitter::next() {
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void LineSplitter::completeLine() {
  if (!g_utf8_validate(partial_.data(), static_cast<gssize>(partial_.size()), nullptr)) {
    partial_.clear();
    throw MalformedLineError();
  }
  lines_.push_back(std::move(partial_));
  partial_.clear();
}

}  // namespace velmora::engine::http
