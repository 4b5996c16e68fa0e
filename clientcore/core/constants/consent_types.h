#pragma once

// The consent types every account must hold, and the rule that decides whether an accepted consent version is
// current. Versions compare as numbers wherever they hold numbers ("10" is after "9", "2025-01-31" after
// "2024-12-01"), never as plain text.

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

inline constexpr std::array<std::string_view, 5> kRequiredConsentTypes = {
    "terms_of_service", "privacy_policy", "eula", "ai_processing", "age_18_plus"};

// Whether `accepted` meets `required`. For "age_18_plus" the required version is always "18"; a missing or
// empty required version is always met.
bool consentVersionSatisfies(std::string_view type, std::string_view accepted,
                             std::optional<std::string_view> required);

// Compares two version texts: runs of digits as numbers (of any length), everything else as text, from the
// left; a version that is a prefix of the other comes first. Negative, zero or positive.
int compareVersionTexts(std::string_view a, std::string_view b);

}  // namespace velmora
