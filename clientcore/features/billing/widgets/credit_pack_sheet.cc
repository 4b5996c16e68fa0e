/*
 * Puts a fixed note above a box that is refilled from the current value of creditPacksProvider.
 * The constructor subscribes and then renders once by hand; after that a notification empties the
 * box and builds the packs, the placeholder or the error view anew. A button press hands its pack
 * to the owner's callback, and retry invalidates the provider, whose changes come back through the
 * same subscription.
 */
#include "clientcore/features/billing/widgets/credit_pack_sheet.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/billing/state/credit_pack_rules.h"
#include "clientcore/features/billing/widgets/plan_tab_parts.h"

namespace velmora::billing {

// The row list has a single entry, so 4 gives one card with four rows, not four cards. The number
// rental sheet uses the same placeholder.
Gtk::Widget* pricedRowsSkeleton(int rows) {
  return Gtk::make_managed<widgets::GroupedRowsSkeleton>(widgets::GroupedRowsOptions{
      .rowsPerCard = {rows}, .leadingSize = 0, .trailingSize = 72, .dividerIndent = 16});
}

CreditPackSheet::CreditPackSheet(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts,
                                 std::string localeName, std::function<void(const CreditPack&)> onChoose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ref_(std::move(ref)),
      texts_(std::move(texts)),
      locale_(std::move(localeName)),
      onChoose_(std::move(onChoose)) {
  widgets::setAutomationId(*this, "billing.credits.sheet");
  Gtk::Label* note =
      plan_tab_parts::text(texts_->profileCreditsNeverExpire(), theme::TextRole::bodySmall, true);
  note->set_margin_start(24);
  note->set_margin_end(24);
  note->set_margin_bottom(16);
  pack_start(*note, Gtk::PACK_SHRINK);
  pack_start(packs_, Gtk::PACK_SHRINK);
  packs_.set_margin_start(16);
  packs_.set_margin_end(16);
  packs_.set_margin_bottom(16);
  // The old and new values are ignored because render() reads the provider itself, so the first
  // drawing and the later ones take the same path.
  watch_ = ref_.listen(creditPacksProvider, [this](const auto&, const auto&) { render(); });
  render();
}

void CreditPackSheet::render() {
  widgets::clear(packs_);
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<std::vector<CreditPack>> value = ref_.read(creditPacksProvider);
  Gtk::Widget* body = widgets::recoverableWhen<std::vector<CreditPack>>(
      value,
      {.data = [this, &t](const std::vector<CreditPack>& packs) -> Gtk::Widget* {
         // Without a best pack the optional is empty and equals no index, so no row gets the
         // badge; with a value of 2 the third row gets it.
         const std::optional<std::size_t> best = bestValuePack(packs);
         std::vector<Gtk::Widget*> rows;
         for (std::size_t i = 0; i < packs.size(); ++i) {
           // A copy, because the click handler below keeps the pack after this callback and the
           // list it was given have gone.
           const CreditPack pack = packs[i];
           const CreditPackRow model = creditPackRow(pack, best == i, t, locale_);
           auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
           row->set_margin_start(16);
           row->set_margin_end(16);
           row->set_margin_top(12);
           row->set_margin_bottom(12);
           auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
           auto* title = Gtk::make_managed<widgets::WrapBox>(8, 4);
           title->add(*plan_tab_parts::figures(model.credits, theme::TextRole::titleMedium));
           if (model.bestValue) {
             auto* badge = Gtk::make_managed<widgets::AppStatusBadge>(
                 widgets::AppStatusBadgeOptions{.label = t.profileBestValue()});
             widgets::setAutomationId(*badge, "billing.credit_pack.best_value");
             title->add(*badge);
           }
           left->pack_start(*title, Gtk::PACK_SHRINK);
           // A pack without a per-dollar figure gets no second line, and its title stands alone
           // beside the button.
           if (model.perDollar)
             left->pack_start(*plan_tab_parts::figures(*model.perDollar, theme::TextRole::bodySmall, true),
                              Gtk::PACK_SHRINK);
           row->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
           Gtk::Button* buy = plan_tab_parts::button(model.buttonLabel, plan_tab_parts::ButtonKind::outlined,
                                                     model.buttonId);
           buy->set_valign(Gtk::ALIGN_CENTER);
           buy->signal_clicked().connect([this, pack] {
             // An empty callback makes the press do nothing; calling an empty std::function would
             // throw.
             if (onChoose_) onChoose_(pack);
           });
           row->pack_end(*buy, Gtk::PACK_SHRINK);
           rows.push_back(row);
         }
         return Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
       },
       .loading = [] { return pricedRowsSkeleton(4); },
       .retry = [this] { ref_.invalidate(creditPacksProvider); }},
      t);
  packs_.pack_start(*body, Gtk::PACK_SHRINK);
  packs_.show_all();
}

}  // namespace velmora::billing
