/*
 * Shows or hides one child as the answer of phoneRentalOffered changes. The constructor, the
 * listeners and setRentalRefused all go through update(), which reads the current values afresh
 * instead of using those the listener is handed.
 */
#include "clientcore/features/billing/widgets/phone_rental_offer_gate.h"

#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/billing/records/phone_rental_offer.h"

namespace velmora::billing {

PhoneRentalOfferGate::PhoneRentalOfferGate(engine::Ref ref, Gtk::Widget& child, bool rentalRefused)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), ref_(ref), child_(child), rentalRefused_(rentalRefused) {
  // Keeps a show_all() on an ancestor from revealing the gate against the decision made in
  // update().
  set_no_show_all(true);
  child_.set_no_show_all(true);
  pack_start(child_, Gtk::PACK_EXPAND_WIDGET);
  availability_ = ref_.listen(
      serviceAvailabilityProvider, [this](const auto&, const auto&) { update(); }, false);
  update();
}

void PhoneRentalOfferGate::setRentalRefused(bool refused) {
  rentalRefused_ = refused;
  update();
}

void PhoneRentalOfferGate::update() {
  const ServiceAvailability services = ref_.read(serviceAvailabilityProvider);
  const RegisteredNumbersData* numbers = nullptr;
  engine::AsyncValue<RegisteredNumbersData> registered = engine::AsyncValue<RegisteredNumbersData>::loading();
  if (!rentalRefused_ && !services.isAvailable(kNumberProvisionService)) {
    // The numbers are followed from the first time they matter; the flag stops later updates from
    // subscribing again.
    if (!followingNumbers_) {
      followingNumbers_ = true;
      numbers_ = ref_.listen(
          registeredNumbersProvider, [this](const auto&, const auto&) { update(); }, false);
    }
    registered = ref_.read(registeredNumbersProvider);
    // `numbers` points into `registered`, which is declared outside this block so that it outlives
    // the call below.
    if (!registered.isLoading() && registered.hasValue()) numbers = &registered.value();
  }
  offered_ = phoneRentalOffered(services, numbers, rentalRefused_);
  child_.set_visible(offered_);
  set_visible(offered_);
  if (offered_) child_.show_all();
}

}  // namespace velmora::billing
