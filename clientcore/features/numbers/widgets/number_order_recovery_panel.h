#pragma once

// NumberOrderRecoveryPanel: the view of the number order journal on the number search page. It shows the
// user's journaled order, lets them ask the service for its status, send the same order again (same request
// id), or acknowledge a final result. A record that cannot be read, or an order that used all its attempts,
// can be discarded only after a dialog that says what is unknown. With nothing journaled and no error it
// takes no space; when the journal cannot be opened it says so. The order and every action on it are the
// page's NumberOrderNotifier's; the panel shows its state and tells its host of a final result the user
// acknowledged.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/features/numbers/state/number_order_notifier.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class WrapBox;
}  // namespace velmora::widgets

namespace velmora::numbers {

struct NumberOrderRecoveryPanelOptions {
  // Where the panel's dialogs open.
  std::function<engine::RootNavigator&()> navigator;
  // A final result the user acknowledged.
  std::function<void(const AcknowledgedOrder&)> finished;
};

class NumberOrderRecoveryPanel : public Gtk::Box {
 public:
  NumberOrderRecoveryPanel(std::shared_ptr<const AppLocalizations> texts,
                           engine::ProviderContainer& container, NumberOrderRecoveryPanelOptions options);

 private:
  void render(const NumberOrderState& state);
  // The line that says what failed; nothing when nothing did (or the failure names a pending order).
  std::optional<std::string> failureMessage(const NumberOrderState& state) const;
  std::string statusLine(const NumberOrderState& state) const;
  void addPendingOrder(Gtk::Box& body, widgets::WrapBox& buttons, const NumberOrderState& state);
  void addDiscard(Gtk::Box& body, widgets::WrapBox& buttons);
  NumberOrderNotifier& orders();
  engine::Task<void> acknowledge();
  engine::Task<void> confirmDiscard();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  NumberOrderRecoveryPanelOptions options_;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
