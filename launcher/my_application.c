#include "launcher/my_application.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>
#include <string.h>

#include "engine/host/engine_host.h"
#include "launcher/generated_plugin_registrant.h"

#define MY_APPLICATION_WINDOW_TITLE "Velmora"
#define MY_APPLICATION_WIDTH 1280
#define MY_APPLICATION_HEIGHT 720
// The compact layout is made for windows from 360 px wide; the screens wrap their texts down to it.
#define MY_APPLICATION_MIN_WIDTH 360
#define MY_APPLICATION_MIN_HEIGHT 480
#define MY_APPLICATION_BACKGROUND "#000000"

struct _MyApplication {
  GtkApplication parent_instance;
  // Every argument after the program name; NULL until the local command line has been handled.
  char** entrypoint_arguments;
  // Set when the first activation found an application library that this program cannot start.
  gboolean client_refused;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

// One set of window chrome on every desktop: the window is decorated client-side, so the desktop's window
// manager draws no frame of its own. Its title bar is a header bar in the desktop's theme and button layout,
// hidden at first: the application draws a title bar of its own in wide windows and shows this one (through
// the window manager plugin) where it draws none; the engine view shows it when the application cannot
// start, so that such a window can still be moved and closed.
static void add_titlebar(GtkWindow* window) {
  gtk_window_set_title(window, MY_APPLICATION_WINDOW_TITLE);
  GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
  gtk_header_bar_set_title(header_bar, MY_APPLICATION_WINDOW_TITLE);
  gtk_header_bar_set_show_close_button(header_bar, TRUE);
  gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
}

// The name of the nearest part above `widget` that was given one (GTK names the others by their type), or
// NULL.
static const char* named_part_above(GtkWidget* widget) {
  for (GtkWidget* at = gtk_widget_get_parent(widget); at != NULL; at = gtk_widget_get_parent(at)) {
    const char* name = gtk_widget_get_name(at);
    if (name != NULL && strcmp(name, G_OBJECT_TYPE_NAME(at)) != 0) return name;
  }
  return NULL;
}

// With G_MESSAGES_DEBUG set, every move of the keyboard focus is logged with the control's name (its
// automation id; for a control without one, the named part it sits in), its accessible role and its type,
// and whether it has an accessible name, which is what one needs to follow keyboard navigation through the
// window. Never the accessible name itself: it may be the text the control shows or holds (a new API key, a
// one-time code), and no secret reaches a log line.
static void focus_moved_cb(GtkWindow* window, GtkWidget* widget, gpointer data) {
  (void)window;
  (void)data;
  if (widget == NULL || g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, G_LOG_DOMAIN)) return;
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  const char* label = accessible ? atk_object_get_name(accessible) : NULL;
  const char* role = accessible ? atk_role_get_name(atk_object_get_role(accessible)) : "no role";
  const char* name = gtk_widget_get_name(widget);
  const char* part = strcmp(name, G_OBJECT_TYPE_NAME(widget)) == 0 ? named_part_above(widget) : NULL;
  g_debug("Keyboard focus on %s%s%s (%s, %s%s%s)", name, part ? " in " : "", part ? part : "", role,
          G_OBJECT_TYPE_NAME(widget), label && *label ? "" : ", no accessible name",
          gtk_widget_is_drawable(widget) ? "" : ", not shown");
}

// With VELMORA_REPORT_FRAMES set (the start-up benchmark sets it), the window's first drawn frame is written
// to standard error as "velmora: first frame drawn", in every build type.
static gboolean window_drawn_cb(GtkWidget* window, cairo_t* cr, gpointer data) {
  (void)cr;
  g_printerr("velmora: first frame drawn\n");
  g_signal_handlers_disconnect_by_func(window, G_CALLBACK(window_drawn_cb), data);
  return FALSE;
}

