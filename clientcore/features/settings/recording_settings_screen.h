#pragma once

// RecordingSettingsScreen: the account's two switches for recording calls automatically, incoming and
// outgoing. Turning one on first checks afresh that Meeting recorder is set up (else it offers to set it
// up, and the switch stays off) and that the user accepted responsibility for recording; turning one off
// asks nothing. A change is sent as a one-key profile update through ProfileSettingsNotifier; the switches
// stay disabled until the service answered, and the value is then copied into the preferences where the call
// engine reads it when a call is placed or answered. A refusal leaves the switch and the preference as they
// were, with the error shown.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/core/models/account/profile_update.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class RecordingSettingsScreen : public SettingsPage {
 public:
  RecordingSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                          engine::ProviderContainer& container);

  // A change of a switch is on its way.
  bool saving() const;

 private:
  using Switch = std::optional<bool> ProfileUpdate::*;

  void render();
  void renderSoon();
  Gtk::Widget* switchRow(Switch which, bool value, std::string title);

  engine::Task<void> toggle(Switch which, bool value);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  settings::ProfileSettingsState state_;
  // The checks and questions before a switch goes on are under way.
  bool asking_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
