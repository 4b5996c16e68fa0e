// EngineView: the widget that hosts the application. It paints the background colour, holds the application's
// root widget as its one child, hands registrars to the native plugins, owns the platform services table they
// fill and the context given to the application, and starts the application once it is realized.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/frame_scheduler.h"
#include "engine/host/client_library.h"
#include "engine/host/engine_host.h"
#include "engine/host/engine_plugin_registrar_private.h"
#include "engine/host/engine_view_private.h"
#include "engine/host/frame_clock_scheduler.h"
#include "engine/host/view_client_context.h"

namespace {

struct ViewState {
  GdkRGBA background{0.0, 0.0, 0.0, 1.0};
  std::shared_ptr<velmora::engine::PlatformServices> services =
      std::make_shared<velmora::engine::PlatformServices>();
  std::unique_ptr<velmora::engine::ViewClientContext> context;
  std::shared_ptr<velmora::engine::FrameClockScheduler> frameScheduler;
  GtkWidget* root = nullptr;  // weak pointer: cleared when the root is finalized
  gulong rootDrawHandler = 0;
  guint startSource = 0;
  guint firstFrameSource = 0;
  bool started = false;
  bool firstFrameEmitted = false;
};

constexpr const char* kStartFailureText = "The application could not be started.";

}  // namespace

struct _EngineView {
  GtkBox parent_instance;
  EngineProject* project;
  ViewState* state;
};

enum { SIGNAL_FIRST_FRAME, SIGNAL_COUNT };
static guint view_signals[SIGNAL_COUNT];

static void engine_view_registry_iface_init(EnginePluginRegistryInterface* iface);

G_DEFINE_TYPE_WITH_CODE(EngineView, engine_view, GTK_TYPE_BOX,
                        G_IMPLEMENT_INTERFACE(ENGINE_TYPE_PLUGIN_REGISTRY, engine_view_registry_iface_init))

namespace {

void forgetRoot(EngineView* self) {
  ViewState* state = self->state;
  if (!state->root) return;
  if (state->rootDrawHandler) g_signal_handler_disconnect(state->root, state->rootDrawHandler);
  state->rootDrawHandler = 0;
  g_object_remove_weak_pointer(G_OBJECT(state->root), reinterpret_cast<gpointer*>(&state->root));
  state->root = nullptr;
}

gboolean emitFirstFrame(gpointer data) {
  EngineView* self = ENGINE_VIEW(data);
  ViewState* state = self->state;
  state->firstFrameSource = 0;
  state->firstFrameEmitted = true;
  if (state->root && state->rootDrawHandler) {
    g_signal_handler_disconnect(state->root, state->rootDrawHandler);
    state->rootDrawHandler = 0;
  }
  g_signal_emit(self, view_signals[SIGNAL_FIRST_FRAME], 0);
  return G_SOURCE_REMOVE;
}

// Emission waits for the main loop so that handlers (which typically show the window) never run inside a draw
// or inside the application's own call of setRoot.
void scheduleFirstFrame(EngineView* self) {
  ViewState* state = self->state;
  if (state->firstFrameEmitted || state->firstFrameSource) return;
  state->firstFrameSource = g_idle_add_full(G_PRIORITY_DEFAULT, emitFirstFrame, self, nullptr);
}

gboolean onRootDrawn(GtkWidget*, cairo_t*, gpointer data) {
  scheduleFirstFrame(ENGINE_VIEW(data));
  return FALSE;
}

// A plain text on the background, in a colour that stands out from it.
GtkWidget* newStartFailureLabel(const GdkRGBA& background) {
  double luminance = 0.2126 * background.red + 0.7152 * background.green + 0.0722 * background.blue;
  const char* colour = luminance > 0.5 ? "#000000" : "#ffffff";
  g_autofree char* markup =
      g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", colour, kStartFailureText);
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label), markup);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  return label;
}

void placeRoot(EngineView* self, GtkWidget* root, bool hostKeepsFocus);

// The text is no control: the view keeps the keyboard focus (the window has nothing else to hold it). The
// window's own title bar (a client-side one that the application would have hidden or replaced) is shown, so
// that the window can still be moved and closed.
void showStartFailure(EngineView* self) {
  placeRoot(self, newStartFailureLabel(self->state->background), true);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(self));
  if (GtkWidget* titlebar = GTK_IS_WINDOW(top) ? gtk_window_get_titlebar(GTK_WINDOW(top)) : nullptr) {
    gtk_widget_show(titlebar);
  }
}

std::vector<std::string> entryArgumentsOf(EngineProject* project) {
  std::vector<std::string> arguments;
  for (char** argument = engine_project_get_entrypoint_arguments(project); *argument; ++argument) {
    arguments.emplace_back(*argument);
  }
  return arguments;
}

