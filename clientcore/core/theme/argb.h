#pragma once

// Argb: one colour of the design tokens, written #AARRGGBB (alpha first) as the palette tables give it, with
// the operations the palette needs: component-wise interpolation, a changed opacity and the CSS form.

#include <cmath>
#include <cstdint>
#include <string>

namespace velmora::theme {

struct Argb {
  std::uint32_t value = 0;

  constexpr std::uint8_t alpha() const { return static_cast<std::uint8_t>(value >> 24); }
  constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(value >> 16); }
  constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(value >> 8); }
  constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(value); }
  // Channels as 0..1, for Cairo.
  constexpr double a() const { return alpha() / 255.0; }
  constexpr double r() const { return red() / 255.0; }
  constexpr double g() const { return green() / 255.0; }
  constexpr double b() const { return blue() / 255.0; }

  // The same colour with its alpha set to `opacity` (0..1) of full.
  Argb withOpacity(double opacity) const;
  // "rgba(r,g,b,a)", the CSS form GTK reads.
  std::string css() const;

  friend constexpr bool operator==(Argb x, Argb y) { return x.value == y.value; }
};

constexpr Argb argb(std::uint32_t value) { return Argb{value}; }

// Component-wise interpolation of the four channels, rounded; t is clamped to 0..1 (a t that is not a
// number counts as 0).
Argb lerp(Argb from, Argb to, double t);

}  // namespace velmora::theme
