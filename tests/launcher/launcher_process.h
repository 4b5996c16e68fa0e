#pragma once

// LauncherProcess: one run of the built program (build/velmora) with the arguments and environment a test
// gives it; its output goes to files in the test's folder. Also the reader of the test application's report.

#include <gio/gio.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// Runs the main loop until `done` holds, looking again every few milliseconds (conditions outside this
// process, such as a file another process writes, wake no main loop); false when the guard of real time ran
// out.
bool waitFor(const std::function<bool()>& done);

class LauncherProcess {
 public:
  // `environment` entries replace or add variables; an entry with the value nullopt removes the variable.
  LauncherProcess(const std::string& folder, const std::string& name,
                  const std::vector<std::string>& arguments,
                  const std::map<std::string, std::optional<std::string>>& environment);
  ~LauncherProcess();  // kills the process if it still runs
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  // Waits (with the guard of waitFor) for the process to end; false when it did not.
  bool waitForExit();
  bool exited() const { return exited_; }
  // The exit status, or -1 when the process did not exit normally.
  int exitStatus() const;
  int pid() const { return pid_; }
  std::string errorOutput() const;
  // What it wrote to its standard output: GLib's debug and info lines (with G_MESSAGES_DEBUG set).
  std::string output() const;

 private:
  GSubprocess* process_ = nullptr;
  std::string outputPath_;
  std::string errorPath_;
  bool exited_ = false;
  int pid_ = -1;
};

// The environment of the real program against a test's service: its session bus, the service's API base, the
// test's own home and XDG folders, X11, no accessibility bridge, GLib's debug lines on. `extra` entries are
// added or replace these.
std::map<std::string, std::optional<std::string>> programEnvironment(
    const std::string& home, const std::string& busAddress, const std::string& serviceBaseUrl,
    const std::map<std::string, std::optional<std::string>>& extra = {});

// Every event of the report file, oldest first, optionally only those named `event`.
std::vector<nlohmann::json> readReport(const std::string& path, const std::string& event = {});

}  // namespace velmora::testing
