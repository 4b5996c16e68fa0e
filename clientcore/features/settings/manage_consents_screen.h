#pragma once

// ManageConsentsScreen: the agreements and consents the account holds, when each was accepted or withdrawn
// and in which version, with their documents; the voice biometric consent can be withdrawn here. That
// deletes the voice sample and records the withdrawal on the account in one profile update (recognition
// off and the consent marked withdrawn), as VoiceSampleNotifier's work. Everything shown comes from the
// profile as ProfileSettingsNotifier holds it.

#include <gtkmm/box.h>

#include <memory>

#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class ManageConsentsScreen : public SettingsPage {
 public:
  ManageConsentsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container);

 private:
  void render();
  void renderSoon();
  engine::Task<void> withdrawBiometric();
  engine::Task<void> openDocument(std::string url);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
  settings::ProfileSettingsState profile_;
  bool withdrawing_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
