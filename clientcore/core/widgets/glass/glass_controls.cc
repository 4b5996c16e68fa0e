#include "clientcore/core/widgets/glass/glass_controls.h"

#include <gtkmm/image.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

GlassFab::GlassFab(Glyph icon, const std::string& tooltip, std::function<void()> onPressed)
    : onPressed_(std::move(onPressed)) {
  theme::setCssClass(*this, theme::css::kFilledButton);
  theme::setCssClass(*this, "circular");
  set_size_request(kSize, kSize);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  set_image(*makeGlyph(icon, kIconSize));
  set_always_show_image(true);
  set_tooltip_text(tooltip);
  setAccessibleName(*this, tooltip);
}

void GlassFab::on_clicked() {
  if (onPressed_) onPressed_();
}

GlassSearchField::GlassSearchField(GlassSearchFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), options_(std::move(options)) {
  if (!options_.controller) options_.controller = std::make_shared<TextController>();
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_FILL);
  set_margin_start(16);
  set_margin_end(4);

  auto* magnifier = makeGlyph(Glyph::magnifyingGlass, kIconSize);
  theme::setCssClass(*magnifier, theme::css::kTextSecondary);
  magnifier->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*magnifier, Gtk::PACK_SHRINK);

  entry_ = Gtk::make_managed<Gtk::Entry>();
  entry_->set_has_frame(false);
  theme::setCssClass(*entry_, theme::css::kSearchField);
  theme::setCssClass(*entry_, theme::css::kTextPrimary);
  entry_->set_placeholder_text(options_.hint);
  entry_->set_input_purpose(options_.keyboardType);
  entry_->set_input_hints(options_.autocorrect ? Gtk::INPUT_HINT_SPELLCHECK : Gtk::INPUT_HINT_NO_SPELLCHECK);
  entry_->set_activates_default(false);
  entry_->set_text(options_.controller->text());
  entry_->set_margin_start(8);
  entry_->set_valign(Gtk::ALIGN_CENTER);
  setAccessibleName(*entry_, options_.hint);
  pack_start(*entry_, Gtk::PACK_EXPAND_WIDGET);

  entry_->signal_changed().connect([this] {
    const std::string text = entry_->get_text();
    options_.controller->setText(text);
    if (options_.onChanged) options_.onChanged(text);
  });
  entry_->signal_activate().connect([this] {
    if (options_.onSubmitted) options_.onSubmitted(entry_->get_text());
  });
  following_ = options_.controller->changes().listen([this](const std::string& text) {
    if (entry_->get_text() != text) entry_->set_text(text);
  });

  for (Gtk::Widget* extra : options_.trailing) {
    if (extra) pack_start(*extra, Gtk::PACK_SHRINK);
  }

  close_ = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*close_, theme::css::kIconButton);
  theme::setCssClass(*close_, theme::css::kTextSecondary);
  close_->set_relief(Gtk::RELIEF_NONE);
  close_->set_image(*makeGlyph(Glyph::close, kIconSize));
  close_->set_size_request(kCloseSide, kCloseSide);
  close_->set_valign(Gtk::ALIGN_CENTER);
  close_->set_tooltip_text(options_.closeTooltip);
  setAccessibleName(*close_, options_.closeTooltip);
  setAutomationId(*close_, "search.close");
  close_->signal_clicked().connect([this] {
    if (options_.onClose) options_.onClose();
  });
  pack_start(*close_, Gtk::PACK_SHRINK);
  show_all();
}

void GlassSearchField::on_map() {
  Gtk::Box::on_map();
  if (options_.autofocus && !focusedOnce_) {
    focusedOnce_ = true;
    entry_->grab_focus();
  }
}

}  // namespace velmora::widgets
