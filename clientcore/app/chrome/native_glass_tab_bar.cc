/*
 * Keeps process-wide measurements in one shared store, read through ownWidthOf and estimatedHeight
 * and written through the two keep methods, which skip repeats. restoreReportedHeight fills only
 * what is still missing, so values measured in this run win over saved ones. Width changes are
 * broadcast; height changes are not.
 */
#include "clientcore/app/chrome/native_glass_tab_bar.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/json/bounded_parse.h"

namespace velmora::widgets {
namespace {

struct Reported {
  double height = 0;
  double inset = 0;
  bool operator==(const Reported&) const = default;
};

struct Stores {
  std::map<std::string, double> ownWidths;
  std::map<NativeGlassTabBar::Placement, Reported> reported;
  engine::Broadcast<void> changes;
};

Stores& stores() {
  static Stores shared;
  return shared;
}

// The new map is in place before the broadcast, so a listener that calls ownWidths() sees the new
// values.
void publishOwnWidths(std::map<std::string, double> widths) {
  stores().ownWidths = std::move(widths);
  stores().changes.emit();
}

}  // namespace

// The order counts: the same labels in another order give another key.
std::string NativeGlassTabBar::labelsKey(const std::vector<GlassTabItem>& tabs) {
  nlohmann::json labels = nlohmann::json::array();
  for (const GlassTabItem& tab : tabs) labels.push_back(tab.label);
  return labels.dump();
}

const std::map<std::string, double>& NativeGlassTabBar::ownWidths() { return stores().ownWidths; }

engine::Broadcast<void>& NativeGlassTabBar::ownWidthsChanges() { return stores().changes; }

std::optional<double> NativeGlassTabBar::ownWidthOf(const std::vector<GlassTabItem>& tabs) {
  const auto found = stores().ownWidths.find(labelsKey(tabs));
  if (found == stores().ownWidths.end()) return std::nullopt;
  return found->second;
}

// Without a matching report, a safe area of 20 gives 69 for the bottom bar, while the inline bar
// ignores it and gives 62. A height reported at inset 20 is not used once the inset is 0.
double NativeGlassTabBar::estimatedHeight(Placement placement, double bottomSafeArea) {
  const double inset = placement == Placement::bottom ? bottomSafeArea : 0;
  const auto found = stores().reported.find(placement);
  if (found != stores().reported.end() && found->second.inset == inset) return found->second.height;
  return inset + 49 + (placement == Placement::inlineBar ? 13 : 0);
}

void NativeGlassTabBar::restoreReportedHeight(const engine::platform::Preferences& preferences) {
  if (stores().ownWidths.empty()) {
    if (const std::optional<std::string> text = preferences.getString(kOwnWidthsKey)) {
      // Read with a nesting bound, as every file of the desktop is; anything but an object restores nothing.
      const nlohmann::json stored = engine::parseJsonWithin(*text, 2).value;
      if (stored.is_object()) {
        std::map<std::string, double> widths;
        for (const auto& [key, value] : stored.items()) {
          // Zero, negative and non-numeric entries are dropped one by one; the rest are kept.
          if (value.is_number() && value.get<double>() > 0) widths[key] = value.get<double>();
        }
        publishOwnWidths(std::move(widths));
      }
    }
  }
  if (!stores().reported.contains(Placement::bottom)) {
    const std::optional<double> height = preferences.getDouble(kHeightKey);
    const std::optional<double> inset = preferences.getDouble(kInsetKey);
    // Both values are needed, since a height counts only at the inset it was reported with.
    if (height && *height > 0 && inset) stores().reported[Placement::bottom] = Reported{*height, *inset};
  }
}

void NativeGlassTabBar::keepOwnWidth(const std::vector<GlassTabItem>& tabs, double width,
                                     engine::platform::Preferences* preferences) {
  const std::string key = labelsKey(tabs);
  const auto found = stores().ownWidths.find(key);
  // Differences under 0.5 are dropped: with 200 kept, 200.4 changes nothing and 200.5 is stored.
  if (found != stores().ownWidths.end() && std::abs(found->second - width) < 0.5) return;
  std::map<std::string, double> widths = stores().ownWidths;
  widths[key] = width;
  publishOwnWidths(std::move(widths));
  if (!preferences) return;
  nlohmann::json stored = nlohmann::json::object();
  // The whole map goes under one key, so every set of labels is written again.
  for (const auto& [labels, value] : stores().ownWidths) stored[labels] = value;
  (void)preferences->setString(kOwnWidthsKey, stored.dump());
}

void NativeGlassTabBar::keepReportedHeight(Placement placement, double height, double inset,
                                           engine::platform::Preferences* preferences) {
  const Reported next{height, inset};
  const auto found = stores().reported.find(placement);
  if (found != stores().reported.end() && found->second == next) return;
  stores().reported[placement] = next;
  // An inline bar's height lives for this run only.
  if (placement != Placement::bottom || !preferences) return;
  (void)preferences->setDouble(kHeightKey, height);
  (void)preferences->setDouble(kInsetKey, inset);
}

// Listeners stay connected and are not told.
void NativeGlassTabBar::resetForTesting() {
  stores().ownWidths.clear();
  stores().reported.clear();
}

}  // namespace velmora::widgets
