#pragma once

// The frame both in-call screens stand in. The screen's column (the scrolling body above the pinned
// controls) lies on the page's background, opaque over the route under it; the body asks for no width of its
// own, so that it follows the screen's. Over the column the device picker and the notice, each in a holder
// centred above the controls, and the picker in its holder; beside it, in wide windows, the ask-AI pane
// (CallSidePane).
//
//   setUpInCallColumn(root_, scroll_);            // first, before the body is packed
//   ... body into scroll_, controls after it into root_ ...
//   InCallFrame frame = finishInCallFrame(*this, root_, {&pickerHolder_, &noticeHolder_, 112}, ...);

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/features/phone/in_call/widgets/in_call_controls.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class CallSidePane;

void setUpInCallColumn(Gtk::Box& root, Gtk::ScrolledWindow& scroll);

// What kind of call `state` is, by the account's AI numbers (a phone call while they cannot be read).
VoIPCallExperience inCallExperience(engine::ProviderContainer& container, const VoIPState& state);

// Puts the card of `notice` into `holder` in place of the one there (`card`, null for none), or no card when
// there is no notice; the holder shows only with a card. `onDismiss` runs when the card's close is pressed,
// inside the card's own handler.
void placeInCallNotice(Gtk::Box& holder, InCallNoticeCard*& card, const std::optional<InCallNotice>& notice,
                       const AppLocalizations& texts, std::function<void()> onDismiss);

// A managed empty box `height` pixels tall, the vertical gap between the parts of a screen's column.
Gtk::Box* inCallGap(int height);

struct InCallHolders {
  Gtk::Box* picker;
  Gtk::Box* notice;
  int bottom;  // from the screen's bottom edge, clear of the controls
};

struct InCallFrame {
  CallSidePane* pane;
  InCallDevicePicker* picker;
};

// Puts `root` with the holders over it into the side pane as `screen`'s child; the picker's choices go to
// `onSelect` and its close to `onClose`.
InCallFrame finishInCallFrame(Gtk::Overlay& screen, Gtk::Box& root, InCallHolders holders,
                              std::shared_ptr<const AppLocalizations> texts,
                              engine::ProviderContainer& container,
                              std::function<void(const std::string& id)> onSelect,
                              std::function<void()> onClose);

}  // namespace velmora::phone::calls
