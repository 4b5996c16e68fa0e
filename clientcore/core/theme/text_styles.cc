/*
 * Looks up the size, weight, line height, letter spacing and CSS class of a text role in one
 * constant table. The role's enum value is the index, so table and enum must keep the same order.
 */
#include "clientcore/core/theme/text_styles.h"

#include <cstddef>

namespace velmora::theme {
namespace {

// A row put in the wrong place still compiles, but gives the roles after it their neighbour's
// style and class.
struct Entry {
  std::string_view css;
  TextStyle style;
};

// In the order of TextRole.
constexpr std::array<Entry, 16> kRoles{{
    {"text-display-large", {40, 600, 1.05, -1.0}},
    {"text-display-medium", {34, 600, 1.08, -0.8}},
    {"text-display-small", {28, 600, 1.1, -0.6}},
    {"text-headline-large", {26, 600, 1.15, -0.5}},
    {"text-headline-medium", {22, 600, 1.2, -0.4}},
    {"text-headline-small", {19, 600, 1.25, -0.3}},
    {"text-title-large", {17, 600, 1.3, 0}},
    {"text-title-medium", {16, 600, 1.35, 0}},
    {"text-title-small", {16, 600, 1.4, 0}},
    {"text-body-large", {16, 400, 1.5, 0}},
    {"text-body-medium", {14, 400, 1.5, 0}},
    {"text-body-small", {14, 400, 1.45, 0}},
    {"text-label-large", {14, 600, 1.2, 0}},
    {"text-label-medium", {13, 600, 1.3, 0}},
    {"text-label-small", {12, 700, 1.2, 0}},
    {"text-app-bar-title", {20, 600, 1.5, 0}},
}};

}  // namespace

// The reference points into the constant table and stays valid for the whole run.
const TextStyle& textStyle(TextRole role) { return kRoles[static_cast<std::size_t>(role)].style; }

std::string_view cssClass(TextRole role) { return kRoles[static_cast<std::size_t>(role)].css; }

const std::array<TextRole, 16>& allTextRoles() {
  // Written out by hand: a new role needs an entry here too, and the 16 in both arrays must grow
  // with it.
  static const std::array<TextRole, 16> roles{
      TextRole::displayLarge,   TextRole::displayMedium, TextRole::displaySmall, TextRole::headlineLarge,
      TextRole::headlineMedium, TextRole::headlineSmall, TextRole::titleLarge,   TextRole::titleMedium,
      TextRole::titleSmall,     TextRole::bodyLarge,     TextRole::bodyMedium,   TextRole::bodySmall,
      TextRole::labelLarge,     TextRole::labelMedium,   TextRole::labelSmall,   TextRole::appBarTitle};
  return roles;
}

}  // namespace velmora::theme
