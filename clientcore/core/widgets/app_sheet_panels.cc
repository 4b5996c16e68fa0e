#include "clientcore/core/widgets/app_sheet_panels.h"

#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {
namespace {

Gtk::Label* makeTitle(const std::string& text) {
  auto* title = Gtk::make_managed<Gtk::Label>(text);
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_hexpand(true);
  theme::applyTextRole(*title, theme::TextRole::titleLarge);
  theme::setCssClass(*title, theme::css::kTextPrimary);
  markHeading(*title);
  return title;
}

void scrollContent(Gtk::ScrolledWindow& scroller, Gtk::Widget& content) {
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller.set_propagate_natural_height(true);
  scroller.set_vexpand(true);
  content.set_margin_bottom(16);
  scroller.add(content);
  content.show();
  scroller.show();
}

}  // namespace

void setCornerRadius(Gtk::Widget& widget, int radius, bool topOnly) {
  if (radius == 20) return;
  auto provider = Gtk::CssProvider::create();
  const std::string r = std::to_string(radius) + "px";
  provider->load_from_data("* { border-radius: " + (topOnly ? r + " " + r + " 0 0" : r) + "; }");
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

AppBottomSheet::AppBottomSheet(Gtk::Widget& content, const SheetPanelOptions& options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  theme::setCssClass(*this, theme::css::kSheetPanel);
  setCornerRadius(*this, options.borderRadius, true);
  markDialog(*this, options.title.value_or(""));

  theme::setCssClass(handle_, theme::css::kSheetHandle);
  handle_.set_size_request(40, 4);
  handle_.set_halign(Gtk::ALIGN_CENTER);
  handle_.set_margin_top(8);
  handle_.set_margin_bottom(16);
  top_.pack_start(handle_, Gtk::PACK_SHRINK);
  if (options.title) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(24);
    row->set_margin_end(24);
    row->set_margin_bottom(16);
    row->pack_start(*makeTitle(*options.title), Gtk::PACK_EXPAND_WIDGET);
    if (options.trailing) row->pack_end(*options.trailing, Gtk::PACK_SHRINK);
    top_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  dragArea_.set_visible_window(false);
  dragArea_.add(top_);
  pack_start(dragArea_, Gtk::PACK_SHRINK);
  scrollContent(scroller_, content);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

AppDialogSheet::AppDialogSheet(Gtk::Widget& content, const SheetPanelOptions& options, bool showCloseButton,
                               const AppLocalizations& texts, engine::DialogHandle handle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  theme::setCssClass(*this, theme::css::kDialogPanel);
  setCornerRadius(*this, options.borderRadius, false);
  markDialog(*this, options.title.value_or(""));
  set_margin_top(0);
  auto* spacer = Gtk::make_managed<Gtk::Box>();
  spacer->set_size_request(-1, 16);
  pack_start(*spacer, Gtk::PACK_SHRINK);
  const bool header = options.title || (!options.trailing && showCloseButton);
  if (header) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(24);
    row->set_margin_end(12);
    row->set_margin_bottom(8);
    if (options.title) {
      row->pack_start(*makeTitle(*options.title), Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* gap = Gtk::make_managed<Gtk::Box>();
      gap->set_hexpand(true);
      row->pack_start(*gap, Gtk::PACK_EXPAND_WIDGET);
    }
    if (options.trailing) {
      row->pack_end(*options.trailing, Gtk::PACK_SHRINK);
    } else if (showCloseButton) {
      auto* close = Gtk::make_managed<Gtk::Button>();
      close->set_image(*makeGlyph(Glyph::close, 24));
      close->set_always_show_image(true);
      close->set_relief(Gtk::RELIEF_NONE);
      close->set_tooltip_text(texts.commonClose());
      close->set_valign(Gtk::ALIGN_START);
      setAccessibleName(*close, texts.commonClose());
      theme::setCssClass(*close, theme::css::kIconButton);
      close->signal_clicked().connect([handle] { handle.close(); });
      row->pack_end(*close, Gtk::PACK_SHRINK);
      close_ = close;
    }
    pack_start(*row, Gtk::PACK_SHRINK);
  }
  scrollContent(scroller_, content);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace velmora::widgets
