/*
 * Turns the services of the working copy into rows of fields, and each change in a row back into
 * an edit of that copy. An edit takes a copy of the agent the editor holds, changes one part and
 * hands the copy to edited. Rows know their service by its index alone, so adding or removing one
 * makes all the rows again, while typing and chip taps leave them standing. Since render reads the
 * editor, it has to run after edited.
 */
#include "clientcore/features/receptionist/widgets/services_section.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/expander.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/receptionist/state/receptionist_hours.h"

namespace velmora::receptionist {

// The add button stands outside serviceRows_, so its handler can call render at once: the rows are
// replaced, but not the button whose click is still being handled. serviceRows_ has to exist
// before the first render, which therefore comes last.
ServicesSection::ServicesSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), FormPart(form) {
  const AppLocalizations& t = *texts_;
  Gtk::Box* content = this;
  serviceRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content->pack_start(*serviceRows_, Gtk::PACK_SHRINK);
  auto* add = labelledButton(t.inboundAgentServicesAdd(), theme::css::kTextButton,
                             "inbound_agent.services.add", widgets::Glyph::plus);
  add->signal_clicked().connect([this] {
    InboundAgent next = *editor().agent();
    // The blank service goes to the end, so the entries before it keep their indexes.
    next.serviceCatalog.push_back(ServiceItem{});
    edited(std::move(next));
    render();
  });
  content->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*add), Gtk::PACK_SHRINK);
  render();
}

void ServicesSection::render() {
  if (!serviceRows_) return;
  // Every row is made anew from its entry, so that after a removal no field keeps the text of another row.
  widgets::clear(*serviceRows_);
  const std::size_t count = editor().agent()->serviceCatalog.size();
  for (std::size_t index = 0; index < count; ++index) {
    // A divider goes above each row but the first: three services get two dividers, an empty
    // catalog none.
    if (index > 0) serviceRows_->pack_start(*rowDivider(), Gtk::PACK_SHRINK);
    serviceRows_->pack_start(*row(index), Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start hidden, so rows made after the section was first shown would stay
  // invisible without this call.
  serviceRows_->show_all();
}

// The index must be below the catalog's size, which the loop in render sees to. The references
// agent and item serve only while the row is built; the handlers keep the index instead and ask
// the editor again, because an edit may replace what the references point to.
Gtk::Widget* ServicesSection::row(std::size_t index) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor().agent();
  const ServiceItem& item = agent.serviceCatalog[index];
  const std::string n = std::to_string(index);
  // Shared by the duration, booking hours and staff handlers. It starts from the agent as it is at
  // the time of the edit, so that what was changed in other fields since the row was built is
  // kept.
  const ServiceChange change = [this, index](const std::function<void(ServiceItem&)>& apply) {
    InboundAgent next = *editor().agent();
    // After a removal the old rows stay until the main loop is idle. With three services and one
    // removed, a late edit from row 2 finds a size of 2 and is dropped.
    if (index >= next.serviceCatalog.size()) return;
    apply(next.serviceCatalog[index]);
    edited(std::move(next));
  };
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  fields->pack_start(*field(t.inboundAgentServiceName(), item.name, "service_name." + n,
                            [index](InboundAgent& a, const std::string& text) {
                              if (index < a.serviceCatalog.size()) a.serviceCatalog[index].name = text;
                            }),
                     Gtk::PACK_SHRINK);
  auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  pair->set_homogeneous(true);
  // A duration of 0 shows as an empty field, and clearing the field stores 0 again; 45 shows as
  // "45".
  auto durationText = std::make_shared<widgets::TextController>(
      item.durationMinutes > 0 ? std::to_string(item.durationMinutes) : std::string());
  auto* duration = Gtk::make_managed<widgets::AppTextField>(
      texts_,
      widgets::AppTextFieldOptions{
          .label = t.inboundAgentServiceDuration(),
          .controller = durationText,
          .keyboardType = widgets::KeyboardType::number,
          .inputAction = widgets::InputAction::next,
          .inputFormatters = {widgets::digitsOnlyFormatter(), widgets::lengthLimitFormatter(6)},
          .onChanged = [change](const std::string& text) {
            // std::stoll throws on empty text, hence the test; the formatters above keep the text
            // to digits, six at most, so 999999 is the largest value. The text can be captured by
            // reference because change runs the inner function before it returns.
            change([&text](ServiceItem& s) { s.durationMinutes = text.empty() ? 0 : std::stoll(text); });
          }});
  widgets::setAutomationId(*duration, "inbound_agent.field.service_duration." + n);
  pair->pack_start(*duration, Gtk::PACK_EXPAND_WIDGET);
  widgets::AppTextField* price = field(t.inboundAgentServicePrice(), item.price, "service_price." + n,
                                       [index](InboundAgent& a, const std::string& text) {
                                         if (index < a.serviceCatalog.size())
                                           a.serviceCatalog[index].price = text;
                                       });
  pair->pack_start(*price, Gtk::PACK_EXPAND_WIDGET);
  // Side by side the two share the width, which an entry's own least width (150 px each) would hold wider
  // than a compact window: each asks for the few characters a duration or a price takes.
  for (widgets::AppTextField* short_ : {duration, price}) {
    if (Gtk::Entry* entry = short_->entry()) entry->set_width_chars(6);
  }
  fields->pack_start(*pair, Gtk::PACK_SHRINK);
  fields->pack_start(*field(t.inboundAgentServiceNotes(), item.notes, "service_notes." + n,
                            [index](InboundAgent& a, const std::string& text) {
                              if (index < a.serviceCatalog.size()) a.serviceCatalog[index].notes = text;
                            }),
                     Gtk::PACK_SHRINK);
  // A change arrives as a whole new list that replaces the service's stored hours. It can be moved
  // from, since change runs the inner function at most once.
  fields->pack_start(
      *Gtk::make_managed<BookingHoursBlock>(
          texts_, BookingHoursOptions{.hours = item.workingHours,
                                      .base = hours::bookingHoursBase(agent),
                                      .use24h = use24h(),
                                      .automationId = "inbound_agent.service." + n + ".booking",
                                      .pickTime = timePicker(),
                                      .onChanged =
                                          [change](std::vector<DayHours> next) {
                                            change([&next](ServiceItem& s) {
                                              s.workingHours = std::move(next);
                                            });
                                          }}),
      Gtk::PACK_SHRINK);
  if (!agent.employees.empty()) staffChoice(*fields, item, n, change);
  row->pack_start(*fields, Gtk::PACK_EXPAND_WIDGET);
  auto* remove = rowRemoveButton(t.inboundAgentServiceRemove(), "inbound_agent.service.remove." + n);
  remove->signal_clicked().connect([this, index] {
    InboundAgent next = *editor().agent();
    if (index < next.serviceCatalog.size()) next.serviceCatalog.erase(next.serviceCatalog.begin() + index);
    edited(std::move(next));
    // The remove button's click is still being handled, and render would destroy that very button.
    // The idle call puts this off until the handler has returned, and track_obj drops the call if
    // the section is destroyed first.
    Glib::signal_idle().connect_once(sigc::track_obj([this] { render(); }, *this));
  });
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*row, "inbound_agent.service.row." + n);
  return row;
}

