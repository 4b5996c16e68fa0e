/*
 * Builds a profile page that stacks two numbers sections in one scrolling column, and turns a
 * request for a rental slot into a push of the recovery route. The constructor does all the
 * wiring: it takes the requested purchase from the route, hands it to the registered section and
 * gives that section a callback leading to numbersRentalSheet. From then on the page itself reacts
 * only to F5, which invalidates both providers; the registered section redraws through its own
 * watch.
 */
#include "clientcore/features/numbers/registered_numbers_screens.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/features/numbers/ai_numbers_section.h"

namespace velmora::numbers {

void numbersRentalSheet(engine::Router& router, const ProfileRegisteredNumber& number) {
  // The route needs both ids, so a number that lacks the purchase, the retention or a non-empty
  // generation leaves the user where they are, without a message.
  if (!number.purchaseId || !number.rentalRetention) return;
  const std::optional<std::string> generation = number.rentalRetention->generation();
  if (!generation || generation->empty()) return;
  router.push(numberRentalRecoveryLocation(*number.purchaseId, *generation));
}

RegisteredNumbersProfilePage::RegisteredNumbersProfilePage(std::shared_ptr<const AppLocalizations> texts,
                                                           RouteContext context,
                                                           engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), context_(std::move(context)), container_(container) {
  widgets::setAutomationId(*this, "numbers.page");
  auto* title = Gtk::make_managed<Gtk::Label>(texts->navigationYou());
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  pack_start(*Gtk::make_managed<widgets::AppPageHeader>(
                 *texts, widgets::AppPageHeaderOptions{.title = title, .showBack = false}),
             Gtk::PACK_SHRINK);
  // The parameter `context` was moved from in the initializer list, so the body must use context_.
  // Without a route state `purchase` stays empty and no number is requested.
  std::optional<std::string> purchase;
  if (const auto& state = context_.routeState()) purchase = state->queryParameter("purchase_id");
  registered_ = Gtk::make_managed<RegisteredNumbersSection>(
      texts, context_.router(), container,
      RegisteredNumbersSectionOptions{
          .requestedPurchaseId = purchase,
          .onSlotRequired = [router = &context_.router()](const ProfileRegisteredNumber& number) {
            numbersRentalSheet(*router, number);
          }});
  ai_ = Gtk::make_managed<AINumbersSection>(texts, context_.router(), container);
  columns_.set_margin_start(16);
  columns_.set_margin_end(16);
  columns_.set_margin_top(12);
  // The content ends above the navigation's bottom island: the clearance alone sets the bottom margin.
  widgets::keepClearOfBottomBar(columns_, 24);
  columns_.set_homogeneous(false);
  columns_.pack_start(*registered_, Gtk::PACK_SHRINK);
  columns_.pack_start(*ai_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(columns_);
  pack_start(*Gtk::make_managed<widgets::GradientBackground>(*scroller), Gtk::PACK_EXPAND_WIDGET);
  widgets::refreshOnF5(*this, [this] {
    container_.invalidate(registeredNumbersProvider);
    container_.invalidate(aiNumbersProvider);
  });
  // The registered section marks its parts no-show-all, so this call leaves the visibility to its
  // render.
  show_all();
}

}  // namespace velmora::numbers
