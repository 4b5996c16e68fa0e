#include "clientcore/core/api/client_version.h"

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// 1 to 10 ASCII digits whose value fits in 32 unsigned bits.
bool isComponent(std::string_view part) {
  if (part.empty() || part.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value <= 4294967295ULL;
}

std::optional<std::string>& stored() {
  static std::optional<std::string> value;
  return value;
}

}  // namespace

std::optional<std::string> clientVersionHeaderValue(std::string_view buildNumber, std::string_view version) {
  const std::string_view trimmed = trim(version);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = trimmed.find('.', start);
    parts.push_back(
        trimmed.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 3) return std::nullopt;
  for (std::string_view part : parts) {
    if (!isComponent(part)) return std::nullopt;
  }
  const std::string_view build = trim(buildNumber);
  std::string value(trimmed);
  if (!build.empty() && isComponent(build)) {
    value += '+';
    value += build;
  }
  return value;
}

void ClientVersion::set(std::optional<std::string> value) { stored() = std::move(value); }

std::optional<std::string> ClientVersion::current() { return stored(); }

void ClientVersion::attach(engine::http::Headers& headers) {
  if (const auto& value = stored()) headers.set(kHeaderName, *value);
}

}  // namespace velmora
