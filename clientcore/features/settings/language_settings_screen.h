#pragma once

// LanguageSettingsScreen: the app language, or the system's. A choice switches the whole app at once (the
// locale state stores it) and is then copied to the account, so that the service speaks the same language
// in the user's calls and messages; a failed copy is only logged and the device keeps its choice. While a
// choice is applied no row reacts (languageChoiceProvider does the work and outlives the page).

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "clientcore/core/i18n/app_locale_state.h"
#include "clientcore/core/views/settings_page.h"
#include "engine/async/coalesced_idle.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class LanguageSettingsScreen : public SettingsPage {
 public:
  LanguageSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container);

  bool busy() const { return busy_; }

 private:
  void render();
  void renderSoon();
  void select(std::optional<i18n::Locale> locale);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  i18n::AppLocaleState state_;
  bool busy_ = false;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
};

}  // namespace velmora::settings
