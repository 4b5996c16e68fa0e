#pragma once

// ReceptionistResultCheck: the saved result of an AI receptionist test call whose end the app did not
// follow, read when the user asks ("Check saved result"). It says that reading starts no call and repeats no
// paid processing, then shows what the check found (ReceptionistResultCheckController): that the result is
// not final yet, or the saved result's notices, its outcome and, when the call held credits, a billing
// reservation check of that hold; or that the result could not be loaded. While a repeated check runs, the
// result's room stays as high as it was, so the panel around it does not jump. It shows nothing after
// sign-out until its configuration changes.
//
// The host (the receptionist's recovery panel) keys it by its target and a counter of its own, and hears
// every accepted result through onResult. The loaders default to the container's API client.
//
//   auto* check = Gtk::make_managed<ReceptionistResultCheck>(ref, texts, ReceptionistResultCheckConfig{
//       .target = ReceptionistResultTarget::preview(requestId), .agentId = agentId,
//       .onResult = [this](const ReceptionistCallResult& result) { recover(result); }});

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>

#include "clientcore/features/receptionist/state/receptionist_result_check_controller.h"
#include "clientcore/features/receptionist/widgets/billing_reservation_check.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/ref.h"

namespace velmora::receptionist {

class ReceptionistResultCheck : public Gtk::Box {
 public:
  ReceptionistResultCheck(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                          ReceptionistResultCheckConfig config, ReceptionistResultLoader loader = {},
                          BillingReservationLoader billingLoader = {});
  ~ReceptionistResultCheck() override;

  void configure(ReceptionistResultCheckConfig config);

  ReceptionistResultCheckController& state() { return *state_; }
  Gtk::Button& checkButton() { return button_; }
  // The check of the call's hold, when the shown result has one.
  BillingReservationCheck* billingCheck() const { return billing_.get(); }
  // What stands between the texts and the button: the result section, or the space held while checking.
  Gtk::Widget* section() const { return section_; }

 private:
  void render();
  Gtk::Widget* resultSection();

  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  BillingReservationLoader billingLoader_;
  Gtk::Widget* section_ = nullptr;
  Gtk::Button button_;
  std::unique_ptr<BillingReservationCheck> billing_;
  std::unique_ptr<ReceptionistResultCheckController> state_;
};

}  // namespace velmora::receptionist
