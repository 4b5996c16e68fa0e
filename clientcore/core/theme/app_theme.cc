#include "clientcore/core/theme/app_theme.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <pango/pangocairo.h>

#include <string>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"

namespace velmora::theme {
namespace {

constexpr const char* kScreenKey = "velmora-app-theme";

// A stylesheet with a fault still installs every rule before it; the fault is logged by the parsing-error
// handler.
void load(const Glib::RefPtr<Gtk::CssProvider>& provider, const std::string& css) {
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error&) {
  }
}

const std::string& sheet(Brightness brightness) {
  static const std::string light = appStylesheet(AppColors::light(), Brightness::light);
  static const std::string dark = appStylesheet(AppColors::dark(), Brightness::dark);
  return brightness == Brightness::dark ? dark : light;
}

}  // namespace

AppTheme::AppTheme(Glib::RefPtr<Gdk::Screen> screen, std::shared_ptr<DesktopAppearance> desktop,
                   ThemeMode mode, std::chrono::milliseconds transition)
    : screen_(std::move(screen)),
      desktop_(std::move(desktop)),
      mode_(mode),
      transition_(transition),
      provider_(Gtk::CssProvider::create()) {
  provider_->signal_parsing_error().connect([](const Glib::RefPtr<const Gtk::CssSection>& section,
                                               const Glib::Error& error) {
    devWarn(
        "The stylesheet has a fault", "AppTheme",
        {{"line", section ? static_cast<int>(section->get_start_line()) + 1 : 0}, {"error", error.what()}});
  });
  brightness_ = mode_ == ThemeMode::dark || (mode_ == ThemeMode::system && desktop_->prefersDark())
                    ? Brightness::dark
                    : Brightness::light;
  load(provider_, sheet(brightness_));
  Gtk::StyleContext::add_provider_for_screen(screen_, provider_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data(G_OBJECT(screen_->gobj()), kScreenKey, this);
  // Selectable text (answers, transcripts) keeps its selection as the user made it: reaching it with the
  // keyboard selects nothing by itself.
  if (Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_for_screen(screen_)) {
    settings->property_gtk_label_select_on_focus() = false;
  }
  desktopChanges_ = desktop_->changes().listen([this] { update(); });
}

AppTheme::~AppTheme() {
  desktopChanges_.reset();
  frames_.stop();
  if (g_object_get_data(G_OBJECT(screen_->gobj()), kScreenKey) == this)
    g_object_set_data(G_OBJECT(screen_->gobj()), kScreenKey, nullptr);
  Gtk::StyleContext::remove_provider_for_screen(screen_, provider_);
}

void AppTheme::setMode(ThemeMode mode) {
  mode_ = mode;
  update();
}

const std::string& AppTheme::stylesheet() const { return transitioning() ? shownSheet_ : sheet(brightness_); }

void AppTheme::update() {
  const Brightness next = mode_ == ThemeMode::dark || (mode_ == ThemeMode::system && desktop_->prefersDark())
                              ? Brightness::dark
                              : Brightness::light;
  if (next == brightness_) return;
  if (transition_.count() <= 0) {
    brightness_ = next;
    load(provider_, sheet(brightness_));
    changes_.emit(brightness_);
    return;
  }
  // A change in the middle of a transition eases on from the palette shown at that moment.
  from_ = colors();
  fromBrightness_ = brightness_;
  shown_ = from_;
  shownSheet_ = stylesheet();
  brightness_ = next;
  start_ = engine::Clock::current().now();
  frames_.start(kFrameInterval, [this] { frame(); });
}

void AppTheme::frame() {
  const double t = std::chrono::duration<double>(engine::Clock::current().now() - start_) /
                   std::chrono::duration<double>(transition_);
  if (t >= 1) {
    frames_.stop();
    load(provider_, sheet(brightness_));
  } else {
    shown_ = from_.lerp(AppColors::of(brightness_), t);
    // The rules that depend on the brightness (the accent as text, the icon tones) switch halfway, as the
    // gradients do.
    shownSheet_ = appStylesheet(shown_, t < 0.5 ? fromBrightness_ : brightness_);
    load(provider_, shownSheet_);
  }
  changes_.emit(brightness_);
}

AppTheme* AppTheme::of(const Gtk::Widget& widget) {
  GdkScreen* screen = gtk_widget_get_screen(const_cast<GtkWidget*>(widget.gobj()));
  return screen ? static_cast<AppTheme*>(g_object_get_data(G_OBJECT(screen), kScreenKey)) : nullptr;
}

const AppColors& AppTheme::colorsOf(const Gtk::Widget& widget) {
  AppTheme* theme = of(widget);
  return theme ? theme->colors() : AppColors::dark();
}

Brightness AppTheme::brightnessOf(const Gtk::Widget& widget) {
  AppTheme* theme = of(widget);
  return theme ? theme->brightness() : Brightness::dark;
}

engine::Task<void> AppTheme::preloadFonts() {
  // The typeface is installed with the program, so no font is ever pending: the family is resolved once
  // (which waits for the font configuration that the launcher has Pango load at start-up, or starts it),
  // and each weight and size is matched when text first uses it. Matching every role of the type scale here
  // cost tens of milliseconds before the first screen, most of it for roles the sign-in page never shows.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  std::string families(kFontFamilies);
  std::erase(families, '"');
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, families.c_str());
  pango_font_description_set_weight(description,
                                    static_cast<PangoWeight>(textStyle(TextRole::bodyMedium).weight));
  pango_font_description_set_absolute_size(description, textStyle(TextRole::bodyMedium).size * PANGO_SCALE);
  if (PangoFont* font = pango_font_map_load_font(map, context, description)) g_object_unref(font);
  pango_font_description_free(description);
  g_object_unref(context);
  co_return;
}

void applyTextRole(Gtk::Widget& widget, TextRole role) {
  auto style = widget.get_style_context();
  for (TextRole other : allTextRoles()) {
    if (other != role) style->remove_class(std::string(cssClass(other)));
  }
  style->add_class(std::string(cssClass(role)));
}

void setCssClass(Gtk::Widget& widget, std::string_view name, bool on) {
  if (on)
    widget.get_style_context()->add_class(std::string(name));
  else
    widget.get_style_context()->remove_class(std::string(name));
}

}  // namespace velmora::theme
