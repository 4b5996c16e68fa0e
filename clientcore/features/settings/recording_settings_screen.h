#pragma once

// RecordingSettingsScreen: the account's two switches for recording calls automatically, incoming and
// outgoing. Turning one on first checks afresh that Meeting recorder is set up (else it offers to set it
// up, and the switch stays off) and that the user accepted responsibility for recording; turning one off
// asks nothing. A change is sent as a one-key profile update; the switch stays disabled until the service
// answered, and its value is then copied into the preferences where the call engine reads it when a call is
// placed or answered. A refusal leaves the switch and the preference as they were, with the error shown.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/core/models/basic_profile.h"
#include "clientcore/core/views/settings_page.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class RecordingSettingsScreen : public SettingsPage {
 public:
  static constexpr std::string_view kLogName = "RecordingSettings";

  RecordingSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                          engine::ProviderContainer& container);

  bool saving() const { return saving_; }

 private:
  void render();
  void renderSoon();
  Gtk::Widget* switchRow(std::string key, bool value, std::string title);

  engine::Task<void> toggle(std::string key, bool value);
  engine::Task<void> update(std::string key, bool value);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  engine::AsyncValue<BasicProfile> profile_;
  bool saving_ = false;
  bool asking_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
