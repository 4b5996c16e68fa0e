#include "clientcore/core/widgets/empty_state.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"

namespace velmora::widgets {
namespace {

Gtk::Button* actionButton(const std::string& label, std::string_view style, std::optional<Glyph> icon) {
  auto* button = icon ? Gtk::make_managed<Gtk::Button>() : Gtk::make_managed<Gtk::Button>(label);
  theme::setCssClass(*button, style);
  if (icon) setGlyphAndLabel(*button, *icon, 20, label);
  setAccessibleName(*button, label);
  return button;
}

}  // namespace

Gtk::Widget* makeStatusIcon(Glyph glyph) {
  auto* well = Gtk::make_managed<Gtk::Box>();
  theme::setCssClass(*well, theme::css::kAvatar);
  well->set_size_request(64, 64);
  well->set_halign(Gtk::ALIGN_CENTER);
  Gtk::Image* image = makeGlyph(glyph, 32);
  theme::setCssClass(*image, theme::css::kTextSecondary);
  image->set_halign(Gtk::ALIGN_CENTER);
  image->set_valign(Gtk::ALIGN_CENTER);
  well->pack_start(*image, Gtk::PACK_EXPAND_WIDGET);
  well->show_all();
  return well;
}

void centreStatusBlock(Gtk::Box& block, int maxWidthChars) {
  block.set_halign(Gtk::ALIGN_CENTER);
  block.set_valign(Gtk::ALIGN_CENTER);
  for (Gtk::Widget* child : block.get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
      label->set_xalign(0.5);
      label->set_justify(Gtk::JUSTIFY_CENTER);
      label->set_max_width_chars(maxWidthChars);
    } else {
      child->set_halign(Gtk::ALIGN_CENTER);
    }
  }
}

EmptyState::EmptyState(EmptyStateOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), title_(options.title) {
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
  applyInsets(*this, options.padding);
  if (options.icon) {
    icon_ = makeStatusIcon(*options.icon);
    icon_->set_margin_bottom(16);
    pack_start(*icon_, Gtk::PACK_SHRINK);
  }

  title_.set_xalign(0);
  title_.set_line_wrap(true);
  title_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  theme::applyTextRole(title_, theme::TextRole::titleMedium);
  theme::setCssClass(title_, theme::css::kTextPrimary);
  markHeading(title_);
  pack_start(title_, Gtk::PACK_SHRINK);

  if (options.message) {
    message_ = Gtk::make_managed<Gtk::Label>(*options.message);
    message_->set_xalign(0);
    message_->set_line_wrap(true);
    message_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    message_->set_margin_top(4);
    theme::applyTextRole(*message_, theme::TextRole::bodyMedium);
    theme::setCssClass(*message_, theme::css::kTextSecondary);
    pack_start(*message_, Gtk::PACK_SHRINK);
  }

  const bool primary = options.actionLabel && options.onAction;
  const bool secondary = options.secondaryActionLabel && options.onSecondaryAction;
  if (primary || secondary) {
    auto* row = Gtk::make_managed<WrapBox>(8, 8);
    row->set_margin_top(16);
    if (primary) {
      primary_ = actionButton(*options.actionLabel,
                              options.outlined ? theme::css::kOutlinedButton : theme::css::kFilledButton,
                              options.actionIcon);
      primary_->signal_clicked().connect(options.onAction);
      row->append(*primary_);
    }
    if (secondary) {
      secondary_ = actionButton(*options.secondaryActionLabel, theme::css::kTextButton, std::nullopt);
      secondary_->signal_clicked().connect(options.onSecondaryAction);
      row->append(*secondary_);
    }
    actions_ = row;
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  if (icon_) centreStatusBlock(*this);
  show_all();
}

}  // namespace velmora::widgets
