#include "clientcore/core/widgets/notification_views.h"

#include <algorithm>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

NotificationRow::NotificationRow(const std::string& message, NotificationKind kind)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), message_(message) {
  if (kind != NotificationKind::plain) {
    Gtk::Image* glyph =
        makeGlyph(kind == NotificationKind::error ? Glyph::warningCircle : Glyph::checkCircle, 20);
    theme::setCssClass(*glyph,
                       kind == NotificationKind::error ? theme::css::kDangerText : theme::css::kSuccessText);
    glyph->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*glyph, Gtk::PACK_SHRINK);
    glyph_ = glyph;
  }
  message_.set_xalign(0);
  message_.set_line_wrap(true);
  message_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  message_.set_hexpand(true);
  message_.set_max_width_chars(1);  // wraps to the width it is given rather than asking for its own
  theme::applyTextRole(message_, theme::TextRole::bodyMedium);
  theme::setCssClass(message_, theme::css::kTextPrimary);
  pack_start(message_, Gtk::PACK_EXPAND_WIDGET);
  set_valign(Gtk::ALIGN_CENTER);
}

ToastView::ToastView(const std::string& message, NotificationKind kind, const std::string& closeText,
                     std::function<void()> close, std::function<void()> moved)
    : kind_(kind),
      card_(Gtk::ORIENTATION_HORIZONTAL, 4),
      row_(message, kind),
      moved_(std::move(moved)),
      appear_(*this, Curve::easeOutCubic,
              [this](double v) {
                set_opacity(v);
                moved_();
              }),
      move_(*this, Curve::easeOutCubic, [this](double v) {
        top_ = fromTop_ + (topFor(index_) - fromTop_) * v;
        moved_();
      }) {
  set_visible_window(false);
  theme::setCssClass(card_, theme::css::kToast);
  if (kind == NotificationKind::error) theme::setCssClass(card_, theme::css::kToastError);
  card_.set_margin_start(kShadowMargin);
  card_.set_margin_end(kShadowMargin);
  card_.set_margin_top(kShadowMargin);
  card_.set_margin_bottom(kShadowMargin);
  close_.set_image(*makeGlyph(Glyph::close, 20));
  close_.set_relief(Gtk::RELIEF_NONE);
  close_.set_tooltip_text(closeText);
  close_.set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(close_, closeText);
  theme::setCssClass(close_, theme::css::kIconButton);
  theme::setCssClass(close_, "small");
  close_.signal_clicked().connect(std::move(close));
  card_.pack_start(row_, Gtk::PACK_EXPAND_WIDGET);
  card_.pack_start(close_, Gtk::PACK_SHRINK);
  markLiveRegion(card_, kind == NotificationKind::error);
  setAccessibleName(card_, message);
  add(card_);
  show_all();
  set_opacity(0);
}

void ToastView::setIndex(int index, std::chrono::milliseconds moveDuration) {
  if (index == index_ && !move_.running()) return;
  index_ = index;
  fromTop_ = top_;
  move_.set(0);
  move_.run(1, moveDuration);
}

void ToastView::enter(std::chrono::milliseconds duration) {
  top_ = fromTop_ = topFor(index_);
  appear_.set(0);
  appear_.run(1, duration);
}

void ToastView::leave(std::chrono::milliseconds duration, std::function<void()> gone) {
  if (leaving_) return;
  leaving_ = true;
  close_.set_sensitive(false);
  appear_.run(0, duration, std::move(gone));
}

SnackBarView::SnackBarView(const std::string& message, NotificationKind kind, std::function<void()> moved)
    : kind_(kind),
      bar_(Gtk::ORIENTATION_HORIZONTAL),
      row_(message, kind),
      moved_(std::move(moved)),
      appear_(*this, Curve::easeOut, [this](double v) {
        set_opacity(v);
        moved_();
      }) {
  set_visible_window(false);
  theme::setCssClass(bar_, theme::css::kSnackBar);
  bar_.set_margin_start(ToastView::kShadowMargin);
  bar_.set_margin_end(ToastView::kShadowMargin);
  bar_.set_margin_top(ToastView::kShadowMargin);
  bar_.set_margin_bottom(ToastView::kShadowMargin);
  bar_.pack_start(row_, Gtk::PACK_EXPAND_WIDGET);
  markLiveRegion(bar_, kind == NotificationKind::error);
  setAccessibleName(bar_, message);
  add(bar_);
  show_all();
  set_opacity(0);
}

void SnackBarView::enter(std::chrono::milliseconds duration) {
  appear_.set(0);
  appear_.run(1, duration);
}

void SnackBarView::leave(std::chrono::milliseconds duration, std::function<void()> gone) {
  appear_.run(0, duration, std::move(gone));
}

}  // namespace velmora::widgets
