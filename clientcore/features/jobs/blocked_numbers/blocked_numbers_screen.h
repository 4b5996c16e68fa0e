#pragma once

// BlockedNumbersScreen ("/settings/blocked-numbers"): the numbers AI calls never go to, each with why it is
// there, when it was added and its note, and an "Unblock" button (asked first); "Block a number" opens a
// dialog that takes a number (read as a number of the profile's country, else the locale's) and a note.
// While an add or an unblock runs (BlockedNumbersNotifier's work), every button that sends is disabled. F5
// and the refresh button reload.

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/widgets/app_page.h"
#include "clientcore/features/jobs/blocked_numbers/records/dnc_entry.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::jobs {

// The label of a blocked number's reason.
std::string blockedNumberReasonLabel(const AppLocalizations& t, const std::string& reason);
// At least 7 decimal digits among the characters.
bool hasEnoughDigits(const std::string& raw);

class BlockedNumbersScreen : public widgets::AppPage {
 public:
  BlockedNumbersScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                       engine::ProviderContainer& container);

 private:
  void render();
  Gtk::Widget* entryRow(const DNCEntry& entry);
  void unblock(DNCEntry entry);
  void addNumber();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  // What the page drew of BlockedNumbersNotifier's state: a change or an unblock on its way.
  bool busy_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::jobs
