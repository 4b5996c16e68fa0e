#pragma once

// StripeSwitchCampaign: the card of the Stripe offers (stripe_switch_offer.h) for the signed-in account.
// Without `onOpenOffer` (the plan tab) it carries the switch offer's own actions, by its stage: reserve it,
// open the store to turn off renewal, refresh while the store term runs out, continue to checkout; failures
// show in the card, and every action ends by loading the offer again (as does the app coming back to the
// front). With `onOpenOffer` (the build workspace) it only advertises: the switch offer, or when there is
// none the first-subscription offer, each once the service granted its impression, with "View offer" and a
// close button. It shows nothing where plans do not change on the web or before the profile is known; its
// state starts afresh for another account.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora {

class StripeSwitchCampaign : public Gtk::Box {
 public:
  StripeSwitchCampaign(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                       std::function<void()> onOpenOffer = {});

 private:
  void update();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  std::function<void()> onOpenOffer_;
  engine::Ref ref_;
  std::string userId_;
  Gtk::Widget* offer_ = nullptr;
};

}  // namespace velmora
