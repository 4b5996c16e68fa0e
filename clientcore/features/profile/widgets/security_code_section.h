#pragma once

// SecurityCodeSection: the profile's security section, from securityCodeStatusProvider: the daily code the
// user says when calling from their own phone (six digit boxes, hidden until "Show code", computed by
// DailyCodeSyncNotifier and recomputed on a new UTC day or status), or, while a custom password is set and
// not expired, the custom-password card with its expiry and the change and delete actions. A status that
// cannot be read shows its retry above a daily code computed all the same, without the set-password action;
// an expired password shows its warning above the code. The profile frame hosts the section (the wide
// overview and the compact dial-in tab) and hands it the set-password sheet, which answers true once a
// password was saved; without one the section offers no set or change action.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/account/security_code_status.h"
#include "clientcore/features/profile/state/daily_code_card.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::profile {

class SecurityCodeSection : public Gtk::Box {
 public:
  using SetPasswordSheet = std::function<engine::Task<bool>()>;

  SecurityCodeSection(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                      engine::Router& router, SetPasswordSheet openSetPasswordSheet = {});
  ~SecurityCodeSection() override;

  bool codeHidden() const { return hidden_; }

 private:
  void render();
  void renderSoon();
  Gtk::Widget* card(Gtk::Widget& content);
  Gtk::Widget* dailyCodeCard(const std::optional<SecurityCodeStatus>& status, bool canSetPassword);
  Gtk::Widget* skeletonCard(bool canSetPassword, bool expiredWarning);
  Gtk::Widget* customPasswordCard(const SecurityCodeStatus& status);
  Gtk::Widget* titleRow(const std::string& title);
  void scheduleMidnight();

  engine::Task<void> setPassword();
  engine::Task<void> deletePassword();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Router& router_;
  engine::Ref ref_;
  SetPasswordSheet openSetPasswordSheet_;
  engine::AsyncValue<SecurityCodeStatus> status_;
  profile::DailyCodeCard code_;
  int shownGeneration_ = -1;
  bool hidden_ = true;
  std::vector<engine::Subscription> palettes_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  sigc::connection midnight_;
  engine::AliveToken alive_;
};

}  // namespace velmora::profile
