#pragma once

// NewAPIKeyScreen: creates an API key (name, lifetime, permissions) or, for a key the developer screen
// hands over, edits its permissions against the ones the service holds (DeveloperAccessWritesNotifier's
// saveKeyScopes). With the SMS preset ("?sms=1") the name starts as "SMS" and the key gets exactly the two
// SMS permissions. A created key's secret is shown once, in the reveal dialog, copied only through the shared
// SecretClipboard (cleared after 60 s), and never stored or logged; a create that fails shows its error and
// reveals nothing.

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/account/developer_access.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"

namespace velmora::integrations {

class NewAPIKeyScreen : public widgets::AppPage {
 public:
  NewAPIKeyScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container);

 private:
  void render();
  // The parts render() draws: the name and expiry of a new key, the scopes by group, and the scopes outside
  // the groups that the key being edited holds.
  void renderNameAndExpiry(Gtk::Box& box);
  void renderScopeGroups(Gtk::Box& box);
  void renderOtherScopes(Gtk::Box& box);
  // A scope's check row: its title, its wire name below when they differ.
  Gtk::Widget* scopeRow(const std::string& title, const std::string& wire);
  void toggle(const std::string& wire, bool on);
  void updateBar();
  bool canSubmit() const;
  engine::Task<void> submit();
  // submit()'s request (the new key, or the scopes of the key being edited), the new key's reveal and the way
  // back; submit() reports its failure.
  engine::Task<void> save(std::shared_ptr<const AppLocalizations> texts);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  std::optional<APIKey> key_;
  bool smsPreset_ = false;
  std::vector<std::string> selected_;
  APIKeyExpiry expiry_{};
  bool submitting_ = false;
  bool scopeError_ = false;
  std::shared_ptr<widgets::TextController> name_ = std::make_shared<widgets::TextController>();
  widgets::AppTextField* nameField_ = nullptr;
  Gtk::Label* error_ = nullptr;
  widgets::BusyButton* submit_ = nullptr;
  engine::AliveToken alive_;
};

// The reveal dialog of a new key; ends when the user closes it with "I’ve saved it".
engine::Task<void> showAPIKeyRevealDialog(const widgets::ModalContext& context,
                                          engine::ProviderContainer& container, std::string name,
                                          std::string key);

}  // namespace velmora::integrations
