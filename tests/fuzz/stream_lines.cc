// Reads the input as the body of an event stream, cut into chunks the way the network hands them over. The
// first byte picks the line length limit (0 keeps the default) and the second seeds where the chunks are cut;
// the rest is the stream. Whatever the cuts, the splitter must give out exactly the lines that one pass over
// the whole stream finds (LF, CR LF and a lone CR end a line) up to the first line that is too long or not
// UTF-8, and must fail at that line.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/line_splitter.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::engine::http::LineSplitter;
using velmora::fuzz::require;

namespace {

struct Expected {
  std::vector<std::string> lines;
  bool fails = false;
};

// The lines of the whole stream in one pass, stopping at the first line that the splitter must refuse.
Expected splitWhole(std::string_view stream, std::size_t maxLength) {
  std::vector<std::string> all;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const char c = stream[i];
    if (c == '\r' || c == '\n') {
      all.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < stream.size() && stream[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) all.push_back(line);

  Expected expected;
  for (const std::string& candidate : all) {
    if (candidate.size() > maxLength ||
        !g_utf8_validate(candidate.data(), static_cast<gssize>(candidate.size()), nullptr)) {
      expected.fails = true;
      break;
    }
    expected.lines.push_back(candidate);
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t maxLength = data[0] == 0 ? LineSplitter::kDefaultMaxLineLength : data[0];
  std::uint32_t cut = data[1] | 0x100u;
  const std::string_view stream = velmora::fuzz::asText(data + 2, size - 2);

  LineSplitter splitter(maxLength);
  std::vector<std::string> lines;
  bool failed = false;
  try {
    std::size_t offset = 0;
    while (offset < stream.size()) {
      // A small xorshift generator: chunks of 1 to 16 bytes, now and then the whole rest at once.
      cut ^= cut << 13;
      cut ^= cut >> 17;
      cut ^= cut << 5;
      const std::size_t length = cut % 23 == 0 ? stream.size() - offset : 1 + cut % 16;
      splitter.feed(stream.substr(offset, length));
      offset += length;
      while (std::optional<std::string> line = splitter.next()) lines.push_back(std::move(*line));
    }
    splitter.finish();
  } catch (const std::runtime_error&) {
    failed = true;
  }
  while (std::optional<std::string> line = splitter.next()) lines.push_back(std::move(*line));

  const Expected expected = splitWhole(stream, maxLength);
  require(failed == expected.fails, "the splitter fails exactly when a line is too long or not UTF-8");
  require(lines == expected.lines, "chunked lines equal the lines of the whole stream");
  return 0;
}
