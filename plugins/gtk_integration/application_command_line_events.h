#pragma once

// ApplicationCommandLineEvents: the CommandLineEvents of a GApplication's primary instance. It handles the
// application's "command-line" signal (its own command line and every one that a later launch forwards) and
// its "open" signal, and passes them on. The command-line handler answers exit status 0, which is what the
// forwarding process ends with. The application is watched, not owned.

#include <gio/gio.h>

#include <deque>
#include <optional>

#include "engine/platform/command_line_events.h"

namespace velmora::plugins {

class ApplicationCommandLineEvents : public engine::platform::CommandLineEvents {
 public:
  // How many of the latest command lines are kept besides the first.
  static constexpr std::size_t kKeptCommandLines = 16;

  explicit ApplicationCommandLineEvents(GApplication* application);
  ~ApplicationCommandLineEvents() override;
  ApplicationCommandLineEvents(const ApplicationCommandLineEvents&) = delete;
  ApplicationCommandLineEvents& operator=(const ApplicationCommandLineEvents&) = delete;

  std::vector<engine::platform::CommandLine> receivedCommandLines() const override;
  engine::Broadcast<engine::platform::CommandLine>& commandLines() override { return commandLines_; }
  engine::Broadcast<std::vector<std::string>>& openedUris() override { return openedUris_; }

 private:
  static gint onCommandLine(GApplication* application, GApplicationCommandLine* commandLine, gpointer self);
  static void onOpen(GApplication* application, GFile** files, gint count, const gchar* hint, gpointer self);
  void receive(engine::platform::CommandLine commandLine);

  GApplication* application_;
  std::optional<engine::platform::CommandLine> first_;
  std::deque<engine::platform::CommandLine> latest_;
  engine::Broadcast<engine::platform::CommandLine> commandLines_;
  engine::Broadcast<std::vector<std::string>> openedUris_;
};

}  // namespace velmora::plugins
