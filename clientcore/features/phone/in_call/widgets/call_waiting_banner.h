#pragma once

// CallWaitingBanner: a second call that rings during a call, above everything in the call's layer: who
// calls, "Incoming call" (or "· silenced"), and three answers: decline it, silence it, or end the current
// call and take this one. It draws nothing once the softphone's waiting ring is gone or is another call's.
// Compact windows show it across the top; wider ones 380 px wide at the top end corner. Announced as it
// appears. It slides in (down from above on compact windows, from the end side on wider ones) and fades in,
// and out again when its ring is over; at once when the desktop turns animations off.

#include <gdkmm/rectangle.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/widgets/motion.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::phone::calls {

// The waiting caller's name: the display name, else the number for display, else "Unknown"; a number
// reads left to right.
std::string waitingCallerName(const AppLocalizations& texts, const SecondaryIncomingCall& call);

class CallWaitingBanner : public Gtk::Box {
 public:
  struct Actions {
    std::function<void()> decline;
    std::function<void()> quiet;
    std::function<void()> endAndAccept;
  };

  CallWaitingBanner(std::shared_ptr<const AppLocalizations> texts, std::string callId, Actions actions);

  const std::string& callId() const { return callId_; }
  // The softphone's waiting ring now: the banner shows it when it is this banner's call, else nothing.
  void follow(const std::optional<SecondaryIncomingCall>& waiting);
  // Compact: across the top; else 380 wide at the end corner.
  void place(bool compact);
  // The way in, and the way out (its actions off meanwhile); `done` runs once it is out of sight.
  void animateIn();
  void animateOut(std::function<void()> done);
  // Where the banner stands in a layer of `width`, moved along its slide: the allocation for the layer.
  Gdk::Rectangle position(int width) const;
  // 1 when fully in, 0 when out.
  double shown() const { return motion_.value(); }

  std::string nameText() const { return name_.get_text(); }
  std::string statusText() const { return status_.get_text(); }
  Gtk::Button& declineButton() { return decline_; }
  Gtk::Button& quietButton() { return quiet_; }
  Gtk::Button& endAndAcceptButton() { return accept_; }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  std::string callId_;
  Actions actions_;
  Gtk::Label name_;
  Gtk::Label status_;
  Gtk::Button decline_;
  Gtk::Button quiet_;
  Gtk::Button accept_;
  std::optional<bool> placedCompact_;
  widgets::Motion motion_;
};

}  // namespace velmora::phone::calls
