#pragma once

// InCallPinnedActions: the actions pinned under a phone call's column: the button that sends the tones the
// call waits for, answer and decline while a call rings in, and hang up otherwise. The screen says which
// show and hands the actions.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <string>

#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone::calls {

struct InCallPinnedActionsHandlers {
  std::function<void()> sendTones;
  std::function<void()> accept;
  std::function<void()> decline;
  std::function<void()> hangUp;
};

class InCallPinnedActions : public Gtk::Box {
 public:
  InCallPinnedActions(const AppLocalizations& texts, InCallPinnedActionsHandlers handlers);

  // Answer and decline while ringing in, else hang up; the tones' button with `tonesLabel` while the call
  // waits for them.
  void show(bool ringingIn, bool waitingForTones, const std::string& tonesLabel);

  InCallControlButton* accept() { return accept_; }
  InCallControlButton* decline() { return decline_; }
  InCallControlButton* end() { return end_; }
  Gtk::Button& sendTones() { return sendTones_; }

 private:
  void buildIncoming(const AppLocalizations& texts);

  InCallPinnedActionsHandlers handlers_;
  Gtk::Button sendTones_;
  Gtk::Box incoming_;
  InCallControlButton* accept_ = nullptr;
  InCallControlButton* decline_ = nullptr;
  InCallControlButton* end_ = nullptr;
};

}  // namespace velmora::phone::calls
