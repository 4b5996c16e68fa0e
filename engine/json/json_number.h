#pragma once

// saturatedInteger<T>(value) and truncatedInRange<T>(value): a number from outside read into T without
// narrowing, the one saturating, the other refusing what lies past T's range.
//
// saturatedInteger<T>(value): nlohmann's get<int>() of a
// larger number, and a cast of a double past the target's range, wrap or are undefined: 3000000000 would read
// as a negative int, 2^64 - 1 as -1. Here a whole number past T's range stands at T's nearest end, a number
// with a fraction is cut toward zero first, and anything that is no number gives nothing.
//
//   saturatedInteger<int>(json(3000000000))                  -> INT_MAX
//   saturatedInteger<std::int64_t>(json(18446744073709551615u)) -> INT64_MAX
//   saturatedInteger<int>(json(-12.7))                         -> -12
//   saturatedInteger<int>(json("12"))                          -> none
//
// truncatedInRange<T>(value): a number cut toward zero when the result lies within T's range; nothing for a
// number past it (it is not clamped) and for anything that is no number.
//
//   truncatedInRange<std::int64_t>(json(-12.7))                  -> -12
//   truncatedInRange<std::int64_t>(json(18446744073709551615u))  -> none
//   truncatedInRange<std::int64_t>(json(1e19))                   -> none

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace velmora::engine {

template <std::integral T>
std::optional<T> saturatedInteger(const nlohmann::json& value) {
  using Limits = std::numeric_limits<T>;
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    return std::cmp_greater(n, Limits::max()) ? Limits::max() : static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    const std::int64_t n = value.get<std::int64_t>();
    if (std::cmp_less(n, Limits::min())) return Limits::min();
    if (std::cmp_greater(n, Limits::max())) return Limits::max();
    return static_cast<T>(n);
  }
  if (value.is_number_float()) {
    const double n = std::trunc(value.get<double>());
    if (std::isnan(n)) return std::nullopt;
    // 2^digits is the first double past T's range; T's lowest value (0, or -2^digits) is exact.
    if (n >= std::ldexp(1.0, Limits::digits)) return Limits::max();
    if (n <= static_cast<double>(Limits::min())) return Limits::min();
    return static_cast<T>(n);
  }
  return std::nullopt;
}

template <std::integral T>
std::optional<T> truncatedInRange(const nlohmann::json& value) {
  using Limits = std::numeric_limits<T>;
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    if (std::cmp_greater(n, Limits::max())) return std::nullopt;
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    const std::int64_t n = value.get<std::int64_t>();
    if (!std::in_range<T>(n)) return std::nullopt;
    return static_cast<T>(n);
  }
  if (value.is_number_float()) {
    const double n = std::trunc(value.get<double>());
    // 2^digits is the first double past T's range; T's lowest value (0, or -2^digits) is exact.
    if (!std::isfinite(n) || n >= std::ldexp(1.0, Limits::digits) || n < static_cast<double>(Limits::min()))
      return std::nullopt;
    return static_cast<T>(n);
  }
  return std::nullopt;
}

}  // namespace velmora::engine
