#pragma once

// CallOverlay: the call's own layer over every route (below the desktop title bar). While the softphone's
// status is not disconnected it shows the in-call screen (ActiveCallView) over the routed content, which it
// takes out of the keyboard's reach meanwhile; a new call gets a new screen. While the user tops up credits
// over the call (topUpOverCallProvider) the screen stays alive but hidden, and a "Return to call" pill with
// the call's time sits 12 px below the top; pressing it brings the call back. When the call ends, the top-up
// flag goes down after the frame, so that the next call shows at once. Banners that belong to the call (the
// waiting ring's: CallWaitingBanner, shown while the softphone holds a waiting ring) are placed in this
// layer, above the call screen (CallOverlay::of).
//
//   auto* layer = Gtk::make_managed<calls::CallOverlay>(routedContent, container, texts, [&] { return voip();
//   });

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/calls/voip_state.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class ActiveCallView;
class CallWaitingBanner;

// "Return to call" and, for a call with a start time not in the future, its time; a tap calls `onReturn`.
class ReturnToCallBar : public Gtk::Button {
 public:
  ReturnToCallBar(std::shared_ptr<const AppLocalizations> texts, std::function<void()> onReturn);
  void setCallStartedAt(std::optional<VoIPTimePoint> start);
  std::string timeText() const { return time_.get_visible() ? time_.get_text() : ""; }
  bool ticking() const { return ticker_.running(); }

 private:
  void tick();

  std::shared_ptr<const AppLocalizations> texts_;
  std::optional<VoIPTimePoint> start_;
  Gtk::Label time_;
  engine::PeriodicTimer ticker_;
};

class CallOverlay : public Gtk::Overlay {
 public:
  using SoftphoneSource = std::function<std::shared_ptr<VoIPService>()>;

  CallOverlay(Gtk::Widget& content, engine::ProviderContainer& container,
              std::shared_ptr<const AppLocalizations> texts, SoftphoneSource softphone);
  ~CallOverlay() override;

  // The call layer around `widget`, or null.
  static CallOverlay* of(const Gtk::Widget& widget);

  // The catalog of the next call's screen.
  void setTexts(std::shared_ptr<const AppLocalizations> texts) { texts_ = std::move(texts); }
  ActiveCallView* callView() const { return view_; }
  bool callShown() const;
  ReturnToCallBar& returnBar() { return bar_; }
  // The banner of a second call that rings during this one, or null.
  CallWaitingBanner* waitingBanner() const { return waiting_; }
  // Puts a view of the call (a banner) above the call screen; the layer owns it until removeCallChild.
  void addCallChild(Gtk::Widget& child);
  void removeCallChild(Gtk::Widget& child);

 private:
  void apply(const VoIPState& state);
  void applyTopUp();
  void followWaitingRing(const VoIPState& state);

  Gtk::Widget& content_;
  engine::ProviderContainer& container_;
  std::shared_ptr<const AppLocalizations> texts_;
  SoftphoneSource softphone_;
  ActiveCallView* view_ = nullptr;
  ReturnToCallBar bar_;
  CallWaitingBanner* waiting_ = nullptr;
  bool callActive_ = false;
  bool wasToppingUp_ = false;
  engine::Subscription states_;
  engine::Subscription topUp_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone::calls
