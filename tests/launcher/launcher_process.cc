/*
 * Runs a program as a child process with its two output streams sent to files, and reads those
 * files and a JSON-lines report back. The end of the process becomes known through an asynchronous
 * wait whose callback sets exited_, so that flag changes only while the main loop runs, as it does
 * inside waitFor. Output can be read while the child is still running and then holds what has been
 * written so far.
 */
#include "tests/launcher/launcher_process.h"

#include <glib.h>

#include <fstream>
#include <stdexcept>

#include "tests/support/run_until_done.h"

namespace velmora::testing {

bool waitFor(const std::function<bool()>& done) {
  return waitFor(done, {.poll = std::chrono::milliseconds(20), .guard = std::chrono::seconds(30)});
}

LauncherProcess::LauncherProcess(const std::string& folder, const std::string& name,
                                 const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::optional<std::string>>& environment) {
  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  // The launcher starts from this process's own environment, so variables not named here are
  // inherited.
  for (const auto& [variable, value] : environment) {
    if (value) {
      g_subprocess_launcher_setenv(launcher, variable.c_str(), value->c_str(), TRUE);
    } else {
      g_subprocess_launcher_unsetenv(launcher, variable.c_str());
    }
  }
  outputPath_ = folder + "/" + name + ".out";
  errorPath_ = folder + "/" + name + ".err";
  g_subprocess_launcher_set_stdout_file_path(launcher, outputPath_.c_str());
  g_subprocess_launcher_set_stderr_file_path(launcher, errorPath_.c_str());
  // The array borrows the strings' pointers and ends in null, as spawnv needs: {"hide"} becomes
  // program, "hide", null.
  std::vector<const char*> argv{LAUNCHER_PROGRAM};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  if (!process_) throw std::runtime_error(std::string("cannot start the launcher: ") + error->message);
  pid_ = std::stoi(g_subprocess_get_identifier(process_));
  // The callback keeps a bare pointer to this object, which must therefore stay in place until the
  // callback has run.
  g_subprocess_wait_async(
      process_, nullptr,
      [](GObject*, GAsyncResult*, gpointer self) { static_cast<LauncherProcess*>(self)->exited_ = true; },
      this);
}

LauncherProcess::~LauncherProcess() {
  if (!exited_) g_subprocess_force_exit(process_);
  // Killing only sends the signal; the main loop must still deliver the callback while the members
  // exist.
  waitFor([&] { return exited_; });
  g_object_unref(process_);
}

bool LauncherProcess::waitForExit() {
  return waitFor([&] { return exited_; });
}

int LauncherProcess::exitStatus() const {
  // GSubprocess may be asked for a status only after the process ended, and for an exit code only
  // if no signal killed it.
  if (!exited_ || !g_subprocess_get_if_exited(process_)) return -1;
  return g_subprocess_get_exit_status(process_);
}

std::string LauncherProcess::output() const {
  g_autofree char* contents = nullptr;
  if (!g_file_get_contents(outputPath_.c_str(), &contents, nullptr, nullptr)) return {};
  return contents;
}

std::string LauncherProcess::errorOutput() const {
  g_autofree char* contents = nullptr;
  if (!g_file_get_contents(errorPath_.c_str(), &contents, nullptr, nullptr)) return {};
  return contents;
}

std::vector<nlohmann::json> readReport(const std::string& path, const std::string& event) {
  std::vector<nlohmann::json> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // A line still being written by the other process is read again next time.
    if (line.empty() || in.eof()) break;
    // With exceptions off, malformed text comes back as a discarded value.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded()) break;
    if (event.empty() || parsed.value("event", "") == event) events.push_back(std::move(parsed));
  }
  return events;
}

std::map<std::string, std::optional<std::string>> programEnvironment(
    const std::string& home, const std::string& busAddress, const std::string& serviceBaseUrl,
    const std::map<std::string, std::optional<std::string>>& extra) {
  // The nullopt entry clears a library setting inherited from the developer's shell.
  std::map<std::string, std::optional<std::string>> environment = {
      {"DBUS_SESSION_BUS_ADDRESS", busAddress},
      {"VELMORA_CLIENT_LIBRARY", std::nullopt},
      {"VELMORA_API_BASE_URL", serviceBaseUrl + "/api/v1"},
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/config"},
      {"XDG_DATA_HOME", home + "/data"},
      {"XDG_CACHE_HOME", home + "/cache"},
      {"GDK_BACKEND", "x11"},
      {"NO_AT_BRIDGE", "1"},
      {"G_MESSAGES_DEBUG", "all"}};
  // Applied last, so an extra entry wins over a default, and nullopt there unsets it.
  for (const auto& [name, value] : extra) environment[name] = value;
  return environment;
}

}  // namespace velmora::testing
