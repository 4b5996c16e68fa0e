#pragma once

// What stays of the native glass tab bar on this desktop, where native glass views never exist (the drawn
// tab bar is used everywhere): its process-wide measurements, which the drawn bars consult and the start-up
// restores on every platform.
//
// - ownWidths: the natural width of the native capsule per set of tab labels (keyed by the compact JSON
//   array of the labels), kept in "native_tab_bar_own_widths";
// - the height last reported per placement, with the bottom safe-area inset at the time; the bottom one is
//   kept in "native_tab_bar_height" and "native_tab_bar_inset".
// Storage failures never reach the caller; a stored text that is not a JSON object of numbers is skipped
// entry by entry, or as a whole.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/chrome/primary_tab_items.h"
#include "engine/async/broadcast.h"
#include "engine/platform/preferences.h"

namespace velmora::widgets {

class NativeGlassTabBar {
 public:
  enum class Placement { bottom, inlineBar };

  static constexpr const char* kOwnWidthsKey = "native_tab_bar_own_widths";
  static constexpr const char* kHeightKey = "native_tab_bar_height";
  static constexpr const char* kInsetKey = "native_tab_bar_inset";

  NativeGlassTabBar() = delete;

  // The compact JSON array of the tab labels in order.
  static std::string labelsKey(const std::vector<GlassTabItem>& tabs);
  static const std::map<std::string, double>& ownWidths();
  // Told after every change of ownWidths.
  static engine::Broadcast<void>& ownWidthsChanges();
  static std::optional<double> ownWidthOf(const std::vector<GlassTabItem>& tabs);

  // The reported height for the placement when it was reported at the current inset, else the estimate
  // (inset + 49, + 13 for an inline bar). `bottomSafeArea` is the window's bottom inset (0 on this desktop).
  static double estimatedHeight(Placement placement, double bottomSafeArea);

  // Seeds the stores from the preferences (synchronous; the start-up calls it before it routes).
  static void restoreReportedHeight(const engine::platform::Preferences& preferences);

  static void keepOwnWidth(const std::vector<GlassTabItem>& tabs, double width,
                           engine::platform::Preferences* preferences);
  static void keepReportedHeight(Placement placement, double height, double inset,
                                 engine::platform::Preferences* preferences);

  static void resetForTesting();
};

}  // namespace velmora::widgets
