#include "plugins/gtk_integration/application_command_line_events.h"

namespace velmora::plugins {

ApplicationCommandLineEvents::ApplicationCommandLineEvents(GApplication* application)
    : application_(application) {
  g_object_add_weak_pointer(G_OBJECT(application_), reinterpret_cast<gpointer*>(&application_));
  g_signal_connect(application_, "command-line", G_CALLBACK(&ApplicationCommandLineEvents::onCommandLine),
                   this);
  g_signal_connect(application_, "open", G_CALLBACK(&ApplicationCommandLineEvents::onOpen), this);
}

ApplicationCommandLineEvents::~ApplicationCommandLineEvents() {
  if (!application_) return;
  g_signal_handlers_disconnect_by_data(application_, this);
  g_object_remove_weak_pointer(G_OBJECT(application_), reinterpret_cast<gpointer*>(&application_));
}

std::vector<engine::platform::CommandLine> ApplicationCommandLineEvents::receivedCommandLines() const {
  std::vector<engine::platform::CommandLine> all;
  if (first_) all.push_back(*first_);
  all.insert(all.end(), latest_.begin(), latest_.end());
  return all;
}

void ApplicationCommandLineEvents::receive(engine::platform::CommandLine commandLine) {
  if (!first_) {
    first_ = commandLine;
  } else {
    latest_.push_back(commandLine);
    if (latest_.size() > kKeptCommandLines) latest_.pop_front();
  }
  commandLines_.emit(commandLine);
}

gint ApplicationCommandLineEvents::onCommandLine(GApplication*, GApplicationCommandLine* commandLine,
                                                 gpointer self) {
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(commandLine, &argc);
  // The program name is left out: the application gets what followed it.
  engine::platform::CommandLine arguments;
  for (gint i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  g_strfreev(argv);
  static_cast<ApplicationCommandLineEvents*>(self)->receive(std::move(arguments));
  return 0;
}

void ApplicationCommandLineEvents::onOpen(GApplication*, GFile** files, gint count, const gchar*,
                                          gpointer self) {
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    gchar* uri = g_file_get_uri(files[i]);
    uris.emplace_back(uri);
    g_free(uri);
  }
  static_cast<ApplicationCommandLineEvents*>(self)->openedUris_.emit(uris);
}

}  // namespace velmora::plugins
