#pragma once

// SettingsScreen: the one entry to every preference and account page. Features with a one-line status each
// (from the profile; the assistant's tools from its saved tool choice), the appearance and the desktop's
// "Open at login" changed in place, the account and language rows, privacy and data (account deletion among
// them) and support. Every other row pushes its page, so back returns here. The profile and its updates are
// ProfileSettingsNotifier's, "Open at login", signing out and deleting the account SettingsHubNotifier's:
// work that ends after the page closed still ends there, and changes nothing on the page.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_locale_state.h"
#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "clientcore/features/settings/state/settings_hub_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class SettingsScreen : public SettingsPage {
 public:
  static constexpr std::string_view kLaunchAtLoginKey = settings::SettingsHubNotifier::kLaunchAtLoginKey;

  SettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);

  bool launchAtLogin() const { return hub_.launchAtLogin; }

 private:
  void renderFeatures();
  Gtk::Widget* assistantTools(const AppLocalizations& t, std::function<void()> onTap);
  void renderAppearance();
  void renderLaunchAtLogin();
  void renderAccount();
  void renderLanguageRows();
  void renderPrivacy();
  void updateSignOutVisibility();
  void renderSoon();
  void renderChangingRows();

  engine::Task<void> toggleLaunchAtLogin(bool on);
  engine::Task<void> useUiLanguageForAccount();
  engine::Task<void> signOut();
  engine::Task<void> deleteAccount();
  engine::Task<void> deleteWithCreditLoss(std::int64_t balance);
  // Shows what a deletion that did not sign out ended in (a refusal, a failure).
  engine::Task<void> answerDeletion(settings::AccountDeletionOutcome outcome);
  engine::Task<void> emailSupport();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  settings::ProfileSettingsState profile_;
  settings::SettingsHubState hub_;
  engine::AsyncValue<std::vector<MCPServerSelection>> toolChoice_;
  i18n::AppLocaleState locale_;
  engine::CoalescedIdle queuedRender_{[this] { renderChangingRows(); }};

  Gtk::Box featuresSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box appearanceSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box desktopSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box accountSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box languageSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box privacySlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* signOutRow_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
