#pragma once

// ScreenKey: the name of a screen of the route table ("MFASettingsScreen"), by which the table names the
// screen a route shows and a feature registers the screen it builds (ScreenRegistry). Keys are made only at
// compile time, and every key is declared once, as a constant in screens.h, so a misspelt screen does not
// compile. A screen whose key has no registered builder shows its placeholder page, titled with the key's
// name.

#include <compare>
#include <string_view>

#include "clientcore/core/navigation/route_section.h"

namespace velmora {

class ScreenKey {
 public:
  // A name of letters and digits that ends in "Screen".
  consteval explicit ScreenKey(std::string_view name) : name_(name) {
    constexpr std::string_view kEnd = "Screen";
    bool plain = name.size() > kEnd.size() && name.ends_with(kEnd);
    for (char c : name) {
      plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    }
    if (!plain) route_text::malformedRouteConstant();
  }

  constexpr std::string_view name() const { return name_; }

  friend constexpr bool operator==(const ScreenKey&, const ScreenKey&) = default;
  friend constexpr auto operator<=>(const ScreenKey&, const ScreenKey&) = default;

 private:
  std::string_view name_;
};

}  // namespace velmora
