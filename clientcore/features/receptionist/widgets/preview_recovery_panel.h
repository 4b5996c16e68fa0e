#pragma once

// ReceptionistPreviewRecoveryPanel: the test calls of one receptionist that this device has in its preview
// journal, at the bottom of the editor. An unsent one can be removed at once (it is then never sent); a sent
// one shows the check of its saved result and can be removed once the service reports a final result. A
// journal that cannot be read shows that nothing was started and offers, after saying what is lost, to clear
// the device's record, so that an unreadable record never blocks test calls for good. Without entries (also
// while the first load runs) the panel takes no room. Loads and removals are ordered by a LatestWins: only
// the latest one changes what is shown.
//
// The panel follows the signed-in flag and the application's foreground: signing out empties it for good
// (until the editor is opened anew), leaving the foreground drops the shown result so that a returning user
// sees a fresh check, and coming back reloads the journal, keeping the selected entry.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/subscription.h"
#include "engine/router/root_navigator.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

class ReceptionistPreviewRecoveryPanel : public Gtk::Box {
 public:
  ReceptionistPreviewRecoveryPanel(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                   engine::RootNavigator& navigator, std::string agentId);

  // A new agent id clears and loads; the same one with another counter loads.
  void configure(std::string agentId, int reloadCounter);
  // Results are dropped when the app leaves the foreground, so removal of a sent entry waits for a new check.
  void leftForeground();

  const std::vector<ReceptionistPreviewReference>& references() const { return references_; }
  bool loadFailed() const { return failed_; }
  bool signedOut() const { return signedOut_; }

 private:
  engine::Task<void> load(bool keepSelection);
  engine::Task<void> forget();
  // Removes a sent test call whose result is not known, after the user confirmed the warning.
  engine::Task<void> forgetUnresolved();
  // Runs one removal from the journal, then reads the journal again; a removal that fails is logged and
  // shown, and one overtaken by a newer load leaves the panel to that load.
  engine::Task<void> remove(std::function<engine::Task<void>()> removal);
  engine::Task<void> reset();
  bool removable() const;
  void render();
  void fillRemoval();
  void follow();
  void lifecycleChanged(AppLifecycleState state);
  void signedOutNow();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  std::string agentId_;
  int reloadCounter_ = 0;
  std::vector<ReceptionistPreviewReference> references_;
  std::optional<ReceptionistPreviewReference> selected_;
  std::optional<ReceptionistCallResult> result_;
  bool loading_ = true;
  bool failed_ = false;
  bool signedOut_ = false;
  engine::LatestWins loads_;
  int checkKey_ = 0;
  Gtk::Box* removal_ = nullptr;
  engine::Subscription presence_;
  engine::Subscription lifecycle_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
