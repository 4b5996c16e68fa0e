#pragma once

// BillingReservationCheckController: the state of one billing reservation check, apart from its widgets. Only
// when the user asks does it read what became of the credits held for one paid call; it verifies that the
// answer is about the same hold (reservation, session and the credits first authorised) and merges every
// answer into the one held, so that what is shown never goes backwards. It starts no paid work and releases
// nothing. Signing out hides the check until its configuration changes.
//
// A view-owned controller that only reads while shown: the request in flight and the subscription go
// with the view, and nothing it does has to land afterwards.
//
//   BillingReservationCheckController check(config, loader, presence, [this] { render(); });
//   check.check();                                    // the button; a second tap meanwhile does nothing
//   if (check.shownStatus()) showCharge(*check.shownStatus());

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/models/billing/billing_reservation_status.h"
#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/latest_wins.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

// Reads the status of a hold; the view passes the service's (billingReservationLoader).
using BillingReservationLoader = std::function<engine::Task<BillingReservationStatus>(
    BillingReservationTarget target, engine::CancelToken cancel)>;
// The service's reading of a hold, through the container's API client.
BillingReservationLoader billingReservationLoader(engine::Ref& ref);

struct BillingReservationCheckConfig {
  // A lower-case UUID version 7; any other text hides the check.
  std::string reservationId;
  // The call (session) the hold was made for.
  std::string sessionId;
  // The credits authorised when the hold was made.
  std::int64_t reservedCredits = 0;
  bool operator==(const BillingReservationCheckConfig&) const = default;
};

class BillingReservationCheckController {
 public:
  BillingReservationCheckController(BillingReservationCheckConfig config, BillingReservationLoader loader,
                                    std::shared_ptr<SessionPresence> presence,
                                    std::function<void()> onChange);
  ~BillingReservationCheckController();
  BillingReservationCheckController(const BillingReservationCheckController&) = delete;
  BillingReservationCheckController& operator=(const BillingReservationCheckController&) = delete;

  // Another hold starts afresh: the request in flight is dropped with the status, and a signed-out check
  // shows again when the user is signed in.
  void configure(BillingReservationCheckConfig config);
  // Reads the status once; nothing while a check is in flight or after sign-out.
  void check();

  // Whether the check shows at all.
  bool visible() const;
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  bool signedOut() const { return signedOut_; }
  // The merged status, also while it is hidden.
  const std::optional<BillingReservationStatus>& status() const { return status_; }
  // The status on show: none while a check runs or after a failure.
  const BillingReservationStatus* shownStatus() const;
  const BillingReservationCheckConfig& config() const { return config_; }

 private:
  bool flagSaysSignedOut() const;
  void reset();
  void sessionChanged();
  void notify();
  engine::Task<void> run(engine::LatestWins::Ticket ticket, BillingReservationCheckConfig asked);

  BillingReservationCheckConfig config_;
  BillingReservationLoader loader_;
  std::shared_ptr<SessionPresence> presence_;
  std::function<void()> onChange_;
  std::optional<BillingReservationStatus> status_;
  bool loading_ = false;
  bool failed_ = false;
  bool signedOut_ = false;
  // The check in flight; a reset drops its answer and cancels its request.
  engine::LatestWins checks_;
  engine::Subscription session_;
  engine::AliveToken alive_;
};

}  // namespace velmora::receptionist
