/* A GTK module for the launcher's tests: loaded into the real program through GTK_MODULES, it waits for the
 * button whose widget name (the control's automation id) VELMORA_TEST_PRESS gives to be shown and usable, and
 * presses it once, as a click would. The program itself knows nothing of it. */

#include <gtk/gtk.h>

static const char* target = NULL;

static GtkWidget* findNamed(GtkWidget* widget) {
  if (GTK_IS_BUTTON(widget) && g_strcmp0(gtk_widget_get_name(widget), target) == 0) return widget;
  if (!GTK_IS_CONTAINER(widget)) return NULL;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = NULL;
  for (GList* child = children; child && !found; child = child->next) found = findNamed(child->data);
  g_list_free(children);
  return found;
}

static gboolean pressWhenShown(gpointer unused) {
  (void)unused;
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* button = NULL;
  for (GList* window = windows; window && !button; window = window->next) button = findNamed(window->data);
  g_list_free(windows);
  if (!button || !gtk_widget_is_drawable(button) || !gtk_widget_is_sensitive(button))
    return G_SOURCE_CONTINUE;
  g_message("Test module pressed %s", target);
  gtk_button_clicked(GTK_BUTTON(button));
  return G_SOURCE_REMOVE;
}

G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv) {
  (void)argc;
  (void)argv;
  target = g_getenv("VELMORA_TEST_PRESS");
  if (target && *target) g_timeout_add(100, pressWhenShown, NULL);
}
