#pragma once

// LogCapture: the developer logger's local lines for the life of one test (message, payload and error text
// as the local log writes them). Only one may exist at a time.
//
//   LogCapture log;
//   ...
//   EXPECT_EQ(log.count("Phone number service initialization skipped"), 1);

#include <string>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::testing {

struct LogCapture {
  LogCapture() {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      lines.push_back(std::string(entry.line) + (entry.error ? " / " + *entry.error : ""));
    });
  }
  ~LogCapture() { setLocalDevLogSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int count(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines) n += line.find(text) != std::string::npos;
    return n;
  }
  // Counts the lines holding `text` from line `from` on, and moves `from` past them: a wait that looks after
  // every turn of the loop reads each line once (counting all of them again at every look grows with the
  // square of a flood's lines).
  int countFrom(const std::string& text, std::size_t& from) const {
    int n = 0;
    for (; from < lines.size(); ++from) n += lines[from].find(text) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

}  // namespace velmora::testing
