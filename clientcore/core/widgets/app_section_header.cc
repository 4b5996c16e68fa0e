/*
 * Lays out the text pieces that stand around groups of settings: a heading row with an optional
 * trailing widget, a wrapping note and an icon-and-text bullet. Each constructor sets alignment,
 * text role and colour class, and the two boxes then pack their parts and show them. The bullet
 * alone keeps working after construction, recolouring its icon through a palette subscription when
 * it was given a colour.
 */
#include "clientcore/core/widgets/app_section_header.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {
namespace {

void pad(Gtk::Widget& widget, const Insets& insets) {
  widget.set_margin_start(insets.start);
  widget.set_margin_top(insets.top);
  widget.set_margin_end(insets.end);
  widget.set_margin_bottom(insets.bottom);
}

}  // namespace

AppSectionHeader::AppSectionHeader(const std::string& title, Gtk::Widget* trailing, Insets padding)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), title_(title) {
  pad(*this, padding);
  title_.set_xalign(0);
  title_.set_line_wrap(true);
  theme::applyTextRole(title_, theme::TextRole::titleMedium);
  theme::setCssClass(title_, theme::css::kTextSecondary);
  markHeading(title_);
  pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  if (trailing) {
    trailing->set_valign(Gtk::ALIGN_CENTER);
    pack_end(*trailing, Gtk::PACK_SHRINK);
  }
  show_all();
}

AppSectionFooter::AppSectionFooter(const std::string& text, Insets padding) : Gtk::Label(text) {
  pad(*this, padding);
  set_xalign(0);
  set_line_wrap(true);
  // Breaks inside a word too long for the line, so that such a word does not force the column
  // wider.
  set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  theme::applyTextRole(*this, theme::TextRole::bodySmall);
  theme::setCssClass(*this, theme::css::kTextSecondary);
}

FeatureListItem::FeatureListItem(Glyph icon, const std::string& text, std::optional<ThemeColor> iconColor)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
      icon_(makeGlyph(icon, 20)),
      text_(text),
      color_(std::move(iconColor)) {
  icon_->set_valign(Gtk::ALIGN_START);
  icon_->set_margin_top(2);
  theme::setCssClass(*icon_, theme::css::kAccentText);
  text_.set_xalign(0);
  text_.set_valign(Gtk::ALIGN_START);
  text_.set_line_wrap(true);
  text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  theme::applyTextRole(text_, theme::TextRole::bodyMedium);
  theme::setCssClass(text_, theme::css::kTextPrimary);
  pack_start(*icon_, Gtk::PACK_SHRINK);
  pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
  // Without a colour of its own the icon keeps the accent class set above.
  if (color_) {
    // The callback reads icon_ and color_ through this; palette_ is the last member declared, so
    // it is destroyed before color_.
    palette_ = followPalette(*icon_, [this](const theme::AppColors& colors, theme::Brightness brightness) {
      setWidgetCss(*icon_, "color: " + color_->resolve(colors, brightness).css() + ";");
    });
  }
  show_all();
}

}  // namespace velmora::widgets
