/*
 * Measures how well a colour reads over others and, where it falls short, searches for the nearest
 * lightness that passes. The search in readableTone turns the colour into OKLab lightness, chroma
 * and hue, walks the lightness, and sends each candidate back through fromOklch to be scored by
 * worstRatio. The palette functions at the end lay washes over the resting surfaces with over and
 * hand the results to that search as backdrops. Nothing here keeps state: each result depends on
 * the arguments alone.
 */
#include "clientcore/core/theme/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora::theme {
namespace {

using Rgb = std::array<double, 3>;  // linear sRGB, 0..1 inside the gamut

// The curve is straight near black and a power above it. toGamma is its inverse, and the two
// thresholds mark the same point: 0.04045 / 12.92 is about 0.0031308.
double toLinear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double toGamma(double channel) {
  return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1 / 2.4) - 0.055;
}

// OKLab (Björn Ottosson's matrices) to and from linear sRGB.
Rgb linearToOklab(const Rgb& c) {
  const double l = std::cbrt(0.4122214708 * c[0] + 0.5363325363 * c[1] + 0.0514459929 * c[2]);
  const double m = std::cbrt(0.2119034982 * c[0] + 0.6806995451 * c[1] + 0.1073969566 * c[2]);
  const double s = std::cbrt(0.0883024619 * c[0] + 0.2817188376 * c[1] + 0.6299787005 * c[2]);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Rgb oklabToLinear(const Rgb& lab) {
  const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
  const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
  const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool inGamut(const Rgb& c) {
  // Rounding in the matrices can push a colour on the edge of the gamut a hair past 0 or 1;
  // without the slack it would count as outside and lose chroma.
  constexpr double kSlack = 1e-7;
  return std::all_of(c.begin(), c.end(), [](double v) { return v >= -kSlack && v <= 1 + kSlack; });
}

std::uint32_t channelByte(double linear) {
  // The clamp takes up what the slack of inGamut lets through, so the result stays within 0..255
  // and cannot spill into the neighbouring channel when shifted.
  const double gamma = toGamma(std::clamp(linear, 0.0, 1.0));
  return static_cast<std::uint32_t>(std::lround(gamma * 255));
}

// The colour of lightness `lightness`, chroma `chroma` and hue `hue` (radians), with the chroma lowered as
// far as sRGB needs; its alpha is `alpha`.
Argb fromOklch(double lightness, double chroma, double hue, std::uint8_t alpha) {
  auto linear = [&](double c) { return oklabToLinear({lightness, c * std::cos(hue), c * std::sin(hue)}); };
  Rgb rgb = linear(chroma);
  if (!inGamut(rgb)) {
    // Bisection: chroma 0 is a grey, which sRGB can show, and `high` is known to lie outside.
    // After 24 halvings the gap is the chroma divided by about 16.8 million, and `low` is the end
    // that stayed inside.
    double low = 0, high = chroma;
    for (int i = 0; i < 24; ++i) {
      const double mid = (low + high) / 2;
      (inGamut(linear(mid)) ? low : high) = mid;
    }
    rgb = linear(low);
  }
  return argb(static_cast<std::uint32_t>(alpha) << 24 | channelByte(rgb[0]) << 16 | channelByte(rgb[1]) << 8 |
              channelByte(rgb[2]));
}

double worstRatio(Argb color, const std::vector<Argb>& backdrops) {
  // 21 is the largest ratio there is, white on black: 1.05 / 0.05. An empty list therefore gives
  // 21.
  double worst = 21;
  for (Argb backdrop : backdrops) worst = std::min(worst, contrastRatio(color, backdrop));
  return worst;
}

}  // namespace

Argb over(Argb top, Argb under) {
  const double a = top.a();
  auto mix = [a](std::uint8_t t, std::uint8_t u) {
    // For example, a black channel at opacity 0.14 over a white one gives 0 * 0.14 + 255 * 0.86 =
    // 219.3, rounded to 219.
    return static_cast<std::uint32_t>(std::lround(t * a + u * (1 - a)));
  };
  return argb(static_cast<std::uint32_t>(under.alpha()) << 24 | mix(top.red(), under.red()) << 16 |
              mix(top.green(), under.green()) << 8 | mix(top.blue(), under.blue()));
}

double relativeLuminance(Argb color) {
  return 0.2126 * toLinear(color.r()) + 0.7152 * toLinear(color.g()) + 0.0722 * toLinear(color.b());
}

double contrastRatio(Argb foreground, Argb background) {
  const Argb ground = argb(background.value | 0xFF000000u);
  const double a = relativeLuminance(over(foreground, ground));
  const double b = relativeLuminance(ground);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Argb readableTone(Argb color, const std::vector<Argb>& backdrops, double minimum) {
  if (backdrops.empty() || worstRatio(color, backdrops) >= minimum) return color;
  const Rgb lab = linearToOklab({toLinear(color.r()), toLinear(color.g()), toLinear(color.b())});
  const double lightness = lab[0];
  // A grey has a chroma near 0, so whatever hue atan2 finds for it hardly shows in the tones built
  // from it.
  const double chroma = std::hypot(lab[1], lab[2]);
  const double hue = std::atan2(lab[2], lab[1]);
  // Starting from the colour itself means that it comes back unchanged when no tone does better.
  Argb best = color;
  double bestRatio = worstRatio(color, backdrops);
  // Out from the colour's own lightness in small steps, darker and lighter in turn: the first tone that
  // passes is the nearest one.
  constexpr double kStep = 0.001;
  // A thousand steps of 0.001 span the whole lightness range from any start. From 0.6 the first
  // tries are 0.599 and 0.601; past step 400 the lighter side leaves the range and only darker
  // tones are tried.
  for (int step = 1; step <= 1000; ++step) {
    for (double sign : {-1.0, 1.0}) {
      const double l = lightness + sign * step * kStep;
      if (l < 0 || l > 1) continue;
      const Argb tone = fromOklch(l, chroma, hue, color.alpha());
      const double ratio = worstRatio(tone, backdrops);
      if (ratio >= minimum) return tone;
      // Strictly greater, so that among tones with equal ratios the one found first, nearest to
      // the start, is kept.
      if (ratio > bestRatio) {
        best = tone;
        bestRatio = ratio;
      }
    }
  }
  return best;
}

std::vector<Argb> restingSurfaces(const AppColors& colors) {
  return {colors.background, colors.surface, colors.surfaceRaised};
}

Argb readableOn(const AppColors& colors, Argb text, Argb fill, double minimum) {
  std::vector<Argb> backdrops;
  // One backdrop for each surface, since a wash with alpha looks different on each. over keeps the
  // surface's alpha, so opaque surfaces give the opaque backdrops that readableTone expects.
  for (Argb surface : restingSurfaces(colors)) backdrops.push_back(over(fill, surface));
  return readableTone(text, backdrops, minimum);
}

Argb tintOnWash(const AppColors& colors) {
  std::vector<Argb> backdrops;
  for (Argb surface : restingSurfaces(colors)) {
    backdrops.push_back(over(colors.tintWash, surface));
    backdrops.push_back(over(colors.tintWash.withOpacity(colors.tintWash.a() * 0.5), surface));
  }
  return readableTone(colors.tint, backdrops);
}

Argb accentOnWash(const AppColors& colors, Brightness brightness) {
  const Argb accent = colors.accentText(brightness);
  std::vector<Argb> backdrops;
  for (Argb surface : restingSurfaces(colors)) {
    // The washes are made from the accent before any adjustment, so the backdrops stay fixed while
    // the search moves the text. Three washes on three surfaces make nine backdrops, and one tone
    // has to serve them all.
    for (Argb wash : {accent.withOpacity(0.08), accent.withOpacity(0.14), colors.tintWash})
      backdrops.push_back(over(wash, surface));
  }
  return readableTone(accent, backdrops);
}

}  // namespace velmora::theme
