/*
 * Builds the card for a second call that rings during a call, and works out where it stands in the
 * layer above the call. The constructor lays out the caller, the status and the three answers;
 * follow() then fills in the texts from the current waiting ring. One motion value from 0 to 1
 * drives both the fade and the slide: its callback queues a new layout, and position() turns the
 * value into a rectangle. Until place() has been called, position() assumes the compact form.
 */
#include "clientcore/features/phone/in_call/widgets/call_waiting_banner.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/label_fit.h"

namespace velmora::phone::calls {

std::string waitingCallerName(const AppLocalizations& texts, const SecondaryIncomingCall& call) {
  std::string name = call.displayName;
  // The name is tested again after formatting, so a number that formats to nothing ends in the
  // "unknown" text and not in a blank line.
  if (name.empty()) name = PhoneNumberService::formatForDisplay(call.callerNumber);
  if (name.empty()) name = texts.commonUnknown();
  // Runs on whichever text was chosen, so a display name that is itself a phone number goes
  // through it too.
  return PhoneNumberService::nameOrNumberForDisplay(name);
}

CallWaitingBanner::CallWaitingBanner(std::shared_ptr<const AppLocalizations> texts, std::string callId,
                                     Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(std::move(texts)),
      callId_(std::move(callId)),
      actions_(std::move(actions)),
      motion_(*this, widgets::Curve::easeOutCubic, [this](double value) {
        // Opacity needs only a redraw, but the slide is part of the allocation, so the layer has
        // to place the card again.
        set_opacity(value);
        queue_resize();
      }) {
  const AppLocalizations& t = *texts_;
  theme::setCssClass(*this, "call-card");
  widgets::setAutomationId(*this, "call.waitingBanner");
  widgets::markLiveRegion(*this, true);
  set_valign(Gtk::ALIGN_START);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  inner->set_margin_start(16);
  inner->set_margin_end(16);
  inner->set_margin_top(12);
  inner->set_margin_bottom(12);
  auto* who = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::phone, 24);
  theme::setCssClass(*icon, std::string(theme::css::kTonePrefix) + theme::iconToneName(AppIconTone::blue));
  who->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  name_.set_xalign(0);
  name_.set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(name_, theme::TextRole::titleSmall);
  status_.set_xalign(0);
  status_.set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(status_, theme::TextRole::bodySmall);
  theme::setCssClass(status_, theme::css::kTextSecondary);
  lines->pack_start(name_, Gtk::PACK_SHRINK);
  lines->pack_start(status_, Gtk::PACK_SHRINK);
  who->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  inner->pack_start(*who, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_homogeneous(true);
  const auto button = [](Gtk::Button& b, const std::string& label, std::string_view look, const char* id) {
    b.set_label(label);
    theme::setCssClass(b, look);
    // The label exists only after set_label(). It wraps, so that a long translation grows
    // downwards within its third of the row.
    if (auto* text = dynamic_cast<Gtk::Label*>(b.get_child())) {
      widgets::wrapLines(*text, Gtk::JUSTIFY_CENTER);
      text->set_xalign(0.5);
    }
    b.set_size_request(-1, 48);
    widgets::setAutomationId(b, id);
  };
  button(decline_, t.phoneActivecallviewDecline(), theme::css::kDestructiveButton, "call.waiting.decline");
  button(quiet_, t.phoneSecondaryCallQuiet(), theme::css::kOutlinedButton, "call.waiting.quiet");
  button(accept_, t.phoneSecondaryCallEndAndAccept(), theme::css::kFilledButton, "call.waiting.endAndAccept");
  // The actions are looked up at the click, and one that was left empty makes its button do
  // nothing.
  decline_.signal_clicked().connect([this] {
    if (actions_.decline) actions_.decline();
  });
  quiet_.signal_clicked().connect([this] {
    if (actions_.quiet) actions_.quiet();
  });
  accept_.signal_clicked().connect([this] {
    if (actions_.endAndAccept) actions_.endAndAccept();
  });
  row->pack_start(decline_, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(quiet_, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(accept_, Gtk::PACK_EXPAND_WIDGET);
  inner->pack_start(*row, Gtk::PACK_SHRINK);
  pack_start(*inner, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void CallWaitingBanner::follow(const std::optional<SecondaryIncomingCall>& waiting) {
  const bool mine = waiting && waiting->callId == callId_;
  // This only unmaps the card within its parent; its own visible flag stays set. When the ring is
  // not this card's, the texts keep their last values.
  set_child_visible(mine);
  if (!mine) return;
  name_.set_text(waitingCallerName(*texts_, *waiting));
  status_.set_text(waiting->isQuieted ? texts_->phoneSecondaryCallIncomingQuieted()
                                      : texts_->phoneSecondaryCallIncoming());
  quiet_.set_sensitive(!waiting->isQuieted);
  widgets::setAccessibleName(*this, name_.get_text() + ", " + status_.get_text());
}

void CallWaitingBanner::place(bool compact) {
  // The stored form starts empty, so the first call goes through for either value; later calls act
  // only on a change.
  if (placedCompact_ == compact) return;
  placedCompact_ = compact;
  if (compact) {
    set_halign(Gtk::ALIGN_FILL);
    // Takes back the 380 px minimum that the wide form may have set.
    set_size_request(-1, -1);
    set_margin_start(12);
    set_margin_end(12);
    set_margin_top(8);
  } else {
    set_halign(Gtk::ALIGN_END);
    set_size_request(380, -1);
    set_margin_start(16);
    set_margin_end(16);
    set_margin_top(16);
  }
}

void CallWaitingBanner::animateIn() {
  // Starts from fully out, whatever value the motion held before.
  motion_.set(0);
  motion_.run(1, theme::motionDuration(*this, std::chrono::milliseconds(220)));
}

void CallWaitingBanner::animateOut(std::function<void()> done) {
  // Insensitive at once, so that a click during the slide out cannot answer a ring that is over.
  set_sensitive(false);
  motion_.run(0, theme::motionDuration(*this, std::chrono::milliseconds(220)), std::move(done));
}

Gdk::Rectangle CallWaitingBanner::position(int width) const {
  const double hidden = 1 - motion_.value();
  int minimum = 0;
  int natural = 0;
  if (placedCompact_.value_or(true)) {
    get_preferred_height_for_width(width, minimum, natural);
    // Moves up by the hidden share of the height: at value 0.25 a card 100 px high stands at y =
    // -75.
    const int offset = static_cast<int>(std::lround(-hidden * natural));
    return Gdk::Rectangle(0, offset, width, natural);
  }
  get_preferred_width(minimum, natural);
  // The preferred width includes the margins, so the wide form asks for at least 380 + 16 + 16 =
  // 412 px; a narrower layer caps it.
  const int w = std::min(width, natural);
  get_preferred_height_for_width(w, minimum, natural);
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const int slide = static_cast<int>(std::lround(hidden * w)) * (rtl ? -1 : 1);
  // In a layer of 1000 px, a 412 px card at value 0.5 slides by 206: left to right, x = 588 + 206
  // = 794; right to left, x = -206. At value 1 it touches the end edge, and its margins make the
  // gap.
  return Gdk::Rectangle((rtl ? 0 : width - w) + slide, 0, w, natural);
}

}  // namespace velmora::phone::calls
