#pragma once

// The four primary tabs and which of them a location belongs to; the primary-tab scaffold selects the tab of
// each new location with it.

#include <optional>
#include <string_view>

namespace velmora {

enum class PrimaryTab { build = 0, activity = 1, phone = 2, you = 3 };

// 0 for "/build" and every path beneath it, 2 for "/phone", 3 for "/profile", 1 (the activity tab: the feed,
// actions and calendar) for every other path. A query or fragment after the path is not part of it.
int primaryTabForPath(std::string_view path);

// A tab number as the profile's location and links give it: decimal digits after an optional sign; nothing
// for anything else (hex, blanks, more digits than any tab number has).
std::optional<int> parseTabNumber(std::string_view text);

}  // namespace velmora
