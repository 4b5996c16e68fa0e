#pragma once

// The small pieces every view of the plan tab is made of: texts in the kit's text roles, buttons in the kit's
// styles, and identifiers set for assistive technology and the UI checks.

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>
#include <string_view>

#include "clientcore/core/theme/text_styles.h"

namespace velmora::billing {

// This desktop buys through Stripe's hosted checkout: purchases are possible here, store purchases are not.
inline constexpr bool kStripeCheckoutSupported = true;
inline constexpr bool kCanPurchaseHere = true;

}  // namespace velmora::billing

namespace velmora::billing::plan_tab_parts {

enum class ButtonKind { filled, outlined, text };

// A wrapping, start-aligned text in `role`, in the secondary colour when asked.
Gtk::Label* text(const std::string& content, theme::TextRole role, bool secondary = false);
// The same in tabular figures (prices, counts that line up).
Gtk::Label* figures(const std::string& content, theme::TextRole role, bool secondary = false);
// A button of the kit's style whose accessible name is its label; `id` its automation id when not empty.
Gtk::Button* button(const std::string& label, ButtonKind kind, const std::string& id = {});
// Restyles a button made by button().
void restyle(Gtk::Button& button, ButtonKind kind);

}  // namespace velmora::billing::plan_tab_parts
