#pragma once

// The fold model: a display may report a vertical fold or hinge, and a two-pane layout then puts one page on
// each side of it. A desktop display reports none, so on this platform the layouts show their unfolded form
// unless the window chrome adds a synthetic fold down the middle (middleFold).
//
// These are the pure rules; FoldSplit (fold_split.h) applies them to widgets.

#include <optional>
#include <vector>

namespace velmora::adaptive {

struct DisplayFeature {
  enum class Type { fold, hinge, cutout };
  Type type = Type::fold;
  double x = 0, y = 0, width = 0, height = 0;  // window coordinates
};

// The x of the centre of the first fold or hinge that is strictly taller than wide; nothing without one.
std::optional<double> verticalFoldOf(const std::vector<DisplayFeature>& features);

// A fold down the middle of a window of this size: a zero-width line from (width / 2, 0) to (width / 2,
// height).
DisplayFeature middleFold(double width, double height);

// Where the two pages go: free space before the first page, the width of each page, free space after the
// second; lead + page + 1 + page + trail is the view's width.
struct FoldBand {
  double lead = 0;
  double page = 0;
  double trail = 0;
  friend bool operator==(const FoldBand&, const FoldBand&) = default;
};

inline constexpr double kFoldPageMinWidth = 240;

// The band of a view `viewWidth` wide whose left edge is `viewLeft` from the window's, for a fold at
// `foldX` in a window `windowWidth` wide with paddings left and right; nothing when either side of the fold
// has less than 240 px of the view's usable width.
std::optional<FoldBand> foldBandFor(double foldX, double viewLeft, double viewWidth, double windowWidth,
                                    double paddingLeft = 0, double paddingRight = 0);

}  // namespace velmora::adaptive
