#pragma once

// PhoneRentalOfferGate: shows the number rental card only when rental is offered (phoneRentalOffered): it
// follows the wallet's service availability, and while "number_provision" is not available (and the service
// has not refused a number plan on this screen) the registered numbers too, nothing while they load.
//
//   auto* gate = Gtk::make_managed<PhoneRentalOfferGate>(ref, *rentalCard, state.rentalRefused);

#include <gtkmm/box.h>

#include "engine/async/subscription.h"
#include "engine/state/ref.h"

namespace velmora::billing {

class PhoneRentalOfferGate : public Gtk::Box {
 public:
  // `child` is managed by the gate.
  PhoneRentalOfferGate(engine::Ref ref, Gtk::Widget& child, bool rentalRefused);

  // After the service refused a number plan as unavailable on this screen.
  void setRentalRefused(bool refused);
  bool offered() const { return offered_; }

 private:
  void update();

  engine::Ref ref_;
  Gtk::Widget& child_;
  bool rentalRefused_;
  bool offered_ = false;
  bool followingNumbers_ = false;
  engine::Subscription availability_;
  engine::Subscription numbers_;
};

}  // namespace velmora::billing