// Runs from the main loop after the view was realized, so that the launcher has registered every plugin in
// the same activation before the application looks for its services.
gboolean startClient(gpointer data) {
  EngineView* self = ENGINE_VIEW(data);
  ViewState* state = self->state;
  state->startSource = 0;
  state->started = true;
  state->context = std::make_unique<velmora::engine::ViewClientContext>(self, entryArgumentsOf(self->project),
                                                                        state->services);
  // From now on post-frame callbacks wait for the frames of this view's window.
  state->frameScheduler = std::make_shared<velmora::engine::FrameClockScheduler>(GTK_WIDGET(self));
  velmora::engine::setFrameScheduler(state->frameScheduler);
  std::string path = engine_project_get_client_library_path(self->project);
  std::string error;
  velmora::engine::ClientEntryFunction entry = velmora::engine::loadClientEntry(path, error);
  if (!entry) {
    g_warning("%s", error.c_str());
    showStartFailure(self);
    return G_SOURCE_REMOVE;
  }
  try {
    entry(state->context.get());
  } catch (const std::exception& failure) {
    g_warning("The application's entry point in %s failed: %s", path.c_str(), failure.what());
    showStartFailure(self);
  } catch (...) {
    g_warning("The application's entry point in %s failed with an unknown exception", path.c_str());
    showStartFailure(self);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

namespace {

// Puts `root` in the view. The view is focusable only while it holds no control of the application's: once
// the application's root is inside, Tab moves among the root's controls and never stops on the view, an
// invisible container. Focus that rested on the view passes into the new root (or is dropped when the root
// has nothing to focus yet, so that the next Tab starts at its first control).
void placeRoot(EngineView* self, GtkWidget* root, bool hostKeepsFocus) {
  ViewState* state = self->state;
  if (state->root == root) return;
  GtkWidget* view = GTK_WIDGET(self);
  GtkWidget* previous = state->root;
  forgetRoot(self);
  if (previous && gtk_widget_get_parent(previous) == view) {
    gtk_container_remove(GTK_CONTAINER(self), previous);
  }
  state->root = root;
  g_object_add_weak_pointer(G_OBJECT(root), reinterpret_cast<gpointer*>(&state->root));
  gtk_box_pack_start(GTK_BOX(self), root, TRUE, TRUE, 0);
  gtk_widget_show(root);
  const bool viewHadFocus = gtk_widget_is_focus(view);
  gtk_widget_set_can_focus(view, hostKeepsFocus);
  if (viewHadFocus && !hostKeepsFocus && !gtk_widget_child_focus(root, GTK_DIR_TAB_FORWARD)) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    if (GTK_IS_WINDOW(top)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
  }
  if (state->firstFrameEmitted) return;
  if (gtk_widget_get_mapped(root)) {
    state->rootDrawHandler = g_signal_connect_after(root, "draw", G_CALLBACK(onRootDrawn), self);
  } else {
    // GTK neither lays out nor paints a hidden window, so there is no draw to wait for; the root is in place
    // and the window's first paint once it is shown includes it.
    scheduleFirstFrame(self);
  }
}

}  // namespace

namespace velmora::engine::detail {

void setViewRoot(EngineView* self, GtkWidget* root) {
  g_return_if_fail(ENGINE_IS_VIEW(self));
  g_return_if_fail(GTK_IS_WIDGET(root));
  placeRoot(self, root, false);
}

}  // namespace velmora::engine::detail

static EnginePluginRegistrar* engine_view_get_registrar_for_plugin(EnginePluginRegistry* registry,
                                                                   const gchar* name) {
  EngineView* self = ENGINE_VIEW(registry);
  return velmora::engine::detail::newPluginRegistrar(self, self->state->services, name);
}

static void engine_view_registry_iface_init(EnginePluginRegistryInterface* iface) {
  iface->get_registrar_for_plugin = engine_view_get_registrar_for_plugin;
}

static void engine_view_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(engine_view_parent_class)->realize(widget);
  EngineView* self = ENGINE_VIEW(widget);
  ViewState* state = self->state;
  if (!state->started && !state->startSource) {
    state->startSource = g_idle_add_full(G_PRIORITY_DEFAULT, startClient, self, nullptr);
  }
}

static gboolean engine_view_draw(GtkWidget* widget, cairo_t* cr) {
  EngineView* self = ENGINE_VIEW(widget);
  gdk_cairo_set_source_rgba(cr, &self->state->background);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
  cairo_fill(cr);
  return GTK_WIDGET_CLASS(engine_view_parent_class)->draw(widget, cr);
}

static void engine_view_dispose(GObject* object) {
  EngineView* self = ENGINE_VIEW(object);
  ViewState* state = self->state;
  g_clear_handle_id(&state->startSource, g_source_remove);
  g_clear_handle_id(&state->firstFrameSource, g_source_remove);
  forgetRoot(self);
  G_OBJECT_CLASS(engine_view_parent_class)->dispose(object);
  g_clear_object(&self->project);
}

static void engine_view_finalize(GObject* object) {
  EngineView* self = ENGINE_VIEW(object);
  // The application's context and the plugins' services go last, after every widget of the application.
  delete self->state;
  self->state = nullptr;
  G_OBJECT_CLASS(engine_view_parent_class)->finalize(object);
}

static void engine_view_class_init(EngineViewClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->dispose = engine_view_dispose;
  object_class->finalize = engine_view_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = engine_view_realize;
  widget_class->draw = engine_view_draw;

  view_signals[SIGNAL_FIRST_FRAME] = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                                                  0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void engine_view_init(EngineView* self) {
  self->state = new ViewState();
  gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
  // Keyboard focus rests on the view until the application's root exists and takes it (see placeRoot).
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
}

EngineView* engine_view_new(EngineProject* project) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(project), nullptr);
  auto* view = ENGINE_VIEW(g_object_new(ENGINE_TYPE_VIEW, nullptr));
  view->project = ENGINE_PROJECT(g_object_ref(project));
  return view;
}

EngineProject* engine_view_get_project(EngineView* view) {
  g_return_val_if_fail(ENGINE_IS_VIEW(view), nullptr);
  return view->project;
}

void engine_view_set_background_color(EngineView* view, const GdkRGBA* color) {
  g_return_if_fail(ENGINE_IS_VIEW(view));
  g_return_if_fail(color != nullptr);
  view->state->background = *color;
  gtk_widget_queue_draw(GTK_WIDGET(view));
}
