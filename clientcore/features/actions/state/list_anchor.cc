/*
 * Picks the visible rows before a list changes, then derives the scroll position that keeps the
 * first surviving one in place.
 */
#include "clientcore/features/actions/state/list_anchor.h"

#include <algorithm>
#include <cmath>

namespace velmora::actions {

std::vector<AnchorRow> heldRows(std::vector<AnchorRow> rows, double scroll, double viewport,
                                double topInset) {
  if (scroll <= 0) return {};
  std::erase_if(rows, [&](const AnchorRow& row) {
    const double top = row.top - scroll;
    // A row partly under the inset still counts; one that ends exactly at it doesn't.
    return top + row.height <= topInset || top >= viewport;
  });
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AnchorRow& a, const AnchorRow& b) { return a.top < b.top; });
  return rows;
}

std::optional<double> anchoredScroll(const std::vector<AnchorRow>& held,
                                     const std::function<std::optional<double>(const std::string&)>& topNow,
                                     double heldScroll, double scroll, double minScroll, double maxScroll) {
  for (const AnchorRow& row : held) {
    const std::optional<double> now = topNow(row.key);
    if (!now) continue;
    // A row held at 300 and now at 380 moves a held scroll of 200 to 280, within the limits.
    const double shift = *now - row.top;
    const double target = std::clamp(heldScroll + (std::abs(shift) < 0.5 ? 0 : shift), minScroll,
                                     std::max(minScroll, maxScroll));
    if (target == scroll) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

}  // namespace velmora::actions
