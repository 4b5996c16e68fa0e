#pragma once

// LiveWidgets: how many GtkWidget instances the process holds, of every type, whether in a window or not
// (a widget that something still references after it left its window counts until it is finalized).
//
// It counts in GtkWidget's own construction and finalization, which every widget type reaches by chaining up:
// install it before GTK builds its first widget (right after gtk_init), so that every widget class copies the
// counting hooks when it is first used.
//
//   bench::LiveWidgets::install();
//   ...
//   std::printf("%ld widgets\n", bench::LiveWidgets::count());

#include <glib-object.h>
#include <gtk/gtk.h>

namespace velmora::bench {

class LiveWidgets {
 public:
  static void install() {
    auto* widgetClass = G_OBJECT_CLASS(g_type_class_ref(GTK_TYPE_WIDGET));
    if (widgetClass->finalize == &finalized) return;
    hooks().constructed = widgetClass->constructed;
    hooks().finalize = widgetClass->finalize;
    widgetClass->constructed = &constructed;
    widgetClass->finalize = &finalized;
  }
  static long count() { return hooks().live; }

 private:
  struct Hooks {
    void (*constructed)(GObject*) = nullptr;
    void (*finalize)(GObject*) = nullptr;
    long live = 0;
  };
  static Hooks& hooks() {
    static Hooks held;
    return held;
  }
  static void constructed(GObject* object) {
    ++hooks().live;
    if (hooks().constructed) hooks().constructed(object);
  }
  static void finalized(GObject* object) {
    --hooks().live;
    hooks().finalize(object);
  }
};

}  // namespace velmora::bench
