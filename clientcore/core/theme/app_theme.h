#pragma once

// AppTheme: the one theme of the app on a screen. It installs the stylesheet generated from the design tokens
// (AppStylesheet) as a CSS provider of the screen, picks the light or the dark palette by the theme mode
// (system follows the desktop's preference through DesktopAppearance, light and dark hold), and tells its
// listeners when the palette changed. Code that draws with Cairo reads the palette with colorsOf(widget).
//
// The start-up code owns the AppTheme for the life of the window; the two stylesheets are generated once.
// While one is installed, the screen carries it (as GObject data), so that colorsOf finds the palette of any
// widget on that screen; without one the dark palette answers.

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

#include <memory>
#include <string>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/desktop_appearance.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/theme/theme_mode.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"

namespace velmora::theme {

class AppTheme {
 public:
  AppTheme(Glib::RefPtr<Gdk::Screen> screen, std::shared_ptr<DesktopAppearance> desktop,
           ThemeMode mode = ThemeMode::system);
  ~AppTheme();
  AppTheme(const AppTheme&) = delete;
  AppTheme& operator=(const AppTheme&) = delete;

  ThemeMode mode() const { return mode_; }
  // The user's choice; a change of the palette restyles every widget of the screen at once.
  void setMode(ThemeMode mode);
  Brightness brightness() const { return brightness_; }
  const AppColors& colors() const { return AppColors::of(brightness_); }
  DesktopAppearance& desktop() { return *desktop_; }
  // The CSS installed now.
  const std::string& stylesheet() const;

  // After the palette changed (with the new brightness).
  engine::Broadcast<Brightness>& changes() { return changes_; }

  // The theme installed on the widget's screen, or null.
  static AppTheme* of(const Gtk::Widget& widget);
  // The palette of the theme of the widget's screen; the dark palette when there is none.
  static const AppColors& colorsOf(const Gtk::Widget& widget);
  static Brightness brightnessOf(const Gtk::Widget& widget);

  // Resolves the type scale's family once through the font map (the weights are matched as text uses
  // them). Quick (the fonts are local, nothing is pending); never fails.
  static engine::Task<void> preloadFonts();

 private:
  void update();

  Glib::RefPtr<Gdk::Screen> screen_;
  std::shared_ptr<DesktopAppearance> desktop_;
  ThemeMode mode_;
  Brightness brightness_ = Brightness::light;
  Glib::RefPtr<Gtk::CssProvider> provider_;
  engine::Subscription desktopChanges_;
  engine::Broadcast<Brightness> changes_;
};

// Gives the widget the class of a text role (and takes the other roles' classes away).
void applyTextRole(Gtk::Widget& widget, TextRole role);
// Adds or removes a CSS class.
void setCssClass(Gtk::Widget& widget, std::string_view name, bool on = true);

}  // namespace velmora::theme
