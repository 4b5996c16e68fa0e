/*
 * Edits the staff list and the calendar bindings of the agent that the editor holds. StaffSection
 * makes a row per member, bound to it by index, and makes all the rows again after an addition or
 * a removal, then calls onStaffChanged so that others who show the staff can follow.
 * CalendarSection builds its fields once, from the stored bindings or the defaults. In both, a
 * handler copies the current agent, changes one part and passes the copy to edited; the references
 * used for building are for reading.
 */
#include "clientcore/features/receptionist/widgets/staff_sections.h"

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
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/features/receptionist/state/receptionist_hours.h"

namespace velmora::receptionist {

// onStaffChanged may be empty and is tested before it is called. The add button is outside
// employeeRows_, so its handler can render at once without destroying the button being clicked.
StaffSection::StaffSection(InboundAgentForm& form, std::function<void()> onStaffChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), FormPart(form), onStaffChanged_(std::move(onStaffChanged)) {
  const AppLocalizations& t = *texts_;
  Gtk::Box* content = this;
  auto* hint = Gtk::make_managed<Gtk::Label>(t.inboundAgentEmployeesHint());
  hint->set_xalign(0);
  hint->set_line_wrap(true);
  theme::applyTextRole(*hint, theme::TextRole::bodySmall);
  hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*hint, Gtk::PACK_SHRINK);
  employeeRows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  content->pack_start(*employeeRows_, Gtk::PACK_SHRINK);
  auto* add = labelledButton(t.inboundAgentEmployeesAdd(), theme::css::kTextButton, "inbound_agent.staff.add",
                             widgets::Glyph::plus);
  add->signal_clicked().connect([this] {
    InboundAgent next = *editor().agent();
    // Added at the end, so the members before it keep the indexes their rows were built with.
    next.employees.push_back(staff::newEmployee());
    edited(std::move(next));
    // Reads the list back from the editor, so edited has to come first, or the new member would
    // have no row.
    render();
    if (onStaffChanged_) onStaffChanged_();  // the services' "Performed by" choice lists the staff
  });
  content->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*add), Gtk::PACK_SHRINK);
  render();
}

void StaffSection::render() {
  if (!employeeRows_) return;
  // The old rows go first, as their handlers carry indexes that may no longer fit: after the first
  // of three members is removed, the former row 2 belongs to entry 1.
  widgets::clear(*employeeRows_);
  const std::size_t count = editor().agent()->employees.size();
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) employeeRows_->pack_start(*rowDivider(), Gtk::PACK_SHRINK);
    employeeRows_->pack_start(*row(index), Gtk::PACK_SHRINK);
  }
  // The new rows start hidden, as GTK 3 widgets do, and the section may already be on screen.
  employeeRows_->show_all();
}

// Expects an index within the staff list, as render passes. The reference member gives the fields
// their starting values and must not be captured by a handler, because an edit may replace the
// agent it points into.
Gtk::Widget* StaffSection::row(std::size_t index) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor().agent();
  const EmployeeBinding& member = agent.employees[index];
  const std::string n = std::to_string(index);
  // The single way in which this row's fields write to the member. It takes a fresh copy of the
  // agent for each edit, so edits in other rows or sections are not overwritten with values from
  // the time the row was built.
  const MemberChange change = [this, index](const std::function<void(EmployeeBinding&)>& apply) {
    InboundAgent next = *editor().agent();
    // Rows outlive their entry until the idle call renders again. With two members and the first
    // removed, an edit from row 1 finds a size of 1 and is dropped.
    if (index >= next.employees.size()) return;
    apply(next.employees[index]);
    edited(std::move(next));
  };
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // Made before the name field, whose handler captures it, although it is placed further down,
  // inside the expander.
  auto* idField = Gtk::make_managed<widgets::AppTextField>(
      texts_,
      widgets::AppTextFieldOptions{.label = t.inboundAgentEmployeeId(),
                                   .controller = std::make_shared<widgets::TextController>(member.employeeId),
                                   .helper = t.inboundAgentEmployeeIdHint(),
                                   .onChanged =
                                       [change](const std::string& text) {
                                         change([&text](EmployeeBinding& e) { e.employeeId = text; });
                                       },
                                   .autocorrect = false});
  widgets::setAutomationId(*idField, "inbound_agent.field.staff_id." + n);
  auto* name = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{
                  .label = t.inboundAgentEmployeeNameLabel(),
                  .controller = std::make_shared<widgets::TextController>(member.displayName),
                  .inputAction = widgets::InputAction::next,
                  .capitalization = widgets::Capitalization::words,
                  .onChanged = [change, idField](const std::string& text) {
                    std::string id;
                    change([&](EmployeeBinding& e) {
                      // renamed returns a whole member, whose id may differ from the one before.
                      // The id is copied out because the member being changed lives in a copy of
                      // the agent that change then gives away.
                      e = staff::renamed(e, text);
                      id = e.employeeId;
                    });
                    // The id field shows the id that follows the name.
                    if (idField->text() != id) idField->controller().setText(id);
                  }});
  widgets::setAutomationId(*name, "inbound_agent.field.staff_name." + n);
  fields->pack_start(*name, Gtk::PACK_SHRINK);
  // The typed text is stored as both the calendar's name and its id, so after an edit the two are
  // equal, whatever was stored before.
  fields->pack_start(*form_.calendarNameField(
                         member.calendarId, member.calendarName, t.inboundAgentCalendarNameLabel(),
                         t.inboundAgentEmployeeCalendarHint(), "inbound_agent.field.staff_calendar." + n,
                         [change](const std::string& text) {
                           change([&text](EmployeeBinding& e) {
                             e.calendarName = text;
                             e.calendarId = text;
                           });
                         }),
                     Gtk::PACK_SHRINK);
  bookingRows(*fields, member, n, change);
  auto* advanced = Gtk::make_managed<Gtk::Expander>(t.commonAdvanced());
  // The id follows the name through the handler above, so the field for setting it by hand sits
  // folded away here.
  advanced->add(*idField);
  widgets::setAutomationId(*advanced, "inbound_agent.staff." + n + ".advanced");
  fields->pack_start(*advanced, Gtk::PACK_SHRINK);
  row->pack_start(*fields, Gtk::PACK_EXPAND_WIDGET);
  auto* remove = rowRemoveButton(t.inboundAgentEmployeeRemove(), "inbound_agent.staff.remove." + n);
  remove->signal_clicked().connect([this, index] {
    InboundAgent next = *editor().agent();
    // Erasing at or past the end is undefined behaviour, so an index that no longer fits removes
    // nothing.
    if (index < next.employees.size()) next.employees.erase(next.employees.begin() + index);
    edited(std::move(next));
    // render would destroy the remove button while its click is still being handled, so it waits
    // for the main loop to be idle. onStaffChanged_ waits with it and so runs after the rows are
    // up to date. track_obj cancels the call if this section is destroyed in the meantime.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
          render();
          if (onStaffChanged_) onStaffChanged_();
        },
        *this));
  });
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*row, "inbound_agent.staff.row." + n);
  return row;
}

