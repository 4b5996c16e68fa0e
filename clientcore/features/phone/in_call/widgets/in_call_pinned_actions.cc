/*
 * Builds the buttons under the call column once and afterwards only switches their visibility. A
 * press runs the matching function in handlers_, which the constructor stores before any button is
 * connected. The button for the tones, the incoming pair and the hang-up button are packed in that
 * order from top to bottom. show() picks among them, and no_show_all keeps a show_all on the
 * screen from overriding its choice.
 */
#include "clientcore/features/phone/in_call/widgets/in_call_pinned_actions.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::phone::calls {
namespace {

// The action is given after the button is shown whole, so that a look without its label keeps it hidden.
InCallControlButton* control(InCallControlButton::Look look, std::function<void()> onTap) {
  auto* button = Gtk::make_managed<InCallControlButton>(std::move(look), nullptr);
  // update() takes the look by value, so the button's own look is copied before the button changes
  // it.
  button->update(button->look(), std::move(onTap));
  return button;
}

}  // namespace

InCallPinnedActions::InCallPinnedActions(const AppLocalizations& t, InCallPinnedActionsHandlers handlers)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), handlers_(std::move(handlers)) {
  set_margin_start(16);
  set_margin_end(16);
  set_margin_top(8);
  set_margin_bottom(24);
  theme::setCssClass(sendTones_, theme::css::kFilledButton);
  sendTones_.set_halign(Gtk::ALIGN_CENTER);
  sendTones_.set_margin_bottom(16);
  sendTones_.set_no_show_all(true);
  widgets::setAutomationId(sendTones_, "call.sendTones");
  // An empty sendTones makes the press do nothing. The other three handlers are called without
  // such a test and must be set, since calling an empty std::function throws.
  sendTones_.signal_clicked().connect([this] {
    if (handlers_.sendTones) handlers_.sendTones();
  });
  pack_start(sendTones_, Gtk::PACK_SHRINK);
  buildIncoming(t);
  // The label is not drawn, so the semantic label carries the button's name.
  end_ = control({.icon = widgets::Glyph::phoneDisconnect,
                  .label = t.phoneActiveCallEndCall(),
                  .semanticLabel = t.phoneActiveCallEndCall(),
                  .fill = ControlFill::danger,
                  .diameter = 72,
                  .showLabel = false,
                  .automationId = "call.end",
                  .shortcut = "Ctrl+E"},
                 [this] { handlers_.hangUp(); });
  end_->set_no_show_all(true);
  pack_start(*end_, Gtk::PACK_SHRINK);
}

void InCallPinnedActions::buildIncoming(const AppLocalizations& t) {
  incoming_.set_orientation(Gtk::ORIENTATION_HORIZONTAL);
  incoming_.set_homogeneous(true);
  incoming_.set_halign(Gtk::ALIGN_CENTER);
  // The smaller value wins, 320 pixels. The box is homogeneous, so decline and accept get 160 each
  // unless their content needs more.
  incoming_.set_size_request(std::min(360, 320), -1);
  incoming_.set_no_show_all(true);
  // Shares its shortcut text with the hang-up button; show() never leaves both visible.
  decline_ = control({.icon = widgets::Glyph::phoneDisconnect,
                      .label = t.phoneActivecallviewDecline(),
                      .fill = ControlFill::danger,
                      .diameter = 72,
                      .automationId = "call.decline",
                      .shortcut = "Ctrl+E"},
                     [this] { handlers_.decline(); });
  accept_ = control({.icon = widgets::Glyph::phone,
                     .label = t.phoneActivecallviewAccept(),
                     .fill = ControlFill::success,
                     .diameter = 72,
                     .automationId = "call.accept",
                     .shortcut = "Ctrl+Return"},
                    [this] { handlers_.accept(); });
  incoming_.pack_start(*decline_, Gtk::PACK_EXPAND_WIDGET);
  incoming_.pack_start(*accept_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(incoming_, Gtk::PACK_SHRINK);
}

// Must run once before the screen is seen, as it sets which buttons show. Ringing in without
// waiting tones leaves decline and accept alone; a call that is not ringing in and waits for tones
// shows the tones' button above hang up.
void InCallPinnedActions::show(bool ringingIn, bool waitingForTones, const std::string& tonesLabel) {
  sendTones_.set_label(tonesLabel);
  sendTones_.set_visible(waitingForTones);
  incoming_.set_visible(ringingIn);
  end_->set_visible(!ringingIn);
}

}  // namespace velmora::phone::calls
