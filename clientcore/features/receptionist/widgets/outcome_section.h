#pragma once

// OutcomeSection: what the receptionist does after a call: the text summary and the number it goes to (one
// of the owner's verified numbers, "Automatic", or the rows to verify one or to load them again; it follows
// the registered numbers), the action item, the webhook and its secret (masked until shown; copied as every
// secret is; a new one through `onRegenerate`, whose action stays off while one is asked for).

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/features/receptionist/widgets/inbound_agent_form.h"

namespace velmora::receptionist {

// What stands for a hidden webhook secret: one bullet per character, never fewer than 8 (a short secret
// does not show its length) nor more than 32 (a long one does not run off the row).
std::string webhookSecretMask(std::string_view secret);

class OutcomeSection : public Gtk::Box, private FormPart {
 public:
  OutcomeSection(InboundAgentForm& form, std::function<void()> onRegenerate);
  void renderSecret();
  void renderOwnerNumber();
  // Whether the secret was made while a new one was asked for.
  bool secretShownRegenerating() const { return secretShownRegenerating_; }
  // The number's choice, while it is shown.
  Gtk::ComboBoxText* ownerNumberCombo() const { return ownerNumberCombo_; }

 private:
  // The number's choice: "Automatic", the number stored when it is not verified (or the numbers are not
  // loaded yet: then the choice is off), and the owner's verified numbers.
  Gtk::ComboBoxText* ownerNumberChoice(const std::string& current, bool loaded,
                                       const std::vector<ProfileRegisteredNumber>& owners, bool notVerified);

  std::function<void()> onRegenerate_;
  bool secretShownRegenerating_ = false;
  Gtk::Box* secretBox_ = nullptr;
  Gtk::Box* ownerNumberBox_ = nullptr;
  Gtk::ComboBoxText* ownerNumberCombo_ = nullptr;
};

}  // namespace velmora::receptionist