// Adds the buffers, the active switch and the booking hours below the fields that row has already
// packed. The member is read for starting values alone; the handlers hold their own copy of
// change, so they do not depend on the two references after this method returns.
void StaffSection::bookingRows(Gtk::Box& fields, const EmployeeBinding& member, const std::string& n,
                               const MemberChange& change) {
  const AppLocalizations& t = *texts_;
  auto* buffers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buffers->set_homogeneous(true);
  buffers->pack_start(
      *form_.minutesField(t.inboundAgentCalendarBufferBefore(), member.bufferBeforeMinutes, false,
                          "inbound_agent.field.staff_before." + n,
                          [change](std::int64_t minutes) {
                            // The number is captured by value and written alone, so the other
                            // buffer keeps what the editor holds for it.
                            change([minutes](EmployeeBinding& e) { e.bufferBeforeMinutes = minutes; });
                          }),
      Gtk::PACK_EXPAND_WIDGET);
  buffers->pack_start(
      *form_.minutesField(t.inboundAgentCalendarBufferAfter(), member.bufferAfterMinutes, false,
                          "inbound_agent.field.staff_after." + n,
                          [change](std::int64_t minutes) {
                            change([minutes](EmployeeBinding& e) { e.bufferAfterMinutes = minutes; });
                          }),
      Gtk::PACK_EXPAND_WIDGET);
  fields.pack_start(*buffers, Gtk::PACK_SHRINK);
  auto* active = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* activeTitle = Gtk::make_managed<Gtk::Label>(t.inboundAgentEmployeeActive());
  activeTitle->set_xalign(0);
  active->pack_start(*activeTitle, Gtk::PACK_EXPAND_WIDGET);
  auto* activeSwitch = Gtk::make_managed<Gtk::Switch>();
  // Set before the signal is connected; the other way round, building a row for an active member
  // would count as an edit.
  activeSwitch->set_active(member.active);
  activeSwitch->set_valign(Gtk::ALIGN_CENTER);
  // The visible title is a separate label that is not tied to the switch, so the switch gets the
  // same text as its own name.
  widgets::setAccessibleName(*activeSwitch, t.inboundAgentEmployeeActive());
  widgets::setAutomationId(*activeSwitch, "inbound_agent.staff." + n + ".active");
  // Watches the property, so a change by mouse, by keyboard or from code is noticed alike. The
  // handler belongs to the switch, so the captured pointer is valid whenever it runs.
  activeSwitch->property_active().signal_changed().connect([change, activeSwitch] {
    const bool on = activeSwitch->get_active();
    change([on](EmployeeBinding& e) { e.active = on; });
  });
  active->pack_end(*activeSwitch, Gtk::PACK_SHRINK);
  fields.pack_start(*active, Gtk::PACK_SHRINK);
  // The block gets the member's own hours and, as base, what bookingHoursBase works out from the
  // agent at the time of building. A change replaces the member's whole list.
  fields.pack_start(*Gtk::make_managed<BookingHoursBlock>(
                        texts_, BookingHoursOptions{.hours = member.workingHours,
                                                    .base = hours::bookingHoursBase(*editor().agent()),
                                                    .use24h = use24h(),
                                                    .automationId = "inbound_agent.staff." + n + ".booking",
                                                    .pickTime = timePicker(),
                                                    .onChanged =
                                                        [change](std::vector<DayHours> next) {
                                                          change([&next](EmployeeBinding& e) {
                                                            e.workingHours = std::move(next);
                                                          });
                                                        }}),
                    Gtk::PACK_SHRINK);
}

