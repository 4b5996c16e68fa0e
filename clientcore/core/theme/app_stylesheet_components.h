#pragma once

// The parts of the app's stylesheet (app_stylesheet.h) that style the kit's components and the call
// screens; appStylesheet() puts them after the rules of GTK's own widgets.

#include <string_view>

namespace velmora::theme {

// Avatars, fields, cards and rows, page headers, chips, tabs, badges and the search bar.
std::string_view componentRules();
// The call screens' controls, keypad, cards, sheet and return pill.
std::string_view callRules();

}  // namespace velmora::theme
