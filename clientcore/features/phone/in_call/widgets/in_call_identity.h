#pragma once

// InCallIdentity: who is on the line, at the top of the call screen: the avatar (the caller's initials, a
// person, or the capability's icon in its tone for a call to the assistant), the name, the number when it
// says more than the name, the status with the call's time, and the notice that the call is not recorded
// while the call column does not show it. It shows a call's state; the call screen decides the rest.
//
//   identity.show(state, experience, elapsed, {.keypadShown = false, .noticeCallIds = ids});

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/voip_state.h"
#include "clientcore/features/phone/state/voip_call_experience.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider_container.h"

namespace velmora::phone::calls {

class RecordingUnavailableBanner;

struct InCallIdentityLayout {
  // The keypad takes the avatar's place.
  bool keypadShown = false;
  // The calls whose "not recorded" notice shows here; empty while the call column shows it.
  std::vector<std::optional<std::string>> noticeCallIds;
};

class InCallIdentity : public Gtk::Box {
 public:
  InCallIdentity(engine::ProviderContainer& container, std::shared_ptr<const AppLocalizations> texts);

  void show(const VoIPState& state, VoIPCallExperience experience, std::chrono::seconds elapsed,
            const InCallIdentityLayout& layout);
  // The status line alone, as the call's time moves on.
  void showStatus(const VoIPState& state, std::chrono::seconds elapsed);

  std::string nameText() const { return name_.get_text(); }
  std::string numberText() const { return number_.get_visible() ? number_.get_text() : ""; }
  std::string statusText() const { return status_.get_text(); }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  Gtk::Stack avatarStack_;
  Gtk::Box avatar_;
  Gtk::Label initials_;
  Gtk::Image* avatarIcon_ = nullptr;
  Gtk::Label name_;
  Gtk::Label number_;
  Gtk::Label status_;
  RecordingUnavailableBanner* banner_ = nullptr;
};

}  // namespace velmora::phone::calls
