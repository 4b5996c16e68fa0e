#pragma once

// Small parts that the number search and the requirements pages build alike.

#include <string>
#include <string_view>

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace velmora::numbers {

// A start-aligned line of text that wraps between words (inside a word when one does not fit), with the
// given style class when there is one.
Gtk::Label* textLine(const std::string& text, std::string_view cssClass = {});
// A start-aligned button with the given style class and automation id.
Gtk::Button* styledButton(const std::string& label, std::string_view style, const std::string& id);

}  // namespace velmora::numbers
