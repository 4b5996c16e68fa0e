#pragma once

// PrimaryTabFrame: the frame of the primary-tab shell until the navigation chrome replaces it: the current
// tab's pages above a row of the four tabs (Build, Activity, Phone, You). A click on a tab shows that tab as
// it was left, and on the current tab resets it to its first page; the row follows every change of the
// branch on screen. It also keeps the first-result hand-off that the current location carries, for the
// activity feed of a new user.

#include <gtkmm/box.h>

#include <optional>

#include "clientcore/core/models/first_result_handoff.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"
#include "engine/router/shell_branches.h"

namespace velmora {

namespace widgets {
class AppCapsuleTabs;
}

class PrimaryTabFrame : public Gtk::Box {
 public:
  PrimaryTabFrame(engine::Router& router, Gtk::Widget& child, engine::ShellBranches branches,
                  const AppLocalizations& texts);

  widgets::AppCapsuleTabs& tabs() { return *tabs_; }
  const std::optional<FirstResultHandoff>& firstResult() const { return firstResult_; }

 private:
  engine::ShellBranches branches_;
  widgets::AppCapsuleTabs* tabs_ = nullptr;
  std::optional<FirstResultHandoff> firstResult_;
  engine::Subscription followingBranch_;
  engine::Subscription followingLocation_;
};

}  // namespace velmora
