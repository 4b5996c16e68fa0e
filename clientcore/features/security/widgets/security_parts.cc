/*
 * Builds the small widgets of the security pages by putting style classes, text roles and
 * automation ids on toolkit widgets. The buttons, code blocks and cards are made with
 * Gtk::make_managed, so the container a caller packs them into owns them. Two switches translate
 * enums, one from a button kind to its style class and one from an event icon to its glyph; the
 * plain and the busy buttons share the first, so one kind has the same class in both.
 */
#include "clientcore/features/security/widgets/security_parts.h"

#include <gtkmm/grid.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::security::parts {

namespace {

std::string_view classOf(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::filled:
      return theme::css::kFilledButton;
    case ButtonKind::outlined:
      return theme::css::kOutlinedButton;
    case ButtonKind::text:
      return theme::css::kTextButton;
    case ButtonKind::destructive:
      return theme::css::kDestructiveButton;
  }
  // Reached only by a value outside the enumerators. With no default case, the compiler can warn
  // when a new ButtonKind is missing above.
  return theme::css::kFilledButton;
}

// Shared start of heading(), body() and small(). It sets the role but no colour; body() and
// small() add a colour class themselves, heading() adds none.
Gtk::Label* label(const std::string& text, theme::TextRole role) {
  return widgets::makeTextLabel(text, {.role = role});
}

}  // namespace

Gtk::Label* heading(const std::string& text) {
  Gtk::Label* view = label(text, theme::TextRole::titleLarge);
  widgets::markHeading(*view);
  return view;
}

Gtk::Label* body(const std::string& text, bool secondary) {
  Gtk::Label* view = label(text, theme::TextRole::bodyMedium);
  view->get_style_context()->add_class(
      std::string(secondary ? theme::css::kTextSecondary : theme::css::kTextPrimary));
  return view;
}

Gtk::Label* small(const std::string& text, std::string_view colorClass) {
  Gtk::Label* view = label(text, theme::TextRole::bodySmall);
  view->get_style_context()->add_class(std::string(colorClass));
  return view;
}

Gtk::Button* button(const std::string& text, ButtonKind kind, const std::string& automationId) {
  auto* view = Gtk::make_managed<Gtk::Button>(text);
  view->get_style_context()->add_class(std::string(classOf(kind)));
  widgets::wrapButtonCaption(*view);
  widgets::setAutomationId(*view, automationId);
  return view;
}

Gtk::Button* iconButton(const std::string& text, widgets::Glyph glyph, ButtonKind kind,
                        const std::string& automationId) {
  Gtk::Button* view = button(text, kind, automationId);
  widgets::setGlyphAndLabel(*view, glyph, 16, text);
  // button() has already asked for wrapping, but setGlyphAndLabel() sets the caption anew, so the
  // request is repeated after it.
  widgets::wrapButtonCaption(*view);
  widgets::setAccessibleName(*view, text);
  return view;
}

// disableWhileBusy makes the button insensitive while its action runs, and an insensitive GTK
// button emits no clicks.
BusyButton::BusyButton(const std::string& text, ButtonKind kind, const std::string& automationId)
    : widgets::BusyButton(text, classOf(kind), {.spinnerSize = 18, .disableWhileBusy = true}) {
  widgets::setAutomationId(*this, automationId);
}

Gtk::Widget* monospaceBlock(const std::vector<std::string>& lines, const std::string& automationId) {
  std::string text;
  for (const std::string& line : lines) {
    // The break goes in front of a line once there is text, so none trails at the end: "ab" and
    // "cd" become "ab\ncd".
    if (!text.empty()) text += '\n';
    text += line;
  }
  auto* view = Gtk::make_managed<Gtk::Label>(text);
  view->set_selectable(true);
  view->set_xalign(0);
  view->set_line_wrap(true);
  // A long key has no spaces to break at; wrapping between characters lets it run on in the next
  // line instead of widening the page.
  view->set_line_wrap_mode(Pango::WRAP_CHAR);
  theme::setCssClass(*view, theme::css::kMonospace);
  view->get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  widgets::setAutomationId(*view, automationId);
  return Gtk::make_managed<widgets::AppCard>(*view);
}

Gtk::Widget* backupCodeGrid(const std::vector<std::string>& codes, const std::string& automationId) {
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_homogeneous(true);
  grid->set_column_spacing(24);
  grid->set_row_spacing(10);
  widgets::setAutomationId(*grid, automationId);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto* code = Gtk::make_managed<Gtk::Label>(codes[i]);
    code->set_selectable(true);
    // Keeps Tab from stopping at each code. It has to follow set_selectable(), which makes a label
    // focusable in GTK 3.
    code->set_can_focus(false);
    code->set_xalign(0);
    code->set_direction(Gtk::TEXT_DIR_LTR);
    theme::applyTextRole(*code, theme::TextRole::bodyLarge);
    theme::setCssClass(*code, theme::css::kMonospace);
    theme::setCssClass(*code, theme::css::kTextPrimary);
    widgets::setAutomationId(*code, automationId + "." + std::to_string(i));
    const int index = static_cast<int>(i);
    // The remainder gives the column and the quotient the row: with two columns, the code at index
    // 5 goes to column 1 of row 2.
    grid->attach(*code, index % kBackupCodeColumns, index / kBackupCodeColumns);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*grid);
  return card;
}

Gtk::Image* rowIcon(widgets::Glyph glyph) {
  Gtk::Image* image = widgets::makeGlyph(glyph, 24);
  image->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  // Keeps a screen reader from announcing the picture in addition to the row.
  widgets::hideFromAssistiveTechnology(*image);
  return image;
}

widgets::Glyph glyphOf(SecurityEventIcon icon) {
  switch (icon) {
    case SecurityEventIcon::password:
      return kPasswordIcon;
    case SecurityEventIcon::newDevice:
      return kNewDeviceIcon;
    case SecurityEventIcon::email:
      return kEmailIcon;
    case SecurityEventIcon::passkey:
      return kPasskeyIcon;
    case SecurityEventIcon::twoFactor:
      return kTwoFactorIcon;
    case SecurityEventIcon::apiKey:
      return kApiKeysIcon;
    case SecurityEventIcon::other:
      return kActivityIcon;
  }
  // For a value outside the enumerators; it gets the same glyph as SecurityEventIcon::other.
  return kActivityIcon;
}

}  // namespace velmora::security::parts
