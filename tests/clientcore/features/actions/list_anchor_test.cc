// The activity lists' anchor: which rows a hold keeps and how far the list scrolls after the change.
#include "clientcore/features/actions/state/list_anchor.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::actions {
namespace {

// Rows of 72 px, one under the other from the list's top.
std::vector<AnchorRow> rowsOf(const std::vector<std::string>& keys, double first = 0) {
  std::vector<AnchorRow> rows;
  for (std::size_t i = 0; i < keys.size(); ++i) rows.push_back({keys[i], first + 72.0 * i, 72});
  return rows;
}

std::function<std::optional<double>(const std::string&)> topsOf(const std::vector<AnchorRow>& rows) {
  return [rows](const std::string& key) -> std::optional<double> {
    for (const AnchorRow& row : rows) {
      if (row.key == key) return row.top;
    }
    return std::nullopt;
  };
}

std::vector<std::string> keysOf(const std::vector<AnchorRow>& rows) {
  std::vector<std::string> keys;
  for (const AnchorRow& row : rows) keys.push_back(row.key);
  return keys;
}

TEST(ListAnchor, AHoldKeepsTheVisibleRowsInOrder) {
  const std::vector<AnchorRow> rows = rowsOf({"a", "b", "c", "d", "e", "f"});
  struct Case {
    const char* what;
    double scroll, viewport, inset;
    std::vector<std::string> held;
  };
  const std::vector<Case> cases{
      {"at the start nothing is held", 0, 200, 0, {}},
      {"pulled beyond the start", -20, 200, 0, {}},
      {"scrolled into the second row", 100, 150, 0, {"b", "c", "d"}},
      {"a row ending exactly at the inset does not count", 80, 150, 64, {"c", "d"}},
      {"a row beginning at the viewport's bottom does not count", 144, 144, 0, {"c", "d"}},
  };
  for (const Case& one : cases)
    EXPECT_EQ(keysOf(heldRows(rows, one.scroll, one.viewport, one.inset)), one.held) << one.what;
  // Rows given in any order come back by their tops.
  EXPECT_EQ(keysOf(heldRows({{"z", 300, 72}, {"y", 200, 72}}, 150, 300, 0)),
            (std::vector<std::string>{"y", "z"}));
}

TEST(ListAnchor, TheFirstRowStillThereDecidesTheShift) {
  const std::vector<AnchorRow> before = rowsOf({"b", "c", "d"}, 72);
  const std::vector<AnchorRow> held = heldRows(before, 100, 150, 0);

  // A new row at the head pushes every row down by 72: the list follows by 72.
  EXPECT_EQ(anchoredScroll(held, topsOf(rowsOf({"new", "a", "b", "c", "d"})), 100, 100, 0, 1000), 172);
  // The first held row went: the next one decides.
  EXPECT_EQ(anchoredScroll(held, topsOf(rowsOf({"a", "new", "x", "c", "d"})), 100, 100, 0, 1000), 100 + 72);
  // Nothing moved, or less than half a pixel: no jump.
  EXPECT_EQ(anchoredScroll(held, topsOf(before), 100, 100, 0, 1000), std::nullopt);
  std::vector<AnchorRow> nudged = before;
  for (AnchorRow& row : nudged) row.top += 0.3;
  EXPECT_EQ(anchoredScroll(held, topsOf(nudged), 100, 100, 0, 1000), std::nullopt);
  // Past the end of the list the jump is cut at the end.
  EXPECT_EQ(anchoredScroll(held, topsOf(rowsOf({"new", "a", "b", "c", "d"})), 100, 100, 0, 130), 130);
  EXPECT_EQ(anchoredScroll(held, topsOf(rowsOf({"new", "a", "b", "c", "d"})), 130, 130, 0, 130),
            std::nullopt);
  // A rebuilt list that lost its position gets it back, moved by the shift.
  EXPECT_EQ(anchoredScroll(held, topsOf(before), 100, 0, 0, 1000), 100);
  EXPECT_EQ(anchoredScroll(held, topsOf(rowsOf({"new", "a", "b", "c", "d"})), 100, 0, 0, 1000), 172);
  // Every held row went: nothing to keep in place.
  EXPECT_EQ(anchoredScroll(held, topsOf(rowsOf({"x", "y"})), 100, 100, 0, 1000), std::nullopt);
}

}  // namespace
}  // namespace velmora::actions
