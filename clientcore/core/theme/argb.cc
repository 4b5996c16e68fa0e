/*
 * Derives new colours from packed 32-bit ones and prints them as CSS text. Fractions coming in, an
 * opacity or a position between two colours, are first forced into 0..1, with NaN taken as 0, then
 * rounded to whole channel steps and packed back with alpha in the top byte. Nothing is modified
 * in place: each operation returns a new value.
 */
#include "clientcore/core/theme/argb.h"

#include <algorithm>
#include <cstdio>

namespace velmora::theme {
namespace {

// Expects t already within 0..1, which lerp ensures. The bytes are promoted to int before the
// subtraction, so a falling channel gives a negative difference instead of wrapping: 200 to 100 at
// 0.25 is 200 - 25 = 175.
std::uint32_t channel(std::uint8_t from, std::uint8_t to, double t) {
  // Halves round away from zero, so 0 to 255 at 0.5 is 127.5 and gives 128. The mask keeps the
  // result to eight bits, so that a shifted channel cannot spill into its neighbour.
  return static_cast<std::uint32_t>(std::lround(from + (to - from) * t)) & 0xFFu;
}

}  // namespace

// Replaces the alpha instead of multiplying it, so the colour's earlier transparency has no
// effect: 0x40112233 with opacity 0.5 becomes 0x80112233.
Argb Argb::withOpacity(double opacity) const {
  // NaN needs its own test because std::clamp compares with less-than, which is false for NaN, and
  // would pass it through to lround, whose result is then unspecified.
  const double clamped = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
  const auto a = static_cast<std::uint32_t>(std::lround(clamped * 255.0));
  return Argb{(a << 24) | (value & 0x00FFFFFFu)};
}

std::string Argb::css() const {
  // The longest text, such as rgba(255,255,255,1.000), has 23 characters plus the terminator, so
  // 48 bytes hold any colour without truncation.
  char text[48];
  std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.3f)", red(), green(), blue(), a());
  return text;
}

// Alpha is interpolated on its own and the colour channels are not weighted by it, so a fade
// towards transparent black also darkens on the way. At 0 and 1 the result equals the end colours
// exactly, with no rounding drift.
Argb lerp(Argb from, Argb to, double t) {
  const double at = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
  // Each shift binds tighter than the bitwise or, so the four bytes land in separate places:
  // 0xFF000000 to 0xFFFFFFFF at 0.5 keeps alpha 0xFF and gives 0xFF808080.
  return Argb{channel(from.alpha(), to.alpha(), at) << 24 | channel(from.red(), to.red(), at) << 16 |
              channel(from.green(), to.green(), at) << 8 | channel(from.blue(), to.blue(), at)};
}

}  // namespace velmora::theme
