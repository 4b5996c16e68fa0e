/*
 * Stacks the shared layout of the call screens and fills its notice holder. The column must be set
 * up first, because finishInCallFrame takes the finished root, lays the two holders over it and
 * hands that overlay to the side pane. The holders belong to the screen and start hidden.
 * placeInCallNotice then switches the notice's holder together with its card.
 */
#include "clientcore/features/phone/in_call/widgets/in_call_frame.h"

#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/features/phone/in_call/widgets/call_side_pane.h"
#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"

namespace velmora::phone::calls {
namespace {

constexpr int kPickerWidth = 360;

}  // namespace

void setUpInCallColumn(Gtk::Box& root, Gtk::ScrolledWindow& scroll) {
  root.set_orientation(Gtk::ORIENTATION_VERTICAL);
  theme::setCssClass(root, "background");
  // The external policy shows no horizontal scrollbar and, unlike "never", does not force the
  // content's width on the window.
  scroll.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
  scroll.set_vexpand(true);
}

VoIPCallExperience inCallExperience(engine::ProviderContainer& container, const VoIPState& state) {
  std::shared_ptr<AINumbersCache> cache;
  try {
    cache = container.read(aiNumbersCacheProvider);
  } catch (const std::exception&) {
  }
  // The lambda holds its own reference to the cache. After a failed read that reference is null
  // and the lookup yields no type for a number.
  return voipCallExperience(
      state.callRemoteNumber,
      [cache](const std::string& number) -> std::optional<std::string> {
        return cache ? cache->getTypeForNumber(number) : std::nullopt;
      },
      state.isAIOrRecordingCall);
}

void placeInCallNotice(Gtk::Box& holder, InCallNoticeCard*& card, const std::optional<InCallNotice>& notice,
                       const AppLocalizations& texts, std::function<void()> onDismiss) {
  // Once removed, the card has no parent to destroy it, so it is deleted here. The caller's
  // pointer is cleared because without a new notice it would keep naming the deleted card.
  if (card) {
    holder.remove(*card);
    delete card;
    card = nullptr;
  }
  if (notice) {
    card = Gtk::manage(new InCallNoticeCard(texts, *notice, std::move(onDismiss), nullptr));
    card->set_size_request(kPickerWidth, -1);
    holder.pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
    card->show();
  }
  holder.set_visible(notice.has_value());
}

Gtk::Box* inCallGap(int height) {
  auto* box = Gtk::make_managed<Gtk::Box>();
  box->set_size_request(-1, height);
  return box;
}

InCallFrame finishInCallFrame(Gtk::Overlay& screen, Gtk::Box& root, InCallHolders holders,
                              std::shared_ptr<const AppLocalizations> texts,
                              engine::ProviderContainer& container,
                              std::function<void(const std::string& id)> onSelect,
                              std::function<void()> onClose) {
  // Bound before `texts` is moved from; the picker below still needs the object.
  const AppLocalizations& t = *texts;
  // The holders stand over the column alone, so that the picker and the notice centre on the call.
  auto* column = Gtk::make_managed<Gtk::Overlay>();
  column->add(root);
  auto* pane = Gtk::make_managed<CallSidePane>(*column, std::move(texts), container);
  theme::setCssClass(*pane, "background");
  screen.add(*pane);
  for (Gtk::Box* holder : {holders.picker, holders.notice}) {
    holder->set_halign(Gtk::ALIGN_CENTER);
    holder->set_valign(Gtk::ALIGN_END);
    holder->set_margin_start(16);
    holder->set_margin_end(16);
    holder->set_margin_bottom(holders.bottom);
    // Keeps a show_all on the screen from revealing an empty holder. The same flag stops show_all
    // from reaching the picker, hence its own show() below.
    holder->set_no_show_all(true);
    column->add_overlay(*holder);
  }
  auto* picker = Gtk::make_managed<InCallDevicePicker>(t, std::move(onSelect), std::move(onClose));
  picker->set_size_request(kPickerWidth, -1);
  holders.picker->pack_start(*picker, Gtk::PACK_EXPAND_WIDGET);
  picker->show();
  return {pane, picker};
}

}  // namespace velmora::phone::calls
