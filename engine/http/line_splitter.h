#pragma once

// LineSplitter: turns the chunks of a byte stream into UTF-8 lines. A line ends at LF, CR LF or a lone CR; a
// CR that ends one chunk and an LF that starts the next are one line break. Chunks may split a line or a
// UTF-8 sequence anywhere: a line is checked only when it is complete. A line that is not valid UTF-8 fails
// with MalformedLineError; a line that would grow past the length limit fails with LineTooLongError before
// more than the limit is buffered, so that a peer cannot make us buffer without end. Both are
// std::runtime_error. The line terminators are not part of the lines.

#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora::engine::http {

class MalformedLineError : public std::runtime_error {
 public:
  MalformedLineError() : std::runtime_error("The stream is not valid UTF-8") {}
};

class LineTooLongError : public std::runtime_error {
 public:
  explicit LineTooLongError(std::size_t limit)
      : std::runtime_error("The streamed line is longer than " + std::to_string(limit) + " bytes"),
        limit_(limit) {}
  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
};

class LineSplitter {
 public:
  static constexpr std::size_t kDefaultMaxLineLength = 4 * 1024 * 1024;

  explicit LineSplitter(std::size_t maxLineLength = kDefaultMaxLineLength) : maxLineLength_(maxLineLength) {}

  // Splits a chunk; complete lines become available through next().
  void feed(std::string_view chunk);
  // The end of the stream: a last line without a terminator becomes available too.
  void finish();

  std::optional<std::string> next();
  bool hasLine() const { return !lines_.empty(); }
  std::size_t maxLineLength() const { return maxLineLength_; }

 private:
  void append(std::string_view part);
  void completeLine();

  std::size_t maxLineLength_;
  std::string partial_;
  bool skipLf_ = false;
  bool finished_ = false;
  std::deque<std::string> lines_;
};

}  // namespace velmora::engine::http
