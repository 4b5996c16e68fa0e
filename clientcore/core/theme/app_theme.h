#pragma once

// AppTheme: the one theme of the app on a screen. It installs the stylesheet generated from the design tokens
// (AppStylesheet) as a CSS provider of the screen, picks the light or the dark palette by the theme mode
// (system follows the desktop's preference through DesktopAppearance, light and dark hold), and tells its
// listeners when the palette changed. Code that draws with Cairo reads the palette with colorsOf(widget).
//
// A theme made with a transition eases from the palette shown to the new one over that time, linearly, when
// the brightness changes (the user's mode or the desktop's preference): on every frame (the engine clock's
// timers, kFrameInterval apart) the palette between the two is shown and announced, gradients and shadows
// switching halfway (AppColors::lerp). The app's theme takes kModeTransition; without one (the default) the
// change is at once.
//
// The start-up code owns the AppTheme for the life of the window; the two stylesheets are generated once.
// While one is installed, the screen carries it (as GObject data), so that colorsOf finds the palette of any
// widget on that screen; without one the dark palette answers.

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <memory>
#include <string>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/desktop_appearance.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/theme/theme_mode.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"

namespace velmora::theme {

class AppTheme {
 public:
  static constexpr std::chrono::milliseconds kModeTransition{200};
  static constexpr std::chrono::milliseconds kFrameInterval{16};

  AppTheme(Glib::RefPtr<Gdk::Screen> screen, std::shared_ptr<DesktopAppearance> desktop,
           ThemeMode mode = ThemeMode::system, std::chrono::milliseconds transition = {});
  ~AppTheme();
  AppTheme(const AppTheme&) = delete;
  AppTheme& operator=(const AppTheme&) = delete;

  ThemeMode mode() const { return mode_; }
  // The user's choice; a change of the palette restyles every widget of the screen at once.
  void setMode(ThemeMode mode);
  // The brightness of the mode, at once; the palette may still be on its way to it.
  Brightness brightness() const { return brightness_; }
  // The palette shown now.
  const AppColors& colors() const { return transitioning() ? shown_ : AppColors::of(brightness_); }
  bool transitioning() const { return frames_.running(); }
  DesktopAppearance& desktop() { return *desktop_; }
  // The CSS installed now.
  const std::string& stylesheet() const;

  // After the palette changed (with the new brightness), also on every frame of a transition.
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
  void frame();

  Glib::RefPtr<Gdk::Screen> screen_;
  std::shared_ptr<DesktopAppearance> desktop_;
  ThemeMode mode_;
  std::chrono::milliseconds transition_;
  Brightness brightness_ = Brightness::light;
  // A transition: from what palette (and the brightness of its rules), since when, and the palette and
  // stylesheet of its latest frame.
  AppColors from_;
  Brightness fromBrightness_ = Brightness::light;
  engine::Clock::TimePoint start_{};
  AppColors shown_;
  std::string shownSheet_;
  engine::PeriodicTimer frames_;
  Glib::RefPtr<Gtk::CssProvider> provider_;
  engine::Subscription desktopChanges_;
  engine::Broadcast<Brightness> changes_;
};

// Gives the widget the class of a text role (and takes the other roles' classes away).
void applyTextRole(Gtk::Widget& widget, TextRole role);
// Adds or removes a CSS class.
void setCssClass(Gtk::Widget& widget, std::string_view name, bool on = true);

}  // namespace velmora::theme
