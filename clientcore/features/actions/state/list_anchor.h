#pragma once

// The arithmetic of the activity lists' anchor: when rows come or go above the part of a scrolled list the
// reader looks at, the list scrolls by exactly the distance the first visible row moved, so that row stays
// where it was. The view measures the rows (their tops in the list's coordinates) before and after the
// change; these rules pick the rows that count and the new scroll position.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::actions {

struct AnchorRow {
  std::string key;
  double top = 0;  // in the list's own coordinates
  double height = 0;
};

// The rows a hold keeps, sorted by top: those that end below `topInset` and begin above the bottom of the
// viewport (`scroll` is the list's scroll position, `viewport` the visible height). Nothing at the start of
// the list (scroll 0 or less): new rows at the head should push the list down there.
std::vector<AnchorRow> heldRows(std::vector<AnchorRow> rows, double scroll, double viewport, double topInset);

// After the change: the first held row that is still there (`topNow` gives its new top, nothing when it went)
// decides the shift; the new scroll position is the one at the hold (`heldScroll`) moved by the shift, or
// that position alone for a shift under half a pixel (a rebuilt list may have lost it meanwhile), kept within
// [`minScroll`, `maxScroll`]. Nothing when no row is left or when the list is there already (`scroll`).
std::optional<double> anchoredScroll(const std::vector<AnchorRow>& held,
                                     const std::function<std::optional<double>(const std::string&)>& topNow,
                                     double heldScroll, double scroll, double minScroll, double maxScroll);

}  // namespace velmora::actions
