#pragma once

// The cards at the top of the receptionist editor. answeringCard: whether it answers calls (the switch is
// off without a number, and while a write runs), the button to give it a number when it has none, and
// whether calls are recorded (an edit of the working copy). receptionistPreviewCard: the first run's card
// with its call button, which the screen makes and enables.

#include <gtkmm/button.h>

#include <functional>

#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

namespace velmora::receptionist {

struct AnsweringCardOptions {
  // Whether the button that gives it a number may be pressed.
  bool assignable = true;
  std::function<void(bool on)> onSwitch;
  std::function<void()> onAssign;
};

Gtk::Widget* answeringCard(InboundAgentForm& form, AnsweringCardOptions options);
Gtk::Widget* receptionistPreviewCard(const AppLocalizations& texts, Gtk::Button& callButton);

}  // namespace velmora::receptionist
