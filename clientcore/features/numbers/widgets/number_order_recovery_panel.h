#pragma once

// NumberOrderRecoveryPanel: the view of the number order journal on the number search page. It shows the
// user's journaled order, lets them ask the service for its status, send the same order again (same request
// id), or acknowledge a final result, and tells its host whether a new order may start. A record that cannot
// be read, or an order that used all its attempts, can be discarded only after a dialog that says what is
// unknown. With nothing journaled and no error it takes no space.
//
// The host (the search screen) owns the submission and shares it with its order button; the panel owns
// only its own flags.

#include <gtkmm/box.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "clientcore/features/numbers/state/number_order_submission.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/router/router.h"

namespace velmora::numbers {

struct NumberOrderRecoveryPanelOptions {
  std::shared_ptr<NumberOrderSubmission> submission;
  // Where the panel's dialogs open.
  std::function<engine::RootNavigator&()> navigator;
  NumberOrderSend order;
  NumberOrderStatus status;
  // Whether the host may start a new order.
  std::function<void(bool)> orderReady;
  // A final result the user acknowledged.
  std::function<void(const NumberOrderResult&)> finished;
};

class NumberOrderRecoveryPanel : public Gtk::Box {
 public:
  NumberOrderRecoveryPanel(std::shared_ptr<const AppLocalizations> texts,
                           NumberOrderRecoveryPanelOptions options);

  // Renders again from the submission (the host calls it when the submission changed under it).
  void refresh();

 private:
  engine::Task<void> load();
  engine::Task<void> run(std::function<engine::Task<void>()> action);
  engine::Task<void> confirmDiscard();
  void tellReady();
  std::exception_ptr shownError() const;

  std::shared_ptr<const AppLocalizations> texts_;
  NumberOrderRecoveryPanelOptions options_;
  bool loading_ = true;
  bool busy_ = false;
  bool notFound_ = false;
  bool reloading_ = false;
  std::exception_ptr error_;
  // The result acknowledged by the running action, told to the host once the action has ended.
  std::optional<NumberOrderResult> finished_;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
