// An application library for the launcher's tests, chosen with the developer setting VELMORA_CLIENT_LIBRARY.
// It reports, as one JSON object a line in the file named by VELMORA_TEST_REPORT, what the launcher gave it
// and what happens to its window afterwards:
//   entry         the entry arguments and the window as the launcher built it
//   first-frame   the engine view announced its first frame
//   shown         the window was shown (and whether the first frame had come before)
//   root-drawn    the root was drawn for the first time
//   activate      a later activation reached this instance
//   command-line  a later command line reached this instance; its first argument may ask for an action:
//                 "hide" hides the window, "quit" ends the application
// Every later command line counts as handled with status 0 when no plugin handled it first.

#include <gtk/gtk.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/host/client_context.h"
#include "engine/host/engine_host.h"

namespace {

struct ClientState {
  GtkWindow* window = nullptr;
  bool firstFrame = false;
  bool rootDrawn = false;
};

ClientState& state() {
  static ClientState shared;
  return shared;
}

void report(nlohmann::json event) {
  event["pid"] = static_cast<int>(getpid());
  const char* path = g_getenv("VELMORA_TEST_REPORT");
  if (!path) return;
  std::ofstream out(path, std::ios::app);
  out << event.dump() << "\n";
}

int windowCount() {
  GtkApplication* application = gtk_window_get_application(state().window);
  return application ? static_cast<int>(g_list_length(gtk_application_get_windows(application))) : 0;
}

gboolean onFirstFrame(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  state().firstFrame = true;
  report({{"event", "first-frame"}});
  return TRUE;
}

gboolean onActivate(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  report({{"event", "activate"}});
  return TRUE;
}

gboolean onCommandLine(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  auto* commandLine = G_APPLICATION_COMMAND_LINE(g_value_get_object(&parameters[1]));
  int count = 0;
  g_auto(GStrv) argv = g_application_command_line_get_arguments(commandLine, &count);
  std::vector<std::string> arguments(argv + (count > 0 ? 1 : 0), argv + count);
  report({{"event", "command-line"},
          {"arguments", arguments},
          {"windows", windowCount()},
          {"visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(state().window)))}});
  std::string action = arguments.empty() ? "" : arguments.front();
  if (action == "hide") gtk_widget_hide(GTK_WIDGET(state().window));
  if (action == "quit") {
    GApplication* application = G_APPLICATION(gtk_window_get_application(state().window));
    g_idle_add(
        [](gpointer data) -> gboolean {
          g_application_quit(G_APPLICATION(data));
          return G_SOURCE_REMOVE;
        },
        application);
  }
  return TRUE;
}

int handleCommandLine(GApplication*, GApplicationCommandLine*, gpointer) { return 0; }

void onShow(GtkWidget*, gpointer) { report({{"event", "shown"}, {"after_first_frame", state().firstFrame}}); }

gboolean onRootDraw(GtkWidget*, cairo_t*, gpointer) {
  if (!state().rootDrawn) {
    state().rootDrawn = true;
    report({{"event", "root-drawn"},
            {"window_visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(state().window)))}});
  }
  return FALSE;
}

nlohmann::json describeWindow(GtkWindow* window) {
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  GtkWidget* titlebar = gtk_window_get_titlebar(window);
  nlohmann::json description = {{"visible", static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window)))},
                                {"application_window", static_cast<bool>(GTK_IS_APPLICATION_WINDOW(window))},
                                {"default_width", width},
                                {"default_height", height},
                                {"windows", windowCount()}};
  if (GTK_IS_HEADER_BAR(titlebar)) {
    description["titlebar"] = "header";
    description["title"] = gtk_header_bar_get_title(GTK_HEADER_BAR(titlebar));
    description["close_button"] =
        static_cast<bool>(gtk_header_bar_get_show_close_button(GTK_HEADER_BAR(titlebar)));
    description["titlebar_visible"] = static_cast<bool>(gtk_widget_get_visible(titlebar));
  } else {
    description["titlebar"] = titlebar ? "other" : "none";
    const char* title = gtk_window_get_title(window);
    description["title"] = title ? title : "";
  }
  return description;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void velmora_client_main(
    velmora::engine::ClientContext* context) {
  GtkWindow* window = context->window();
  state().window = window;
  nlohmann::json entry = describeWindow(window);
  entry["event"] = "entry";
  entry["arguments"] = context->entryArguments();
  report(entry);

  g_signal_add_emission_hook(g_signal_lookup("first-frame", ENGINE_TYPE_VIEW), 0, onFirstFrame, nullptr,
                             nullptr);
  g_signal_add_emission_hook(g_signal_lookup("activate", G_TYPE_APPLICATION), 0, onActivate, nullptr,
                             nullptr);
  g_signal_add_emission_hook(g_signal_lookup("command-line", G_TYPE_APPLICATION), 0, onCommandLine, nullptr,
                             nullptr);
  g_signal_connect(gtk_window_get_application(window), "command-line", G_CALLBACK(handleCommandLine),
                   nullptr);
  g_signal_connect(window, "show", G_CALLBACK(onShow), nullptr);

  GtkWidget* root = gtk_label_new("launcher test client");
  g_signal_connect(root, "draw", G_CALLBACK(onRootDraw), nullptr);
  context->setRoot(root);
}
