// The application's entry point, loaded by the engine host. For now it only puts a placeholder root into the
// view so that the window appears at the first frame; the start-up sequence comes later.

#include <gtk/gtk.h>

#include "engine/host/client_context.h"

extern "C" __attribute__((visibility("default"))) void velmora_client_main(
    velmora::engine::ClientContext* context) {
  GtkWidget* root = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label), "<span foreground=\"#ffffff\" size=\"xx-large\">Velmora</span>");
  gtk_box_pack_start(GTK_BOX(root), label, TRUE, TRUE, 0);
  gtk_widget_show_all(root);
  context->setRoot(root);
}
