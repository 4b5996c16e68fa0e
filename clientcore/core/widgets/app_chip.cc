#include "clientcore/core/widgets/app_chip.h"

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/contrast.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {

ChipColors chipColors(const theme::AppColors& colors, bool selected, std::optional<theme::Argb> color) {
  // The label keeps its colour where it reads well on the fill, and moves to the nearest readable tone of
  // it where it does not (white or the dark palette's white text on a light category colour).
  ChipColors chip;
  if (selected && !color) {
    chip = {colors.tint, colors.tint, colors.onTint};
  } else if (selected) {
    chip = {*color, *color, isEstimatedDark(*color) ? theme::argb(0xFFFFFFFF) : colors.textPrimary};
  } else if (!color) {
    chip = {colors.surfaceSunken, colors.divider, colors.textSecondary};
  } else {
    chip = {color->withOpacity(0.14), color->withOpacity(0.45), colors.foregroundFor(*color)};
  }
  chip.foreground = theme::readableOn(colors, chip.foreground, chip.fill);
  return chip;
}

AppChip::AppChip(const AppLocalizations& texts, AppChipOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), options_(std::move(options)) {
  theme::setCssClass(pill_, theme::css::kChip);
  const bool deletable = static_cast<bool>(options_.onDeleted);
  const bool interactive = options_.onTap || deletable;
  if (options_.icon) {
    Gtk::Image* icon = makeGlyph(*options_.icon, 16);
    hideFromAssistiveTechnology(*icon);
    content_.pack_start(*icon, Gtk::PACK_SHRINK);
  }
  label_.set_text(options_.label);
  theme::applyTextRole(label_, theme::TextRole::labelMedium);
  content_.pack_start(label_, Gtk::PACK_SHRINK);
  content_.set_valign(Gtk::ALIGN_CENTER);
  // Insets: 12 at the start; 12 at the end and 6 above and below without a delete button, 2 at the end
  // and none above and below with one (the button's 32-px target gives the height).
  content_.set_margin_start(12);
  content_.set_margin_end(deletable ? 2 : 12);
  content_.set_margin_top(deletable ? 0 : 6);
  content_.set_margin_bottom(deletable ? 0 : 6);
  const std::string name = options_.semanticLabel.value_or(options_.label);
  if (options_.onTap) {
    target_ = Gtk::make_managed<TapTarget>();
    theme::setCssClass(*target_, theme::css::kChipTapTarget);
    target_->add(content_);
    target_->setOnTap(options_.onTap);
    target_->setRole(TapTarget::Role::button);
    target_->setSelectedState(options_.selected);
    setAccessibleName(*target_, name);
    pill_.pack_start(*target_, Gtk::PACK_SHRINK);
  } else {
    pill_.pack_start(content_, Gtk::PACK_SHRINK);
    setAccessibleName(pill_, name);
    // A chip that only shows something is text, also inside a row that is one node.
    if (options_.semanticLabel) setAccessibleName(label_, name);
    keepInAccessibleRow(label_);
  }
  if (deletable) {
    delete_ = Gtk::make_managed<Gtk::Button>();
    delete_->set_image(*makeGlyph(Glyph::close, 16));
    delete_->set_always_show_image(true);
    delete_->set_relief(Gtk::RELIEF_NONE);
    const std::string tooltip = texts.commonRemoveLabel(name);
    delete_->set_tooltip_text(tooltip);
    setAccessibleName(*delete_, tooltip);
    theme::setCssClass(*delete_, theme::css::kChipDelete);
    delete_->set_valign(Gtk::ALIGN_CENTER);
    delete_->set_margin_end(2);
    delete_->signal_clicked().connect([this] {
      auto deleted = options_.onDeleted;
      deleted();
    });
    pill_.pack_start(*delete_, Gtk::PACK_SHRINK);
  }
  pill_.set_valign(Gtk::ALIGN_CENTER);
  pill_.set_halign(Gtk::ALIGN_START);
  pack_start(pill_, Gtk::PACK_SHRINK);
  if (interactive) set_size_request(-1, 48);
  set_valign(Gtk::ALIGN_CENTER);
  palette_ = followPalette(*this, [this](const theme::AppColors& colors, theme::Brightness brightness) {
    restyle(colors, brightness);
  });
  show_all();
}

void AppChip::setSelected(bool selected) {
  options_.selected = selected;
  if (target_) target_->setSelectedState(selected);
  restyle(theme::AppTheme::colorsOf(*this), theme::AppTheme::brightnessOf(*this));
}

void AppChip::restyle(const theme::AppColors& colors, theme::Brightness brightness) {
  std::optional<theme::Argb> color;
  if (options_.color) color = options_.color->resolve(colors, brightness);
  colors_ = chipColors(colors, options_.selected, color);
  setWidgetCss(pill_, "background-color: " + colors_.fill.css() + "; border-color: " + colors_.border.css() +
                          "; color: " + colors_.foreground.css() + ";");
  theme::setCssClass(pill_, "selected", options_.selected);
}

}  // namespace velmora::widgets
