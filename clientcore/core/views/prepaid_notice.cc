/*
 * Lays out a notice as an icon beside a column of lines, and fills that column from billing
 * content. The PrepaidNotice constructor places the message first and an optional control after
 * it. makeBillingNotice() passes no control, because its note and warning have to come between
 * message and button; it adds them through column() and packs the button last.
 */
#include "clientcore/core/views/prepaid_notice.h"

#include <gtkmm/button.h>

#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

namespace {

namespace css = theme::css;
using theme::TextRole;

constexpr int kIconSize = 20;

// A value without a case of its own takes the information glyph, the same one the constructor uses
// when no icon is given.
Glyph glyphOf(BillingNoticeIcon icon) {
  switch (icon) {
    case BillingNoticeIcon::info:
      return Glyph::info;
    case BillingNoticeIcon::review:
      return Glyph::shieldCheck;
    case BillingNoticeIcon::warning:
      return Glyph::warning;
    case BillingNoticeIcon::calendar:
      return Glyph::calendarBlank;
  }
  return Glyph::info;
}

}  // namespace

PrepaidNotice::PrepaidNotice(PrepaidNoticeOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), column_(Gtk::ORIENTATION_VERTICAL, 6) {
  theme::setCssClass(*this, css::kCard);
  // The box has no border of its own: the 14 pixel margins on the icon and the column make the
  // inner space, which lets one side be changed alone.
  set_border_width(0);
  set_margin_top(0);
  Gtk::Image* icon = makeGlyph(options.icon.value_or(Glyph::info), kIconSize);
  theme::setCssClass(*icon, css::kTextSecondary);
  hideFromAssistiveTechnology(*icon);
  // Holds the icon at the top beside the first line when the column grows taller.
  icon->set_valign(Gtk::ALIGN_START);
  icon->set_margin_start(14);
  icon->set_margin_top(14);
  pack_start(*icon, Gtk::PACK_SHRINK);
  message_ = makeDomainLabel(options.message, TextRole::bodySmall, css::kTextSecondary);
  if (options.semanticsId) setAutomationId(*message_, *options.semanticsId);
  column_.pack_start(*message_, Gtk::PACK_SHRINK);
  if (options.action) {
    options.action->set_halign(Gtk::ALIGN_START);
    column_.pack_start(*options.action, Gtk::PACK_SHRINK);
  }
  column_.set_margin_top(14);
  column_.set_margin_bottom(14);
  column_.set_margin_end(14);
  pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

PrepaidNotice* makeBillingNotice(const BillingNoticeContent& content, BillingNoticeHandler onAction) {
  Gtk::Button* button = nullptr;
  if (content.button) {
    button = Gtk::make_managed<Gtk::Button>(content.button->label);
    theme::setCssClass(*button, css::kTextButton);
    setAutomationId(*button, content.button->semanticsId);
    // The action and link are captured by value because content is only a reference and may be
    // gone when the click comes. With an empty handler a click does nothing.
    button->signal_clicked().connect(
        [onAction, action = content.button->action, link = content.button->link] {
          if (onAction) onAction(action, link);
        });
  }
  auto* notice = Gtk::make_managed<PrepaidNotice>(
      PrepaidNoticeOptions{content.message, glyphOf(content.icon), nullptr, content.semanticsId});
  // The message has position 0. With both lines present the note takes 1 and the warning 2; a
  // warning without a note takes 1.
  int position = 1;
  if (content.note) {
    Gtk::Label* note = makeDomainLabel(*content.note, TextRole::bodySmall, css::kTextSecondary);
    notice->column().pack_start(*note, Gtk::PACK_SHRINK);
    notice->column().reorder_child(*note, position++);
  }
  if (content.warning) {
    Gtk::Label* warning = makeDomainLabel(*content.warning, TextRole::bodySmall, css::kWarningText);
    notice->column().pack_start(*warning, Gtk::PACK_SHRINK);
    notice->column().reorder_child(*warning, position++);
  }
  if (button) {
    button->set_halign(Gtk::ALIGN_START);
    notice->column().pack_start(*button, Gtk::PACK_SHRINK);
    // The button's own padding stands below its label: the box keeps the same room under it.
    notice->column().set_margin_bottom(6);
  }
  // The constructor's own show_all() ran before these lines and the button were added, so they
  // need this one to appear.
  notice->show_all();
  return notice;
}

}  // namespace velmora::widgets
