/*
 * Builds the about page once, in the constructor: the logo, the name and, when one could be read,
 * the version, followed by a card with the licence row. The version text is worked out first and
 * kept in version_, because both the label and the dialog of openLicenses() use it; an empty
 * version_ stands for "unknown" in both places. The dialog is independent of the page once it is
 * shown and frees itself after its response.
 */
#include "clientcore/features/settings/about_screen.h"

#include <glibmm/main.h>
#include <gtkmm/aboutdialog.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <array>

#include "clientcore/core/config/env.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/velmora_logo.h"

namespace velmora::settings {

namespace {

constexpr const char* kProductName = "Velmora";
constexpr int kLogoWidth = 64;

// The open-source components the application is built with, as the licence page lists them.
struct Component {
  const char* name;
  const char* licence;
};
// The size is written out and has to follow the list. With an entry too many the array does not
// compile; with one too few the last element holds null pointers, which licenceText() would turn
// into strings.
constexpr std::array<Component, 16> kComponents = {{
    {"GTK, GDK and gtkmm", "LGPL-2.1-or-later"},
    {"GLib, GObject and GIO", "LGPL-2.1-or-later"},
    {"libsoup", "LGPL-2.0-or-later"},
    {"GStreamer", "LGPL-2.1-or-later"},
    {"ICU", "Unicode-3.0"},
    {"libphonenumber", "Apache-2.0"},
    {"SQLite", "Public domain"},
    {"libsodium", "ISC"},
    {"libsecret", "LGPL-2.1-or-later"},
    {"librsvg", "LGPL-2.1-or-later"},
    {"libqrencode", "LGPL-2.1-or-later"},
    {"MD4C", "MIT"},
    {"PCRE2", "BSD-3-Clause"},
    {"Ayatana AppIndicator", "LGPL-2.1-or-later"},
    {"JSON for Modern C++", "MIT"},
    {"Phosphor Icons", "MIT"},
}};

std::string licenceText() {
  std::string text;
  for (const Component& component : kComponents) {
    if (!text.empty()) text += '\n';
    // The conversion to std::string is needed because two C strings cannot be joined with +. The
    // first line comes out as "GTK, GDK and gtkmm: LGPL-2.1-or-later".
    text += std::string(component.name) + ": " + component.licence;
  }
  return text;
}

}  // namespace

std::string AboutScreen::versionTextOf(const std::string& version, std::int64_t build) {
  // A build number alone is not shown: an empty version with build 118 gives an empty text, not "
  // (118)".
  if (version.empty()) return {};
  return version + " (" + std::to_string(build) + ")";
}

// The base class takes its title from texts before the member texts_ takes over the pointer. The
// parameter is null from then on, which is why the body reads the texts through texts_.
AboutScreen::AboutScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context)
    : SettingsPage(*texts, context, texts->settingsRowAbout(), "settings.about"), texts_(std::move(texts)) {
  const AppLocalizations& t = *texts_;
  // A version that cannot be read must not keep the page from opening, so the exception ends here
  // and version_ stays empty.
  try {
    version_ = versionTextOf(Env::appVersion(), Env::appBuild());
  } catch (const std::exception&) {
    version_.clear();
  }

  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  head->set_margin_top(24);
  head->set_margin_bottom(24);
  // The app's own mark over its name, as on the sign-in forms.
  auto* logo = Gtk::make_managed<widgets::VelmoraLogo>(kLogoWidth);
  logo->set_halign(Gtk::ALIGN_CENTER);
  logo->set_margin_bottom(8);
  widgets::setAutomationId(*logo, "settings.about.logo");
  head->pack_start(*logo, Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Label>(kProductName);
  theme::applyTextRole(*name, theme::TextRole::headlineSmall);
  widgets::setAutomationId(*name, "settings.about.name");
  head->pack_start(*name, Gtk::PACK_SHRINK);
  if (!version_.empty()) {
    auto* version = Gtk::make_managed<Gtk::Label>(t.aboutVersion(version_));
    version->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    // Selectable for copying with the pointer, but never a stop of the keyboard's focus: a focused label
    // shows a text caret in a text that cannot be edited.
    version->set_selectable(true);
    version->set_can_focus(false);
    widgets::setAutomationId(*version, "settings.about.version");
    head->pack_start(*version, Gtk::PACK_SHRINK);
  }
  column().pack_start(*head, Gtk::PACK_SHRINK);

  auto* licences = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::info,
                                     .title = t.aboutOpenSourceLicenses(),
                                     .chevron = true,
                                     .onTap = [this] { openLicenses(); }});
  widgets::setAutomationId(licences->target(), "settings.about.licenses");
  column().pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{licences}),
                      Gtk::PACK_SHRINK);
  // GTK 3 widgets start out hidden, so the finished tree has to be shown explicitly.
  show_all();
}

void AboutScreen::openLicenses() {
  // The toolkit's own licence page, over the window the screen is in; it closes itself.
  auto* dialog = new Gtk::AboutDialog();
  dialog->set_program_name(kProductName);
  dialog->set_version(version_);
  dialog->set_copyright(texts_->aboutLegalese());
  dialog->set_license(licenceText());
  dialog->set_wrap_license(true);
  dialog->set_logo_icon_name("");
  dialog->set_name("settings.about.licenses.dialog");
  // get_toplevel() returns the topmost ancestor even if that is no window, hence the cast and the
  // second check. Without a window the dialog still opens, but is neither modal nor attached to
  // one.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel()); window && window->get_is_toplevel()) {
    dialog->set_transient_for(*window);
    dialog->set_modal(true);
  }
  // Freed from the main loop, after the response has been handled.
  dialog->signal_response().connect([dialog](int) {
    // The handler holds the dialog pointer and not the page, so closing works even if the screen
    // has been destroyed in the meantime.
    dialog->hide();
    // No container owns a top-level window made with new, so this delete is its counterpart.
    // Deleting directly in the handler would destroy the dialog while it is still emitting the
    // signal.
    Glib::signal_idle().connect_once([dialog] { delete dialog; });
  });
  dialog->show();
}

}  // namespace velmora::settings
