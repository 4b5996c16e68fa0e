// velmora-gallery: every component of the kit in every state, in the light and the dark palette.
//
//   velmora-gallery                       a window: pick a specimen on the left, the palette in the header
//   velmora-gallery --screenshots <dir>   writes <dir>/<specimen>-light.png and -dark.png, then exits
//
// The screenshots are rendered offscreen (Gtk::OffscreenWindow) with animations off, so that each shows the
// component at rest; the test run writes them to build/screenshots/gallery/.

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/main.h>
#include <gtkmm/offscreenwindow.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/logging/task_failure_logging.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/glyph.h"
#include "engine/async/spawn.h"
#include "tools/gallery/specimens.h"

namespace velmora::gallery {
namespace {

// Runs the main loop until `done` holds or `limit` of real time has passed.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const gint64 end = g_get_monotonic_time() + limit.count() * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Runs what the main loop has ready now, until nothing is left.
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Lets layout and painting settle: what is pending runs, the window lays out what that changed, and the
// window's clock runs one whole frame (its layout and its paint) from then, so that the picture shows the
// page as laid out. Fixed waits of real time made the run take minutes and still raced a busy machine.
void settle(Gtk::Window& window) {
  for (int i = 0; i < 3; ++i) {
    drain();
    window.check_resize();
  }
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    const gint64 start = gdk_frame_clock_get_frame_counter(clock);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
    pumpUntil([&] { return gdk_frame_clock_get_frame_counter(clock) > start; });
  }
  drain();
}

bool modalOnScreen(Stage& stage) {
  const auto& open = stage.router().rootNavigator().dialogs();
  if (open.empty()) return true;
  return stage.page().get_toplevel()->get_mapped();
}

int writeScreenshots(const std::string& folder, theme::AppTheme& theme,
                     const std::shared_ptr<const AppLocalizations>& texts) {
  g_mkdir_with_parents(folder.c_str(), 0755);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  int failures = 0;
  for (const Specimen& specimen : allSpecimens()) {
    for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      theme.setMode(mode);
      Gtk::OffscreenWindow window;
      window.set_size_request(specimen.width, specimen.height);
      auto stage = std::make_unique<Stage>(window, texts, specimen.page);
      window.show_all();
      pumpUntil([&] { return window.get_realized() && window.get_allocated_width() == specimen.width; });
      settle(window);
      if (specimen.open) {
        specimen.open(*stage);
        pumpUntil([&] { return modalOnScreen(*stage); });
      }
      settle(window);
      const std::string path =
          folder + "/" + specimen.name + "-" + std::string(theme::themeModeName(mode)) + ".png";
      Glib::RefPtr<Gdk::Pixbuf> picture = window.get_pixbuf();
      try {
        if (!picture) throw Glib::Error(G_FILE_ERROR, G_FILE_ERROR_FAILED, "nothing was rendered");
        picture->save(path, "png");
        std::printf("%s\n", path.c_str());
      } catch (const Glib::Error& error) {
        std::fprintf(stderr, "velmora-gallery: %s: %s\n", path.c_str(), error.what().c_str());
        ++failures;
      }
      stage.reset();
      drain();
    }
  }
  return failures == 0 ? 0 : 1;
}

// The interactive gallery: the specimens in a list, the chosen one beside it.
class GalleryWindow : public Gtk::Window {
 public:
  GalleryWindow(theme::AppTheme& theme, std::shared_ptr<const AppLocalizations> texts)
      : theme_(theme), specimens_(allSpecimens()) {
    set_default_size(1280, 820);
    header_.set_title("Velmora gallery");
    header_.set_show_close_button(true);
    mode_.append("system", "Follow the desktop");
    mode_.append("light", "Light");
    mode_.append("dark", "Dark");
    mode_.set_active_id(std::string(theme::themeModeName(theme_.mode())));
    mode_.signal_changed().connect([this] {
      if (auto mode = theme::themeModeFromName(mode_.get_active_id().raw())) theme_.setMode(*mode);
    });
    header_.pack_end(mode_);
    set_titlebar(header_);
    stage_ = std::make_unique<Stage>(*this, std::move(texts), [this] { return buildBody(); });
  }

 private:
  Gtk::Widget* buildBody() {
    auto* paned = Gtk::make_managed<Gtk::Paned>(Gtk::ORIENTATION_HORIZONTAL);
    auto* list = Gtk::make_managed<Gtk::ListBox>();
    list->set_margin_start(8);
    list->set_margin_end(8);
    list->set_margin_top(8);
    for (const Specimen& specimen : specimens_) {
      auto* label = Gtk::make_managed<Gtk::Label>(specimen.title);
      label->set_xalign(0);
      label->set_margin_start(12);
      label->set_margin_top(10);
      label->set_margin_bottom(10);
      list->append(*label);
    }
    auto* side = Gtk::make_managed<Gtk::ScrolledWindow>();
    side->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    side->set_size_request(260, -1);
    side->add(*list);
    list->signal_row_selected().connect([this](Gtk::ListBoxRow* row) {
      if (row) show(static_cast<std::size_t>(row->get_index()));
    });
    paned->pack1(*side, false, false);
    paned->pack2(view_, true, false);
    return paned;
  }

  void show(std::size_t index) {
    const Specimen& specimen = specimens_.at(index);
    if (view_.get_child()) view_.remove();
    Gtk::Widget* page = Gtk::manage(specimen.page());
    view_.add(*page);
    page->show_all();
    if (specimen.open) specimen.open(*stage_);
  }

  theme::AppTheme& theme_;
  std::vector<Specimen> specimens_;
  Gtk::HeaderBar header_;
  Gtk::ComboBoxText mode_;
  Gtk::ScrolledWindow view_;
  std::unique_ptr<Stage> stage_;
};

}  // namespace
}  // namespace velmora::gallery

int main(int argc, char** argv) {
  std::string screenshots;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc) screenshots = argv[++i];
  }
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  using namespace velmora;
  installDevLoggerAsTaskFailureHandler();
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  auto desktop = std::make_shared<theme::DesktopAppearance>(Gtk::Settings::get_default(),
                                                            theme::DesktopAppearance::sessionBus());
  widgets::registerGlyphIcons();
  theme::AppTheme theme(Gdk::Screen::get_default(), desktop);
  if (!screenshots.empty()) return gallery::writeScreenshots(screenshots, theme, texts);
  auto app = Gtk::Application::create("app.velmora.Gallery", Gio::APPLICATION_NON_UNIQUE);
  gallery::GalleryWindow window(theme, texts);
  window.show_all();
  return app->run(window);
}
