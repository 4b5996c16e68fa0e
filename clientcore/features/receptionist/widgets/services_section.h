#pragma once

// ServicesSection: the receptionist editor's services: one row per service with its name, duration, price,
// notes, booking hours and the staff who perform it, a remove button per row, and an add button. The rows
// are made anew from the working copy after a row is added or removed (render), so that no field keeps the
// text of another row; the staff section renders them again when the staff change.

#include <gtkmm/box.h>

#include <cstddef>
#include <functional>
#include <string>

#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

namespace velmora::receptionist {

class ServicesSection : public Gtk::Box, private FormPart {
 public:
  explicit ServicesSection(InboundAgentForm& form);
  void render();

 private:
  // An edit of one service of the working copy (none when the row is gone).
  using ServiceChange = std::function<void(const std::function<void(ServiceItem&)>&)>;
  Gtk::Widget* row(std::size_t index);
  // Who performs the service: a chip per staff member.
  void staffChoice(Gtk::Box& fields, const ServiceItem& item, const std::string& n,
                   const ServiceChange& change);

  Gtk::Box* serviceRows_ = nullptr;
};

}  // namespace velmora::receptionist
