#pragma once

// ReceptionistResultCheckController: the state of one receptionist result check, apart from its widgets. Only
// when the user asks does it read the saved result of one receptionist test call; it starts no call and
// repeats no paid processing. It verifies that the answer is about the same preview request and the same
// receptionist, merges every answer into the result held so that it never goes backwards, and hands each
// accepted result to its host. The application leaving the resumed state hides the result until the user
// checks again; signing out hides the check until its configuration changes.
//
// A view-owned controller that only reads while shown: the request in flight and the subscriptions go
// with the view, and nothing it does has to land afterwards.
//
//   ReceptionistResultCheckController check(config, loader, presence, lifecycle, [this] { render(); });
//   check.check();
//   ReceptionistResultSection section = check.section(texts);

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/features/receptionist/state/billing_reservation_check_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

// Reads the saved result; the view passes the service's (receptionistResultLoader).
using ReceptionistResultLoader = std::function<engine::Task<ReceptionistCallResult>(
    ReceptionistResultTarget target, engine::CancelToken cancel)>;
// The service's reading of a saved result, through the container's API client.
ReceptionistResultLoader receptionistResultLoader(engine::Ref& ref);

struct ReceptionistResultCheckConfig {
  // The preview request whose result is read.
  ReceptionistResultTarget target;
  // The receptionist the preview call was made with.
  std::string agentId;
  // Told every accepted result; a failure here counts as a failed check.
  std::function<void(const ReceptionistCallResult&)> onResult;
};

// What the result section holds, top to bottom.
struct ReceptionistResultSection {
  enum class Kind { none, failed, pending, saved };
  Kind kind = Kind::none;
  // The one text of a failed or pending check; the notices of a saved result, in their order.
  std::vector<std::string> notices;
  // The saved outcome of a saved result.
  std::optional<ReceptionistSavedOutcome> outcome;
  // A saved result without an outcome that no person answered.
  bool noSummary = false;
  // The hold to check, when the call held credits.
  std::optional<BillingReservationCheckConfig> billing;
};

class ReceptionistResultCheckController {
 public:
  static constexpr const char* kIdentityChanged = "Original receptionist identity changed";

  ReceptionistResultCheckController(ReceptionistResultCheckConfig config, ReceptionistResultLoader loader,
                                    std::shared_ptr<SessionPresence> presence,
                                    std::shared_ptr<AppLifecycle> lifecycle, std::function<void()> onChange);
  ~ReceptionistResultCheckController();
  ReceptionistResultCheckController(const ReceptionistResultCheckController&) = delete;
  ReceptionistResultCheckController& operator=(const ReceptionistResultCheckController&) = delete;

  // Another request or receptionist starts afresh (the held result is dropped too); the same pair only takes
  // the new callback.
  void configure(ReceptionistResultCheckConfig config);
  // Reads the result once; nothing while a check is in flight or after sign-out.
  void check();

  bool signedOut() const { return signedOut_; }
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  bool shown() const { return shown_; }
  const std::optional<ReceptionistCallResult>& result() const { return result_; }
  const ReceptionistResultCheckConfig& config() const { return config_; }

  // The height the result section was last laid out with, as the view reports it, and the height kept free
  // while a check runs (0: none).
  void reportHeight(double height) { lastHeight_ = height; }
  double heldHeight() const { return heldHeight_; }

  ReceptionistResultSection section(const AppLocalizations& texts) const;

 private:
  bool flagSaysSignedOut() const;
  void invalidate();
  void sessionChanged();
  void lifecycleChanged(AppLifecycleState state);
  void notify();
  engine::Task<void> run(engine::LatestWins::Ticket ticket, ReceptionistResultTarget target,
                         std::string agentId);

  ReceptionistResultCheckConfig config_;
  ReceptionistResultLoader loader_;
  std::shared_ptr<SessionPresence> presence_;
  std::shared_ptr<AppLifecycle> lifecycle_;
  std::function<void()> onChange_;
  std::optional<ReceptionistCallResult> result_;
  bool loading_ = false;
  bool failed_ = false;
  bool shown_ = false;
  bool signedOut_ = false;
  // The check in flight; an invalidation drops its answer and cancels its request.
  engine::LatestWins checks_;
  double lastHeight_ = 0;
  double heldHeight_ = 0;
  engine::Subscription session_;
  engine::Subscription lifecycleChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
