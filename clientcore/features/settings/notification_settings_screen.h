#pragma once

// NotificationSettingsScreen: the account's notification preferences, which the service keeps in the
// profile and applies on every device: the master switch, one switch per kind while notifications are
// allowed, and quiet hours with their times. Each change is sent at once as a one-key profile update; the
// switch shows its new position and stays disabled until the service answered, and a refusal puts it back
// with the error. The profile and its updates are ProfileSettingsNotifier's; this page shows them. The
// device-notification row opens the per-device mutes.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/settings/state/notification_settings_rules.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class NotificationSettingsScreen : public SettingsPage {
 public:
  NotificationSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                             engine::ProviderContainer& container);

 private:
  void render();
  void packTypes(const BasicProfile& profile);
  void renderSoon();
  Gtk::Widget* switchRow(const settings::NotificationSwitch& which, const BasicProfile& profile,
                         std::optional<widgets::Glyph> icon, std::string title,
                         std::optional<std::string> subtitle = std::nullopt);
  Gtk::Widget* timeRow(std::string_view key, const std::string& stored, std::string title);

  engine::Task<void> change(const settings::NotificationSwitch* which, bool position);
  engine::Task<void> pickTime(std::string key, std::string stored, std::string title);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  settings::ProfileSettingsState state_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
