#pragma once

// The caller-id choices of the signed-in account in the preferences store: the number calls go out from and
// the numbers the prepaid check refused. The phone tab writes them; sign-out removes them so that the next
// account on this desktop never calls from the previous one's number.

#include <string_view>

#include "engine/platform/preferences.h"

namespace velmora {

inline constexpr std::string_view kPreferredCallerIdKey = "preferred_caller_id";
inline constexpr std::string_view kPrepaidRefusedCallerIdsKey = "prepaid_refused_caller_ids";

inline void clearAccountCallerIdPrefs(engine::platform::Preferences& preferences) {
  preferences.remove(kPreferredCallerIdKey);
  preferences.remove(kPrepaidRefusedCallerIdsKey);
}

}  // namespace velmora
