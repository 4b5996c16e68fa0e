#pragma once

// The answer a record's writer gives, laid over the answer it was read from: a record writes only what it
// holds, so the members it merely checked (a replay flag, a price version) come from the original. Objects
// are laid over member by member and lists of the same length element by element; anything else is
// replaced. A record read from the overlay must equal the record read from the original.

#include <nlohmann/json.hpp>

namespace velmora::fuzz {

inline nlohmann::json overlay(nlohmann::json base, const nlohmann::json& written) {
  if (base.is_object() && written.is_object()) {
    for (const auto& [key, value] : written.items())
      base[key] = overlay(base.contains(key) ? base[key] : nullptr, value);
    return base;
  }
  if (base.is_array() && written.is_array() && base.size() == written.size()) {
    for (std::size_t i = 0; i < written.size(); ++i) base[i] = overlay(base[i], written[i]);
    return base;
  }
  return written;
}

}  // namespace velmora::fuzz