// The choice is stored as employee ids, so members with the same name stay apart. A member without
// a name is labelled with the id.
void ServicesSection::staffChoice(Gtk::Box& fields, const ServiceItem& item, const std::string& n,
                                  const ServiceChange& change) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor().agent();
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentServiceAssignedTitle());
  title->set_xalign(0);
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  fields.pack_start(*title, Gtk::PACK_SHRINK);
  auto* hint = Gtk::make_managed<Gtk::Label>(t.inboundAgentServiceAssignedHint());
  hint->set_xalign(0);
  hint->set_line_wrap(true);
  hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  fields.pack_start(*hint, Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
  for (const EmployeeBinding& employee : agent.employees) {
    const std::string id = employee.employeeId;
    const bool chosen = std::find(item.assignedEmployeeIds.begin(), item.assignedEmployeeIds.end(), id) !=
                        item.assignedEmployeeIds.end();
    // The tap handler needs the chip's address but is passed to the chip's constructor, before
    // that address is known. The holder bridges this: it is filled once the chip is made, and the
    // handler's own share keeps it alive after this loop turn. It does not own the chip.
    auto holder = std::make_shared<widgets::AppChip*>(nullptr);
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{.label = employee.displayName.empty() ? id : employee.displayName,
                                   .selected = chosen,
                                   .onTap = [change, id, holder] {
                                     widgets::AppChip* self = *holder;
                                     const bool now = !self->selected();
                                     // No render follows a tap, so the chip is switched here by
                                     // hand, and the same new state then decides what happens to
                                     // the id in the service's list.
                                     self->setSelected(now);
                                     change([&](ServiceItem& s) {
                                       s.assignedEmployeeIds =
                                           hours::withStaffChoice(s.assignedEmployeeIds, id, now);
                                     });
                                   }});
    *holder = chip;
    widgets::setAutomationId(*chip, "inbound_agent.service." + n + ".staff." + id);
    chips->add(*chip);
  }
  fields.pack_start(*chips, Gtk::PACK_SHRINK);
}

}  // namespace velmora::receptionist
