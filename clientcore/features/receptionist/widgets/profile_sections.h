#pragma once

// The receptionist editor's business and instructions sections, and the rows of its business hours: the
// business's name, type, address, time zone and call language; the greeting, persona, tone, objective, AI
// model and voice. Each is the content of its section (InboundAgentForm::section frames it).

#include <gtkmm/box.h>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

namespace velmora::receptionist {

class BusinessSection : public Gtk::Box, private FormPart {
 public:
  explicit BusinessSection(InboundAgentForm& form);

 private:
  Gtk::Widget* languagePicker(const i18n::Locale& ui);
};

class PersonaSection : public Gtk::Box, private FormPart {
 public:
  explicit PersonaSection(InboundAgentForm& form);
};

// The opening hours of each day.
Gtk::Widget* businessHoursRows(InboundAgentForm& form);

}  // namespace velmora::receptionist
