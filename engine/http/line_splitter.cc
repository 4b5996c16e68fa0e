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
    partial_.append(chunk.substr(start, i - start));
    completeLine();
    // The line is given out at the CR at once; an LF right after it (maybe in the next chunk) is skipped.
    skipLf_ = c == '\r';
    start = i + 1;
  }
  partial_.append(chunk.substr(start));
  if (partial_.size() > maxLineLength_) throw std::runtime_error("A line of the stream is too long");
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
  if (partial_.size() > maxLineLength_) throw std::runtime_error("A line of the stream is too long");
  if (!g_utf8_validate(partial_.data(), static_cast<gssize>(partial_.size()), nullptr)) {
    partial_.clear();
    throw std::runtime_error("The stream is not valid UTF-8");
  }
  lines_.push_back(std::move(partial_));
  partial_.clear();
}

}  // namespace velmora::engine::http
