#pragma once

// The receptionist editor's staff and calendar sections. StaffSection: one row per staff member with the
// name (the id follows it), calendar, buffers, whether they take bookings, booking hours and, under
// "Advanced", the id; rows are made anew after one is added or removed, and `onStaffChanged` then lets the
// services show the new staff. CalendarSection: the calendar the receptionist books on, its booking hours,
// the slot length and the buffers.

#include <gtkmm/box.h>

#include <cstddef>
#include <functional>
#include <string>

#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

namespace velmora::receptionist {

class StaffSection : public Gtk::Box, private FormPart {
 public:
  StaffSection(InboundAgentForm& form, std::function<void()> onStaffChanged);
  void render();

 private:
  // An edit of one staff member of the working copy (none when the row is gone).
  using MemberChange = std::function<void(const std::function<void(EmployeeBinding&)>&)>;
  Gtk::Widget* row(std::size_t index);
  // The member's buffers before and after a booking, whether they take bookings, and their booking hours.
  void bookingRows(Gtk::Box& fields, const EmployeeBinding& member, const std::string& n,
                   const MemberChange& change);

  std::function<void()> onStaffChanged_;
  Gtk::Box* employeeRows_ = nullptr;
};

class CalendarSection : public Gtk::Box, private FormPart {
 public:
  explicit CalendarSection(InboundAgentForm& form);
};

}  // namespace velmora::receptionist
