/*
 * Turns a call's state into the avatar, name, number, status and recording notice at the top of
 * the call screen. The constructor builds the widgets without call data, and show() fills them all
 * on each change of state. Widgets are reused between calls, so show() also has to undo what the
 * previous state left, such as tone classes and visibility. Between those changes showStatus()
 * rewrites the status line alone.
 */
#include "clientcore/features/phone/in_call/widgets/in_call_identity.h"

#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/features/phone/in_call/state/in_call_rules.h"
#include "clientcore/features/phone/in_call/widgets/in_call_frame.h"
#include "clientcore/features/phone/in_call/widgets/recording_unavailable_banner.h"

namespace velmora::phone::calls {
namespace {

// Capabilities without a case of their own share the sparkle, so one added to the enum still gets
// an icon here.
widgets::Glyph capabilityGlyph(VelmoraCapability capability) {
  switch (capability) {
    case VelmoraCapability::meetingRecorder:
      return widgets::Glyph::microphone;
    case VelmoraCapability::aiReceptionist:
      return widgets::Glyph::headset;
    case VelmoraCapability::recruitingOutreach:
      return widgets::Glyph::briefcase;
    default:
      return widgets::Glyph::sparkle;
  }
}

}  // namespace

// The name, number and status have no text until the first show().
InCallIdentity::InCallIdentity(engine::ProviderContainer& container,
                               std::shared_ptr<const AppLocalizations> texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), texts_(std::move(texts)) {
  set_halign(Gtk::ALIGN_FILL);
  theme::setCssClass(avatar_, "call-avatar");
  avatar_.set_size_request(88, 88);
  avatar_.set_halign(Gtk::ALIGN_CENTER);
  avatar_.set_valign(Gtk::ALIGN_CENTER);
  widgets::hideFromAssistiveTechnology(avatar_);
  initials_.set_halign(Gtk::ALIGN_CENTER);
  initials_.set_valign(Gtk::ALIGN_CENTER);
  // Initials and icon sit in the same box and both expand. show() leaves one of them visible,
  // which then takes the whole width and stands in the centre.
  initials_.set_hexpand(true);
  theme::applyTextRole(initials_, theme::TextRole::displaySmall);
  avatar_.pack_start(initials_, Gtk::PACK_EXPAND_WIDGET);
  avatarIcon_ = widgets::makeGlyph(widgets::Glyph::user, 40);
  avatarIcon_->set_hexpand(true);
  avatar_.pack_start(*avatarIcon_, Gtk::PACK_EXPAND_WIDGET);
  avatarStack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  avatarStack_.add(avatar_, "avatar");
  // An empty page that stands in for the avatar: still 88 pixels wide, but asking for a height of
  // only 1.
  auto* noAvatar = Gtk::make_managed<Gtk::Box>();
  noAvatar->set_size_request(88, 1);
  avatarStack_.add(*noAvatar, "none");
  // A stack otherwise reserves the height of its tallest page. With this off, switching to "none"
  // gives the avatar's 88 pixels back to the column.
  avatarStack_.set_vhomogeneous(false);
  avatarStack_.set_halign(Gtk::ALIGN_CENTER);
  pack_start(avatarStack_, Gtk::PACK_SHRINK);
  pack_start(*inCallGap(16), Gtk::PACK_SHRINK);
  name_.set_justify(Gtk::JUSTIFY_CENTER);
  // The limit of two lines works only together with the wrapping and the ellipsis set below.
  name_.set_lines(2);
  name_.set_ellipsize(Pango::ELLIPSIZE_END);
  name_.set_line_wrap(true);
  theme::applyTextRole(name_, theme::TextRole::headlineLarge);
  widgets::setAutomationId(name_, "call.name");
  pack_start(name_, Gtk::PACK_SHRINK);
  number_.set_margin_top(4);
  number_.set_justify(Gtk::JUSTIFY_CENTER);
  // In a right-to-left language the number still reads from the left, with a leading + before its
  // digits.
  number_.set_direction(Gtk::TEXT_DIR_LTR);
  theme::applyTextRole(number_, theme::TextRole::bodyLarge);
  theme::setCssClass(number_, theme::css::kTextSecondary);
  number_.set_no_show_all(true);
  pack_start(number_, Gtk::PACK_SHRINK);
  status_.set_margin_top(4);
  theme::applyTextRole(status_, theme::TextRole::bodyLarge);
  theme::setCssClass(status_, theme::css::kTextSecondary);
  theme::setCssClass(status_, theme::kTabularClass);
  widgets::setAutomationId(status_, "call.status");
  pack_start(status_, Gtk::PACK_SHRINK);
  // The parameter `texts` was moved from in the initializer list, so the member is passed on.
  banner_ = Gtk::make_managed<RecordingUnavailableBanner>(container, texts_);
  banner_->set_margin_top(12);
  pack_start(*banner_, Gtk::PACK_SHRINK);
}

void InCallIdentity::show(const VoIPState& state, VoIPCallExperience experience, std::chrono::seconds elapsed,
                          const InCallIdentityLayout& layout) {
  const std::optional<VelmoraCapability> capability = inCallCapability(experience, state.callRemoteNumber);
  // A capability rules out initials even when the call has a display name. The order is therefore
  // capability icon, then initials, then the person icon when neither is there.
  const std::optional<std::string> initials =
      capability || !state.callDisplayName ? std::nullopt : callInitials(*state.callDisplayName);
  // Classes add up on a widget, so each tone is taken off before one is set. Otherwise a change
  // from one capability to another would leave both tones on the icon.
  for (const AppIconTone tone : theme::kIconTones)
    theme::setCssClass(*avatarIcon_, std::string(theme::css::kTonePrefix) + theme::iconToneName(tone), false);
  theme::setCssClass(*avatarIcon_, theme::css::kTextSecondary, !capability);
  if (capability) {
    widgets::setGlyph(*avatarIcon_, capabilityGlyph(*capability), 40);
    theme::setCssClass(*avatarIcon_, std::string(theme::css::kTonePrefix) +
                                         theme::iconToneName(capabilityTone(*capability)));
  } else {
    widgets::setGlyph(*avatarIcon_, widgets::Glyph::user, 40);
  }
  avatarIcon_->set_visible(!initials);
  initials_.set_visible(initials.has_value());
  initials_.set_text(initials.value_or(""));

  // A missing and an empty display name both become the "unknown" text, which then goes through
  // the same display formatting as a real name.
  std::string name = state.callDisplayName && !state.callDisplayName->empty() ? *state.callDisplayName
                                                                              : texts_->commonUnknown();
  name = PhoneNumberService::nameOrNumberForDisplay(name);
  name_.set_text(name);
  const bool showNumber = shouldShowPhoneNumber(experience, state.callDisplayName, state.callRemoteNumber);
  // The number is dereferenced without a check of its own, so shouldShowPhoneNumber must answer
  // false for a call that has none. When it does, the label keeps its old text but is hidden, and
  // numberText() returns an empty string.
  if (showNumber) number_.set_text(PhoneNumberService::formatForDisplay(*state.callRemoteNumber));
  number_.set_visible(showNumber);
  showStatus(state, elapsed);
  // Marked only while the call is not yet connected. showStatus() does no marking, so the updates
  // of the running time do not repeat it.
  if (state.status != VoIPCallStatus::connected) widgets::markLiveRegion(status_);
  avatarStack_.set_visible_child(layout.keypadShown ? "none" : "avatar");
  banner_->setCallIds(layout.noticeCallIds);
}

// Touches no other widget, so it can run for every step of the call's time without resetting the
// avatar or the notice.
void InCallIdentity::showStatus(const VoIPState& state, std::chrono::seconds elapsed) {
  status_.set_text(callStatusText(*texts_, state, elapsed));
}

}  // namespace velmora::phone::calls
