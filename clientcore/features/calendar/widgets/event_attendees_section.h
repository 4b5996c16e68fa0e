#pragma once

// The event sheet's attendees: the list of people (name and e-mail, or the e-mail), each removable, and a
// field that adds one more by e-mail. An address that does not look like one, and one already in the list,
// is refused under the field.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <vector>

#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/calendar/records/calendar_records.h"

namespace velmora::calendar {

class EventAttendeesSection : public Gtk::Box {
 public:
  // `changed` runs after each addition and removal.
  EventAttendeesSection(std::shared_ptr<const AppLocalizations> texts, std::vector<EventPerson> attendees,
                        std::function<void()> changed);

  const std::vector<EventPerson>& attendees() const { return attendees_; }
  // A copy from the service: shown as it is, without `changed`.
  void setAttendees(std::vector<EventPerson> attendees);

 private:
  void showList();
  void add();

  std::shared_ptr<const AppLocalizations> texts_;
  std::vector<EventPerson> attendees_;
  std::function<void()> changed_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 4};
  widgets::AppTextField* field_ = nullptr;
};

// Whether `text` reads as an e-mail address: one "@" after something, a "." after it, no space, no final ".".
bool plausibleAttendeeEmail(const std::string& text);

}  // namespace velmora::calendar
