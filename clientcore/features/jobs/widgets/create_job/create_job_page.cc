/*
 * Stateless helpers that the wizard's pages share: some build styled labels, buttons and rows,
 * others turn draft values into display text or a clock type. The button and the row are managed
 * widgets, so the container they are packed into takes charge of them and the caller does not
 * delete them.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/text_label.h"

namespace velmora::jobs {

Gtk::Label* wizardText(const std::string& value, theme::TextRole role, std::string_view colour) {
  return widgets::makeTextLabel(value, {.role = role, .colour = colour});
}

Gtk::Label* wizardFormLabel(const std::string& value) {
  auto* label = wizardText(value, theme::TextRole::labelMedium, theme::css::kTextSecondary);
  label->set_margin_top(4);
  return label;
}

// The id is used as given, whereas wizardSectionRow puts a prefix before its own.
Gtk::Button* wizardTextButton(const std::string& label, std::optional<widgets::Glyph> icon,
                              const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(theme::css::kTextButton));
  // A Gtk::Button holds a single child, so the glyph and the label share a box.
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (icon) content->pack_start(*widgets::makeGlyph(*icon, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  // The label sits inside a box and is not the button's own, so the accessible name is set
  // explicitly.
  widgets::setAccessibleName(*button, label);
  widgets::setAutomationId(*button, id);
  return button;
}

Gtk::Widget* wizardSectionRow(const CreateJobPage& wizard, const std::string& title,
                              std::optional<std::string> subtitle, widgets::Glyph icon, TaskSection section,
                              const std::string& id) {
  // onTap copies the open callback and the section, because the wizard passed in is only a
  // reference and the tap comes after this call. The empty optional says that no particular field
  // is asked for.
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      *wizard.texts,
      widgets::AppListTileOptions{.icon = icon,
                                  .title = title,
                                  .subtitle = std::move(subtitle),
                                  .chevron = true,
                                  .onTap = [open = wizard.open, section] { open(section, std::nullopt); },
                                  .subtitleMaxLines = 2});
  widgets::setAutomationId(*tile, "create_job.row." + id);
  return tile;
}

std::string wizardRecipientLabel(const CreateJobTarget& target) {
  const std::string phone = PhoneNumberService::formatForDisplayLtr(target.phone);
  // The condition governs the whole joined text: a missing or empty name leaves the number without
  // a separator.
  return target.name && !target.name->empty() ? *target.name + " · " + phone : phone;
}

// Changes only the tick length, to the one the system clock uses. The moment stays the same and no
// time zone is applied here. The cast is explicit because a change to a coarser tick would not
// convert implicitly.
std::chrono::system_clock::time_point wallTime(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

}  // namespace velmora::jobs
