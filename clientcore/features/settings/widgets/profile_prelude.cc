/*
 * Builds the two widgets that stand in for a settings page's content while there is no profile: a
 * failure view that can reload, and a placeholder switch row.
 */
#include "clientcore/features/settings/widgets/profile_prelude.h"

#include <optional>
#include <vector>

#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"

namespace velmora::settings {

// The retry keeps a reference to ref, not a copy, so the caller's Ref has to outlive the returned
// view. A page that passes its own member must declare it before the box holding the view.
Gtk::Widget* profileLoadFailure(const AppLocalizations& texts, engine::Ref& ref, std::exception_ptr error) {
  return Gtk::make_managed<widgets::RecoveryErrorView>(
      std::move(error), [&ref] { ref.read(profileSettingsProvider.notifier()).reload(); }, texts,
      widgets::RecoveryErrorOptions{.errorTitle = texts.settingsProfileLoadFailed()});
}

Gtk::Widget* switchRowPlaceholder(const std::string& title, const std::string& automationId) {
  auto* group = Gtk::make_managed<widgets::PlaceholderGroup>(
      std::vector<Gtk::Widget*>{Gtk::make_managed<widgets::TextRowPlaceholder>(
          title, std::nullopt, Gtk::make_managed<widgets::PlaceholderSwitchSlot>())});
  auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*group);
  widgets::setAutomationId(*placeholder, automationId);
  return placeholder;
}

}  // namespace velmora::settings
