/*
 * Builds a banner that shows who is calling with a Reject and an Accept button, and steers
 * keyboard focus between the two. The constructor assembles the labels and buttons into row_,
 * wraps that in a card and hands each click to the given callback. After that the banner keeps no
 * call state of its own; on_focus works only from which button has the focus.
 */
#include "clientcore/core/widgets/incoming_call_banner.h"

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

IncomingCallBanner::IncomingCallBanner(IncomingCallBannerTexts texts, std::function<void()> accept,
                                       std::function<void()> reject)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), row_(Gtk::ORIENTATION_VERTICAL, 12) {
  // Centred at the top, the banner keeps its natural size instead of stretching over the area it
  // is given.
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_START);
  set_margin_top(16);
  set_margin_start(16);
  set_margin_end(16);

  // Who calls beside the glyph; the buttons below, Reject before Accept.
  auto* caller = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* glyph = makeGlyph(Glyph::phone, 24);
  theme::setCssClass(*glyph, theme::css::kSuccessText);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  caller->pack_start(*glyph, Gtk::PACK_SHRINK);

  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  for (auto [label, text, role, color] :
       {std::tuple{&title_, &texts.title, theme::TextRole::titleSmall, theme::css::kTextPrimary},
        std::tuple{&body_, &texts.body, theme::TextRole::bodyMedium, theme::css::kTextSecondary}}) {
    // Plain text: the caller's name comes from outside.
    label->set_text(*text);
    label->set_xalign(0);
    // A long name is cut with an ellipsis at about 32 characters instead of widening the banner.
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_max_width_chars(32);
    theme::applyTextRole(*label, role);
    theme::setCssClass(*label, color);
    lines->pack_start(*label, Gtk::PACK_SHRINK);
  }
  lines->set_valign(Gtk::ALIGN_CENTER);
  caller->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_start(*caller, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // Both buttons get the width of the wider one, so a long translation does not shrink the other;
  // each asks for at least 120.
  buttons->set_homogeneous(true);

  // The tuples point into `texts`, which lives until the constructor ends. Each pass works on a
  // copy of its tuple, so moving the handler out of it is fine; `accept` and `reject` themselves
  // are already moved from.
  for (auto [button, label, cssClass, id, handler] :
       {std::tuple{&reject_, &texts.rejectLabel, theme::css::kDestructiveButton, "incoming_call.reject",
                   std::move(reject)},
        std::tuple{&accept_, &texts.acceptLabel, theme::css::kFilledButton, "incoming_call.accept",
                   std::move(accept)}}) {
    button->set_label(*label);
    button->set_size_request(120, -1);
    theme::setCssClass(*button, cssClass);
    setAccessibleName(*button, *label);
    setAutomationId(*button, id);
    // An empty callback leaves the button without a handler, since calling an empty std::function
    // would throw.
    if (handler) button->signal_clicked().connect(std::move(handler));
    buttons->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  row_.pack_start(*buttons, Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<AppCard>(row_, AppCardOptions{.padding = Insets::all(16)});
  pack_start(*card, Gtk::PACK_SHRINK);

  setAccessibleName(*this, texts.title + ". " + texts.body);
  markLiveRegion(*this, true);
  show_all();
}

// Walks Reject, then Accept, for Tab and the horizontal arrows. Returning false tells GTK that the
// focus leaves the banner, so the window can move on to the next widget.
bool IncomingCallBanner::on_focus(Gtk::DirectionType direction) {
  Gtk::Widget* const order[] = {&reject_, &accept_};
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  int step = 0;
  switch (direction) {
    case Gtk::DIR_TAB_FORWARD:
      step = 1;
      break;
    case Gtk::DIR_TAB_BACKWARD:
      step = -1;
      break;
    case Gtk::DIR_RIGHT:
      // Right-to-left layouts mirror the row and put Reject on the right, so there the right arrow
      // steps back.
      step = rtl ? -1 : 1;
      break;
    case Gtk::DIR_LEFT:
      step = rtl ? 1 : -1;
      break;
    default:
      return false;
  }
  int current = -1;
  for (int i = 0; i < 2; ++i) {
    if (order[i]->is_focus()) current = i;
  }
  // When neither button has the focus, moving forward enters at Reject and moving backward at
  // Accept. From Accept a forward step gives 2, which is out of range and lets the focus out.
  const int next = current < 0 ? (step > 0 ? 0 : 1) : current + step;
  if (next < 0 || next > 1) return false;
  order[next]->grab_focus();
  return true;
}

}  // namespace velmora::widgets