// There is no render here: the values, the label of the slot field and the base hours are those of
// the agent at the time of construction.
CalendarSection::CalendarSection(InboundAgentForm& form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), FormPart(form) {
  const AppLocalizations& t = *texts_;
  const InboundAgent& agent = *editor().agent();
  // A copy of the stored bindings, or the defaults when the agent has none. Showing the defaults
  // does not store them; that happens with the first edit.
  const CalendarBindings shown = agent.calendarBindings.value_or(staff::defaultCalendar());
  // Every edit starts from the bindings as they are now (the default until the first one is stored).
  const auto change = [this](const std::function<void(CalendarBindings&)>& apply) {
    InboundAgent next = *editor().agent();
    // For an agent without bindings, entering 10 as the buffer before stores the full defaults
    // with that one number changed. The next edit finds these bindings and builds on them, so the
    // 10 is kept.
    CalendarBindings bindings = next.calendarBindings.value_or(staff::defaultCalendar());
    apply(bindings);
    next.calendarBindings = bindings;
    edited(std::move(next));
  };
  Gtk::Box* content = this;
  auto* description = Gtk::make_managed<Gtk::Label>(t.inboundAgentCalendarInternalDescription());
  description->set_xalign(0);
  description->set_line_wrap(true);
  theme::applyTextRole(*description, theme::TextRole::bodySmall);
  description->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  content->pack_start(*description, Gtk::PACK_SHRINK);
  auto* sync = labelledButton(t.inboundAgentCalendarSyncLink(), theme::css::kTextButton,
                              "inbound_agent.calendar.sync", widgets::Glyph::link);
  sync->signal_clicked().connect([this] { form_.push("/settings/integrations"); });
  content->pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*sync), Gtk::PACK_SHRINK);
  content->pack_start(
      *form_.calendarNameField(shown.calendarId, shown.calendarName, t.inboundAgentCalendarId(),
                               t.inboundAgentCalendarInternalHint(), "inbound_agent.field.calendar_name",
                               [change](const std::string& text) {
                                 change([&text](CalendarBindings& b) {
                                   // The typed text is passed for both text arguments, and the
                                   // result replaces the bindings as a whole, which is why b
                                   // itself is passed in too.
                                   b = staff::withCalendarName(b, text, text);
                                 });
                               }),
      Gtk::PACK_SHRINK);
  // The base here is the agent's business hours themselves, where the staff rows use the result of
  // bookingHoursBase.
  content->pack_start(*Gtk::make_managed<BookingHoursBlock>(
                          texts_, BookingHoursOptions{.hours = shown.workingHours,
                                                      .base = agent.businessHours,
                                                      .use24h = use24h(),
                                                      .automationId = "inbound_agent.calendar.booking",
                                                      .pickTime = timePicker(),
                                                      .onChanged =
                                                          [change](std::vector<DayHours> next) {
                                                            change([&next](CalendarBindings& b) {
                                                              b.workingHours = std::move(next);
                                                            });
                                                          }}),
                      Gtk::PACK_SHRINK);
  // The field writes slotDurationMinutes in either case; just its label depends on whether the
  // agent has services, which can carry durations of their own.
  const std::string slotLabel = agent.serviceCatalog.empty() ? t.inboundAgentCalendarSlotMinutes()
                                                             : t.inboundAgentCalendarDefaultDuration();
  // Each of the three handlers writes its own number into the bindings as they then are, so the
  // fields can be edited in any order without undoing one another.
  auto* numbers = Gtk::make_managed<CalendarNumbersRow>(
      *form_.minutesField(
          slotLabel, shown.slotDurationMinutes, true, "inbound_agent.field.calendar_slot",
          [change](std::int64_t minutes) {
            change([minutes](CalendarBindings& b) { b.slotDurationMinutes = minutes; });
          },
          30),
      *form_.minutesField(t.inboundAgentCalendarBufferBefore(), shown.bufferBeforeMinutes, true,
                          "inbound_agent.field.calendar_before",
                          [change](std::int64_t minutes) {
                            change([minutes](CalendarBindings& b) { b.bufferBeforeMinutes = minutes; });
                          }),
      *form_.minutesField(t.inboundAgentCalendarBufferAfter(), shown.bufferAfterMinutes, true,
                          "inbound_agent.field.calendar_after", [change](std::int64_t minutes) {
                            change([minutes](CalendarBindings& b) { b.bufferAfterMinutes = minutes; });
                          }));
  widgets::setAutomationId(*numbers, "inbound_agent.calendar.numbers");
  content->pack_start(*numbers, Gtk::PACK_SHRINK);
}

}  // namespace velmora::receptionist
