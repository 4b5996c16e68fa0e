#pragma once

// Helpers shared by the fuzz targets of this folder: the property check that stops a run, and the split of
// one input into several text fields for targets that read more than one value.
//
// Fields are the lines of the input (split at LF). Inside a line "\n", "\r", "\0" and "\\" stand for LF, CR,
// NUL and a backslash, so that seed files stay readable text while a field can still hold any byte; raw CR
// and NUL bytes are taken as they are. Any other backslash is kept.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

// Aborts with the property's name when it does not hold, so that libFuzzer keeps the input as a crash and the
// corpus replay fails the test.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", property);
  std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

inline std::vector<std::string> splitFields(std::string_view input) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    if (c == '\n') {
      fields.emplace_back();
      continue;
    }
    if (c == '\\' && i + 1 < input.size()) {
      const char next = input[i + 1];
      const char* decoded = next == 'n' ? "\n" : next == 'r' ? "\r" : next == '\\' ? "\\" : nullptr;
      if (decoded) {
        fields.back() += *decoded;
        ++i;
        continue;
      }
      if (next == '0') {
        fields.back() += '\0';
        ++i;
        continue;
      }
    }
    fields.back() += c;
  }
  return fields;
}

}  // namespace velmora::fuzz
