#pragma once

// The numbers sections standing alone: RegisteredNumbersProfilePage holds the registered numbers section and
// the AI numbers section under the "/profile" tab's header, one column, where no profile screen hosts them
// (the profile screen builds each section from the screen registry and lays out its wide overview itself).
// F5 loads both again. Opened with "purchase_id" (numberPurchaseLocation), that rented number comes first.
//
// A restore that needs a rental slot goes to the number plans of the plan tab (numbersRentalSheet).

#include <gtkmm/box.h>

#include <memory>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/numbers/registered_numbers_section.h"

namespace velmora::numbers {

// The number plans that make room for restoring `number`, on the plan tab: nothing for a number that is not
// restorable.
void numbersRentalSheet(engine::Router& router, const ProfileRegisteredNumber& number);

class RegisteredNumbersProfilePage : public Gtk::Box {
 public:
  RegisteredNumbersProfilePage(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                               engine::ProviderContainer& container);

  RegisteredNumbersSection& registeredSection() { return *registered_; }

 private:
  RouteContext context_;
  engine::ProviderContainer& container_;
  RegisteredNumbersSection* registered_ = nullptr;
  Gtk::Widget* ai_ = nullptr;
  Gtk::Box columns_{Gtk::ORIENTATION_VERTICAL, 16};
};

}  // namespace velmora::numbers