// The window stays hidden until the engine has its first frame, so that the user never sees an empty window.
static void first_frame_cb(MyApplication* self, EngineView* view) {
  (void)self;
  gtk_widget_show(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

// Loads a one-pixel SVG, which reads the image loaders' list and loads the SVG loader and its library: the
// first window's icons then no longer wait for that. Runs on GIO's worker threads.
static void warm_svg_loader(GTask* task, gpointer source, gpointer data, GCancellable* cancellable) {
  (void)task;
  (void)source;
  (void)data;
  (void)cancellable;
  static const char svg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>";
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", NULL);
  if (loader != NULL) {
    gdk_pixbuf_loader_write(loader, (const guchar*)svg, sizeof svg - 1, NULL);
    gdk_pixbuf_loader_close(loader, NULL);
    g_object_unref(loader);
  }
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  // The first instance warms two libraries on other threads while the window and the application library
  // load, instead of on the first frames: asking for the font map makes Pango load the font configuration on
  // a thread of its own, and the SVG image loader is loaded on one of GIO's.
  (void)pango_cairo_font_map_get_default();
  GTask* warm = g_task_new(NULL, NULL, NULL, NULL);
  g_task_run_in_thread(warm, warm_svg_loader);
  g_object_unref(warm);
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);

  // A later launch only brings the existing window forward.
  GList* windows = gtk_application_get_windows(GTK_APPLICATION(application));
  if (windows != NULL) {
    gtk_window_present(GTK_WINDOW(windows->data));
    return;
  }

  EngineProject* project = engine_project_new();
  engine_project_set_entrypoint_arguments(project, self->entrypoint_arguments);
  // A library that cannot be started (missing, or from another build whose engine interface may differ) ends
  // the program with the reason before a window opens, rather than a window that can never show anything.
  GError* error = NULL;
  if (!engine_project_check_client_library(project, &error)) {
    g_warning("%s", error->message);
    g_error_free(error);
    g_object_unref(project);
    self->client_refused = TRUE;
    return;
  }

  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  add_titlebar(window);
  g_signal_connect(window, "set-focus", G_CALLBACK(focus_moved_cb), NULL);
  if (g_getenv("VELMORA_REPORT_FRAMES") != NULL) {
    g_signal_connect_after(window, "draw", G_CALLBACK(window_drawn_cb), NULL);
  }
  gtk_window_set_default_size(window, MY_APPLICATION_WIDTH, MY_APPLICATION_HEIGHT);
  // The window asks for at least this much, and more only where its content needs it.
  GdkGeometry smallest = {.min_width = MY_APPLICATION_MIN_WIDTH, .min_height = MY_APPLICATION_MIN_HEIGHT};
  gtk_window_set_geometry_hints(window, NULL, &smallest, GDK_HINT_MIN_SIZE);

  EngineView* view = engine_view_new(project);
  GdkRGBA background;
  gdk_rgba_parse(&background, MY_APPLICATION_BACKGROUND);
  engine_view_set_background_color(view, &background);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  g_signal_connect_swapped(view, "first-frame", G_CALLBACK(first_frame_cb), self);
  gtk_widget_realize(GTK_WIDGET(view));

  register_plugins(ENGINE_PLUGIN_REGISTRY(view));

  // The focus rests on the view until the application's root is in it and takes the focus over.
  gtk_widget_grab_focus(GTK_WIDGET(view));
  g_object_unref(project);
}

// Runs in the process that was started. Registration decides whether this process is the primary instance
// (it opens the window) or a remote one (the primary instance is activated and receives the command line,
// which GLib forwards once this handler reports the command line as not completely handled).
static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  g_strfreev(self->entrypoint_arguments);
  self->entrypoint_arguments = g_strdupv(*arguments + 1);

  GError* error = NULL;
  if (!g_application_register(application, NULL, &error)) {
    g_warning("Failed to register: %s", error->message);
    g_error_free(error);
    *exit_status = 1;
    return TRUE;
  }

  g_application_activate(application);
  if (self->client_refused) {
    *exit_status = 1;
    return TRUE;
  }
  *exit_status = 0;
  return FALSE;
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  GApplicationClass* application_class = G_APPLICATION_CLASS(klass);
  application_class->startup = my_application_startup;
  application_class->activate = my_application_activate;
  application_class->local_command_line = my_application_local_command_line;
  application_class->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication* self) { (void)self; }

MyApplication* my_application_new(void) {
  g_set_prgname(APPLICATION_ID);
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", APPLICATION_ID, "flags",
                                     G_APPLICATION_HANDLES_OPEN | G_APPLICATION_HANDLES_COMMAND_LINE, NULL));
}
