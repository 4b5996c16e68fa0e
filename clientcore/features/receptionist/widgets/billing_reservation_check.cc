/*
 * Draws the state of a BillingReservationCheckController, which holds the configuration, the
 * loader and the outcome of a check, while the widget keeps only its texts and child widgets. A
 * press goes to the controller's check(), and the controller calls back into render(), which works
 * out the lines and the button's content again from the state. configure() only hands the new
 * configuration on, so a redraw after it also comes through that callback.
 */
#include "clientcore/features/receptionist/widgets/billing_reservation_check.h"

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"

namespace velmora::receptionist {
namespace {

using theme::TextRole;
namespace css = theme::css;

}  // namespace

BillingReservationCheck::BillingReservationCheck(engine::Ref ref,
                                                 std::shared_ptr<const AppLocalizations> texts,
                                                 BillingReservationCheckConfig config,
                                                 BillingReservationLoader loader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), texts_(std::move(texts)), lines_(Gtk::ORIENTATION_VERTICAL, 4) {
  // Visibility belongs to render() alone: without this flag a show_all() on a parent would reveal
  // the check, or its empty lines, against the controller's state.
  set_no_show_all(true);
  lines_.set_no_show_all(true);
  pack_start(lines_, Gtk::PACK_SHRINK);
  theme::setCssClass(button_, css::kTextButton);
  widgets::setAccessibleName(button_, texts_->prepaidReservationCheck());
  button_.signal_clicked().connect([this] { state_->check(); });
  auto* holder = Gtk::make_managed<widgets::ColumnStartButton>(button_);
  pack_start(*holder, Gtk::PACK_SHRINK);
  // The parent's show_all() stops at this widget, so the holder has to be shown by hand.
  holder->show();
  if (!loader) loader = billingReservationLoader(ref);
  // The callback and the click handler both go through state_, so the first render() waits until
  // the controller is in place.
  state_ = std::make_unique<BillingReservationCheckController>(
      std::move(config), std::move(loader), ref.read(sessionPresenceProvider), [this] { render(); });
  render();
}

void BillingReservationCheck::configure(BillingReservationCheckConfig config) {
  state_->configure(std::move(config));
}

void BillingReservationCheck::render() {
  const AppLocalizations& t = *texts_;
  set_visible(state_->visible());
  widgets::clear(lines_);
  if (state_->failed()) {
    Gtk::Label* failed =
        widgets::makeDomainLabel(t.prepaidReservationUnavailable(), TextRole::bodyMedium, css::kTextPrimary);
    // A failure appears without any move of the focus, so it is marked for screen readers to
    // announce.
    widgets::markLiveRegion(*failed);
    lines_.pack_start(*failed, Gtk::PACK_SHRINK);
  } else if (const BillingReservationStatus* status = state_->shownStatus()) {
    if (status->customerChargeFinal()) {
      lines_.pack_start(*widgets::makeDomainLabel(t.prepaidReservationFinal(status->creditsCharged()),
                                                  TextRole::titleSmall, css::kTextPrimary, {.tabular = true}),
                        Gtk::PACK_SHRINK);
      lines_.pack_start(*widgets::makeDomainLabel(t.prepaidReservationReleaseNotice(), TextRole::bodySmall,
                                                  css::kTextSecondary),
                        Gtk::PACK_SHRINK);
    } else {
      lines_.pack_start(*widgets::makeDomainLabel(t.prepaidChargedSoFar(status->creditsCharged()),
                                                  TextRole::titleSmall, css::kTextPrimary, {.tabular = true}),
                        Gtk::PACK_SHRINK);
    }
  }
  // An empty box would still take up the spacing around it, so it is hidden when there is neither
  // a failure nor a status.
  lines_.set_visible(!lines_.get_children().empty());
  for (Gtk::Widget* child : lines_.get_children()) child->show();

  // A button holds one child, so the old label or ring has to go before the new one is added.
  if (button_.get_child()) button_.remove();
  if (state_->loading()) {
    button_.add(*widgets::makeProgressRing(16));
    button_.set_sensitive(false);
  } else {
    auto* label = Gtk::make_managed<Gtk::Label>(t.prepaidReservationCheck());
    button_.add(*label);
    button_.set_sensitive(true);
  }
  button_.get_child()->show();
}

}  // namespace velmora::receptionist
