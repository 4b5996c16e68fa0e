/*
 * Builds pages that lay glass surfaces over rows of text, one with the desktop title bar and one
 * without. Registration builds nothing: addGlassSpecimens stores two lambdas, and running one
 * calls chromePage, which makes a fresh widget tree. In that tree backdrop() is the overlay's main
 * child and the glass column is drawn over it. The widgets are managed, so the container each one
 * is added to takes over its lifetime.
 */
#include "tools/gallery/glass_specimens.h"

#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/widgets/glass/app_glass_container.h"
#include "clientcore/core/widgets/glass/glass_controls.h"
#include "tools/gallery/specimen_parts.h"

namespace velmora::gallery {
namespace {

// The lookup runs on the first call, and later calls return the same shared catalogue.
std::shared_ptr<const AppLocalizations> texts() {
  static const std::shared_ptr<const AppLocalizations> english =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return english;
}

// Rows of page text behind the glass, so that the frost has something to blur.
Gtk::Widget* backdrop() {
  auto* rows = column(12);
  rows->set_margin_start(24);
  rows->set_margin_end(24);
  rows->set_margin_top(24);
  const char* lines[] = {"Booked a cleaning for Thursday", "Answered a question about parking",
                         "Took a message for Sam", "Rescheduled the 3 pm meeting"};
  // Six rows come from four strings: i % 4 wraps, so rows 4 and 5 repeat the first two. Odd rows
  // take the accent colour.
  for (int i = 0; i < 6; ++i) {
    rows->pack_start(*text(lines[i % 4], theme::TextRole::titleLarge,
                           i % 2 ? theme::css::kAccentText : theme::css::kTextPrimary),
                     Gtk::PACK_SHRINK);
  }
  return rows;
}

Gtk::Widget* chromePage(bool wide) {
  auto* page = column();
  if (wide) {
    page->pack_start(
        *Gtk::make_managed<widgets::DesktopTitleBar>(
            texts(), nullptr,
            widgets::TitleBarActions{.toggleSidebar = [] {}, .goBack = [] {}, .checkForUpdates = [] {}}),
        Gtk::PACK_SHRINK);
  }
  auto* stage = Gtk::make_managed<Gtk::Overlay>();
  stage->add(*backdrop());
  auto* glass = column(16);
  // The side margins leave 1100 - 240 = 860 px for the glass on the wide page and 420 - 48 = 372
  // px on the compact one.
  glass->set_margin_start(wide ? 120 : 24);
  glass->set_margin_end(wide ? 120 : 24);
  glass->set_margin_top(56);
  // Without this the column would fill the overlay's whole height.
  glass->set_valign(Gtk::ALIGN_START);
  auto* frosted = Gtk::make_managed<widgets::AppGlassContainer>(
      widgets::GlassStyle{.height = 120, .padding = widgets::Insets::all(16), .radius = 20, .blur = true});
  frosted->add(*text("Frosted glass", theme::TextRole::titleMedium));
  glass->pack_start(*frosted, Gtk::PACK_SHRINK);
  auto* capsule = Gtk::make_managed<widgets::GlassCapsule>(*Gtk::make_managed<widgets::GlassSearchField>(
      widgets::GlassSearchFieldOptions{.hint = "Search months", .closeTooltip = texts()->commonClose()}));
  // An explicit false stops an expand flag set on a child from passing up through the capsule. The
  // -1 below leaves the width unset.
  capsule->set_vexpand(false);
  capsule->set_size_request(-1, 48);
  glass->pack_start(*capsule, Gtk::PACK_SHRINK);
  auto* plain = Gtk::make_managed<widgets::AppGlassContainer>(
      widgets::GlassStyle{.padding = widgets::Insets::all(16), .radius = 16});
  plain->add(*text("Plain surface", theme::TextRole::bodyMedium));
  glass->pack_start(*plain, Gtk::PACK_SHRINK);
  auto* tinted = Gtk::make_managed<widgets::AppGlassContainer>(
      widgets::GlassStyle{.padding = widgets::Insets::symmetric(20, 4),
                          .radius = 28,
                          .tint = widgets::ThemeColor::role(&theme::AppColors::tint)});
  tinted->add(*text("Tinted plain surface", theme::TextRole::bodyMedium));
  glass->pack_start(*tinted, Gtk::PACK_SHRINK);
  auto* fab = Gtk::make_managed<widgets::GlassFab>(widgets::Glyph::pencilSimple, "New message", [] {});
  fab->set_halign(Gtk::ALIGN_END);
  glass->pack_start(*fab, Gtk::PACK_SHRINK);
  stage->add_overlay(*glass);
  page->pack_start(*stage, Gtk::PACK_EXPAND_WIDGET);
  return page;
}

}  // namespace

void addGlassSpecimens(std::vector<Specimen>& out) {
  out.push_back(
      {"glass-chrome-wide", "Title bar and glass", 1100, 640, [] { return chromePage(true); }, nullptr});
  out.push_back(
      {"glass-chrome-compact", "Glass, compact", 420, 760, [] { return chromePage(false); }, nullptr});
}

}  // namespace velmora::gallery
