/*
 * Turns a text role, a colour choice or a button kind into the kit's label options and CSS
 * classes, so the plan tab's views share one look. A button carries one kind class at a time:
 * button() adds it and restyle() swaps it, both through the same mapping.
 */
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::billing::plan_tab_parts {

namespace {

std::string_view classOf(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::filled:
      return theme::css::kFilledButton;
    case ButtonKind::outlined:
      return theme::css::kOutlinedButton;
    case ButtonKind::text:
      // The text kind leaves the switch for the return below, which also gives a value outside the
      // enum a style.
      break;
  }
  return theme::css::kTextButton;
}

}  // namespace

Gtk::Label* text(const std::string& content, theme::TextRole role, bool secondary) {
  return widgets::makeTextLabel(
      content, {.role = role, .colour = secondary ? theme::css::kTextSecondary : theme::css::kTextPrimary});
}

Gtk::Label* figures(const std::string& content, theme::TextRole role, bool secondary) {
  return widgets::makeTextLabel(content,
                                {.role = role,
                                 .colour = secondary ? theme::css::kTextSecondary : theme::css::kTextPrimary,
                                 .tabular = true});
}

Gtk::Button* button(const std::string& label, ButtonKind kind, const std::string& id) {
  auto* view = Gtk::make_managed<Gtk::Button>(label);
  view->get_style_context()->add_class(std::string(classOf(kind)));
  widgets::setAccessibleName(*view, label);
  if (!id.empty()) widgets::setAutomationId(*view, id);
  return view;
}

void restyle(Gtk::Button& button, ButtonKind kind) {
  // All three classes are removed because the button's present kind is not stored; otherwise going
  // from filled to text would leave both classes on it.
  for (ButtonKind other : {ButtonKind::filled, ButtonKind::outlined, ButtonKind::text})
    button.get_style_context()->remove_class(std::string(classOf(other)));
  button.get_style_context()->add_class(std::string(classOf(kind)));
}

}  // namespace velmora::billing::plan_tab_parts
