/*
 * Keeps an event's attendees in attendees_ and draws one row for each, above a field and a button
 * that add another. The rows are built from the vector by showList(), so a change to it has to be
 * followed by that call. When the user adds or removes someone, changed_ runs after the vector has
 * changed, so the callback reads the new list.
 */
#include "clientcore/features/calendar/widgets/event_attendees_section.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <sigc++/adaptors/track_obj.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/calendar/widgets/event_sheet_parts.h"

namespace velmora::calendar {

bool plausibleAttendeeEmail(const std::string& text) {
  const std::size_t at = text.find('@');
  return at != std::string::npos && at > 0 && text.find('.', at) != std::string::npos && text.back() != '.' &&
         text.find(' ') == std::string::npos && text.find('@', at + 1) == std::string::npos;
}

EventAttendeesSection::EventAttendeesSection(std::shared_ptr<const AppLocalizations> texts,
                                             std::vector<EventPerson> attendees,
                                             std::function<void()> changed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      attendees_(std::move(attendees)),
      changed_(std::move(changed)) {
  const AppLocalizations& t = *texts_;
  pack_start(*eventFieldLabel(t.dashboardCalendareventdetailsheetAttendeesLabel()), Gtk::PACK_SHRINK);
  pack_start(list_, Gtk::PACK_SHRINK);
  // Submitting the field and pressing the button below both end in add(), so the same checks hold
  // for the two.
  field_ = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.dashboardCalendareventdetailsheetAddAttendeeEmail(),
                                           .keyboardType = widgets::KeyboardType::emailAddress,
                                           .onSubmitted = [this](const std::string&) { add(); }});
  widgets::setAutomationId(field_->editable(), "calendar.eventSheet.attendee");
  auto* addRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  addRow->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  auto* adding = Gtk::make_managed<Gtk::Button>(t.calendarEventAddAttendee());
  adding->get_style_context()->add_class(std::string(theme::css::kTextButton));
  // Its words go onto two lines before the row holds a compact window wide.
  if (auto* label = dynamic_cast<Gtk::Label*>(adding->get_child())) {
    label->set_line_wrap(true);
    label->set_justify(Gtk::JUSTIFY_CENTER);
  }
  adding->signal_clicked().connect([this] { add(); });
  addRow->pack_start(*adding, Gtk::PACK_SHRINK);
  pack_start(*addRow, Gtk::PACK_SHRINK);
  showList();
}

void EventAttendeesSection::setAttendees(std::vector<EventPerson> attendees) {
  attendees_ = std::move(attendees);
  showList();
}

void EventAttendeesSection::showList() {
  widgets::clear(list_);
  for (std::size_t i = 0; i < attendees_.size(); ++i) {
    const EventPerson& person = attendees_[i];
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* name = Gtk::make_managed<Gtk::Label>(person.name && !person.name->empty()
                                                   ? *person.name + " · " + person.email.value_or("")
                                                   : person.email.value_or(""));
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->add(*widgets::makeGlyph(widgets::Glyph::close, 16));
    remove->get_style_context()->add_class(std::string(theme::css::kIconButton));
    widgets::setAccessibleName(*remove, texts_->commonDelete() + " " + person.email.value_or(""));
    widgets::setAutomationId(*remove, "calendar.eventSheet.removeAttendee." + std::to_string(i));
    // The clicked button is itself in the list. Rebuilding at once would destroy it while its
    // signal is still running, so the rebuild waits for the idle loop; track_obj drops that call
    // if the section is destroyed first.
    remove->signal_clicked().connect([this, i] {
      // Old buttons keep their indexes until the rebuild. With one attendee, a second click on row
      // 0 finds size 0 and erases nothing.
      if (i < attendees_.size()) attendees_.erase(attendees_.begin() + static_cast<long>(i));
      changed_();
      Glib::signal_idle().connect_once(sigc::track_obj([this] { showList(); }, *this));
    });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
    list_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  // New widgets start hidden, so rows made once the sheet is on screen need this to appear.
  list_.show_all();
}

void EventAttendeesSection::add() {
  const std::string email = widgets::trimmedText(field_->text());
  if (email.empty()) return;
  if (!plausibleAttendeeEmail(email)) {
    field_->setError(texts_->dashboardCalendareventdetailsheetPleaseEnterAValidEmailAddres());
    return;
  }
  // The comparison is exact, and an attendee without an e-mail matches nothing.
  for (const EventPerson& one : attendees_) {
    if (one.email == email) {
      field_->setError(texts_->dashboardCalendareventdetailsheetThisAttendeeHasAlreadyBeenAd());
      return;
    }
  }
  field_->setError(std::nullopt);
  attendees_.push_back({std::nullopt, email});
  field_->controller().setText("");
  changed_();
  // Here the rows can be rebuilt at once: neither the field nor the add button is in list_.
  showList();
}

}  // namespace velmora::calendar
