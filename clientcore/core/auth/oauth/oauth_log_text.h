#pragma once

#include <string>
#include <string_view>

namespace velmora::oauth {

// A provider's `error` value as a log line may carry it: OAuth error codes are short ASCII words
// ("access_denied"), so anything else the browser put there is dropped rather than copied into the log.
inline std::string providerErrorForLog(std::string_view error) {
  constexpr std::size_t kMaxLength = 64;
  std::string text;
  for (char c : error) {
    if (text.size() == kMaxLength) break;
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
    if (word) text.push_back(c);
  }
  return text.empty() ? std::string("unknown") : text;
}

}  // namespace velmora::oauth
