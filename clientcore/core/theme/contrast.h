#pragma once

// The contrast of text and icons with what lies behind them, by WCAG 2: the relative luminance of a colour,
// the ratio of two colours, colours with alpha laid over the surface they sit on, and the tone of a colour
// that stays readable over given backdrops.
//
// Text must reach 4.5:1 over its real background (3:1 for large text, at least 18.66 px bold or 24 px, and
// for icons). Where a palette colour falls short on some background, the component keeps the colour's hue
// and moves only its lightness, as little as reaches the ratio (readableTone); a colour that passes stays as
// it is. Backgrounds never move: only the text or icon on them does.

#include <vector>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/argb.h"

namespace velmora::theme {

inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
inline constexpr double kIconContrast = 3.0;

// `top` painted over `under` (source-over); the result is as opaque as `under`.
Argb over(Argb top, Argb under);

// WCAG 2 relative luminance of the colour's sRGB channels, 0..1 (alpha ignored).
double relativeLuminance(Argb color);

// The contrast ratio of `foreground` over `background`, 1..21: the foreground is laid over the background
// first when it has alpha; the background is taken as opaque.
double contrastRatio(Argb foreground, Argb background);

// The tone of `color` nearest to it in lightness whose contrast over every backdrop (opaque colours) is at
// least `minimum`: `color` itself when it passes already. The lightness moves in the OKLCH space with the hue
// kept, and the chroma as well as far as sRGB can show it; alpha stays. When no lightness reaches the ratio
// over every backdrop, the tone with the best worst ratio.
Argb readableTone(Argb color, const std::vector<Argb>& backdrops, double minimum = kTextContrast);

// The surfaces a component may rest on: the page background, cards and raised panels (sheets, dialogs, the
// navigation rail).
std::vector<Argb> restingSurfaces(const AppColors& colors);

// `text` made readable on `fill` (a wash with alpha, or an opaque fill) over any resting surface.
Argb readableOn(const AppColors& colors, Argb text, Argb fill, double minimum = kTextContrast);

// The tint as text on the tint wash (the labels of selected navigation items: rail rows and sub-rows, the
// tabs of the glass island and the bottom bar; filter counts), on the whole wash or on half of it (the rail's
// sub-rows).
Argb tintOnWash(const AppColors& colors);

// The accent text (links, text buttons) on the washes it meets: a text button's own hover and press fills
// (the accent at 8 % and 14 %) and the tint wash of quotes and code blocks.
Argb accentOnWash(const AppColors& colors, Brightness brightness);

}  // namespace velmora::theme
