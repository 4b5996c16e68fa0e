/*
 * Turns a fold's position into two equally wide pages beside it, as plain arithmetic on window
 * coordinates with no widget involved.
 */
#include "clientcore/core/adaptive/fold.h"

#include <algorithm>

namespace velmora::adaptive {

std::optional<double> verticalFoldOf(const std::vector<DisplayFeature>& features) {
  for (const DisplayFeature& feature : features) {
    if (feature.type == DisplayFeature::Type::cutout) continue;
    if (feature.height > feature.width) return feature.x + feature.width / 2;
  }
  return std::nullopt;
}

DisplayFeature middleFold(double width, double height) {
  return {DisplayFeature::Type::fold, width / 2, 0, 0, height};
}

std::optional<FoldBand> foldBandFor(double foldX, double viewLeft, double viewWidth, double windowWidth,
                                    double paddingLeft, double paddingRight) {
  const double f = foldX - viewLeft;
  const double s = std::clamp(paddingLeft - viewLeft, 0.0, viewWidth);
  const double e = std::clamp(windowWidth - paddingRight - viewLeft, 0.0, viewWidth);
  // The narrower side, less half of the 1-px gap at the fold, sets both pages: a fold at 300 in an
  // unpadded 800-px view gives 299.5 each, lead 0 and trail 200.
  const double g = std::min(f - 0.5 - s, e - f - 0.5);
  if (g < kFoldPageMinWidth) return std::nullopt;
  return FoldBand{f - 0.5 - g, g, viewWidth - f - 0.5 - g};
}

}  // namespace velmora::adaptive
