#pragma once

// BillingReservationCheck: "Check credit status" under a paid call's saved result. A press reads what became
// of the credits held for the call (BillingReservationCheckController): the credits charged so far, or the
// final charge and a note that monthly credits may have expired; or, when the status cannot be confirmed,
// that checking again later restarts nothing. While the check runs its button is disabled and shows a ring.
// The check shows nothing at all for a reservation id that is not a lower-case UUID version 7, and nothing
// after sign-out until its configuration changes.
//
// The host keys it by the reservation id. The loader defaults to the container's API client.
//
//   auto* check = Gtk::make_managed<BillingReservationCheck>(ref, texts,
//       BillingReservationCheckConfig{reservationId, callId, authorizedCredits});

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>

#include "clientcore/features/receptionist/state/billing_reservation_check_controller.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

class BillingReservationCheck : public Gtk::Box {
 public:
  // Without a loader the check asks the service through the container's client (billingReservationLoader).
  BillingReservationCheck(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                          BillingReservationCheckConfig config, BillingReservationLoader loader = {});

  void configure(BillingReservationCheckConfig config);

  BillingReservationCheckController& state() { return *state_; }
  Gtk::Button& checkButton() { return button_; }

 private:
  void render();

  std::shared_ptr<const AppLocalizations> texts_;
  Gtk::Box lines_;
  Gtk::Button button_;
  std::unique_ptr<BillingReservationCheckController> state_;
};

}  // namespace velmora::receptionist
