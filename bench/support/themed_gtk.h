#pragma once

// ThemedGtk: GTK started on the session's display with animations off and the app's light theme, for the
// benchmarks that lay out and draw real widgets. Without a display it says how to run the benchmark.
//
//   velmora::bench::ThemedGtk gtk(argc, argv, "bench_kit_paginated_list");
//   if (!gtk.ready()) return 1;

#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/settings.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>

#include "clientcore/core/theme/app_theme.h"

namespace velmora::bench {

class ThemedGtk {
 public:
  ThemedGtk(int& argc, char**& argv, const char* program) {
    if (!gtk_init_check(&argc, &argv)) {
      std::fprintf(stderr, "%s needs a display: run it inside scripts/with-session\n", program);
      return;
    }
    Gtk::Main::init_gtkmm_internals();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    theme_.emplace(Gdk::Screen::get_default(),
                   std::make_shared<theme::DesktopAppearance>(Gtk::Settings::get_default(), nullptr),
                   theme::ThemeMode::light);
  }

  bool ready() const { return theme_.has_value(); }

 private:
  std::optional<theme::AppTheme> theme_;
};

// How many widgets `widget` and its containers' children make together.
inline std::size_t widgetsBelow(GtkWidget* widget) {
  std::size_t count = 1;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l; l = l->next) count += widgetsBelow(GTK_WIDGET(l->data));
    g_list_free(children);
  }
  return count;
}

}  // namespace velmora::bench
