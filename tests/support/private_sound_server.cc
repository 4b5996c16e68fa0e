#include "tests/support/private_sound_server.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace velmora::testing {

namespace {

std::string lineOf(const std::string& text) {
  const auto end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Best effort: the server leaves a socket, its configuration folders and a few files.
void removeTree(GFile* file) {
  g_autoptr(GFileEnumerator) children = g_file_enumerate_children(
      file, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
  while (children) {
    GFileInfo* info = g_file_enumerator_next_file(children, nullptr, nullptr);
    if (!info) break;
    g_autoptr(GFile) child = g_file_get_child(file, g_file_info_get_name(info));
    removeTree(child);
    g_object_unref(info);
  }
  g_file_delete(file, nullptr, nullptr);
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& sinks) {
  g_autofree char* folder = g_dir_make_tmp("velmora-sound-XXXXXX", nullptr);
  if (!folder) {
    reason_ = "no temporary folder";
    return;
  }
  folder_ = folder;
  socket_ = folder_ + "/native";
  g_autofree char* pulseaudio = g_find_program_in_path("pulseaudio");
  if (!pulseaudio) {
    reason_ = "pulseaudio is not installed (scripts/setup installs it)";
    return;
  }
  std::vector<std::string> arguments = {
      pulseaudio,
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--disable-shm=true",
      "--use-pid-file=false",
      "--log-target=stderr",
      "-L",
      "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The server's own folders live in the test's folder: nothing of the user's configuration is read.
  g_auto(GStrv) environment = g_get_environ();
  environment = g_environ_setenv(environment, "HOME", folder_.c_str(), TRUE);
  environment = g_environ_setenv(environment, "XDG_RUNTIME_DIR", folder_.c_str(), TRUE);
  environment = g_environ_setenv(environment, "XDG_CONFIG_HOME", folder_.c_str(), TRUE);
  // Off the session bus: a server there takes the bus's one sound server name, and a second one, of another
  // test process in the same session, ends at once. Without an address the bus library would find the
  // session's bus through the X display, so the address names a bus that does not exist.
  environment = g_environ_setenv(environment, "DBUS_SESSION_BUS_ADDRESS",
                                 ("unix:path=" + folder_ + "/no-session-bus").c_str(), TRUE);
  // What the server says goes to a file in its folder, so that a server that fails says why in the reason.
  GError* error = nullptr;
  log_ = folder_ + "/pulseaudio.log";
  const int devnull = g_open("/dev/null", O_WRONLY, 0);
  const int log = g_open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const bool spawned =
      g_spawn_async_with_fds(folder_.c_str(), argv.data(), environment, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                             nullptr, &pid_, -1, devnull, log >= 0 ? log : devnull, &error);
  if (devnull >= 0) close(devnull);
  if (log >= 0) close(log);
  if (!spawned) {
    reason_ = error ? error->message : "pulseaudio did not start";
    g_clear_error(&error);
    pid_ = 0;
    return;
  }
  g_setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), TRUE);
  // The server is up once it answers. The wait is long, for a machine busy with a parallel test run; a
  // server that ends or never answers fails the test that asked for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool answered = pactl({"info"}).has_value();
  std::optional<int> exited;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if ((exited = exitStatus())) break;
    answered = pactl({"info"}).has_value();
  }
  if (exited) {
    reason_ =
        "pulseaudio ended before it answered (wait status " + std::to_string(*exited) + ")" + saidTail();
    return;
  }
  if (!answered) {
    reason_ = "pulseaudio started but did not answer within 20 s" + saidTail();
    return;
  }
  for (const auto& sink : sinks) {
    if (!plug(sink)) {
      reason_ = "pulseaudio did not add the sink " + sink + saidTail();
      return;
    }
  }
  if (!sinks.empty() && !pactl({"set-default-sink", sinks.front()})) {
    reason_ = "pulseaudio did not make " + sinks.front() + " its default sink" + saidTail();
    return;
  }
  ready_ = true;
}

std::optional<int> PrivateSoundServer::exitStatus() {
  int status = 0;
  if (reaped_ || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  reaped_ = true;
  return status;
}

std::string PrivateSoundServer::saidTail() const {
  g_autofree char* text = nullptr;
  gsize length = 0;
  if (log_.empty() || !g_file_get_contents(log_.c_str(), &text, &length, nullptr) || length == 0) return "";
  // The last lines are where a server says why it stopped or what it is stuck on.
  std::string said(text, length);
  constexpr std::size_t kTail = 2000;
  if (said.size() > kTail) said = "..." + said.substr(said.size() - kTail);
  return "; it said:\n" + said;
}

PrivateSoundServer::~PrivateSoundServer() {
  if (pid_) {
    if (!reaped_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    g_spawn_close_pid(pid_);
  }
  g_unsetenv("PULSE_SERVER");
  if (!folder_.empty()) {
    g_autoptr(GFile) folder = g_file_new_for_path(folder_.c_str());
    removeTree(folder);
  }
}

std::optional<std::string> PrivateSoundServer::pactl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"pactl", "--server=unix:" + socket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);
  g_autofree char* out = nullptr;
  int status = 0;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                    nullptr, &out, nullptr, &status, nullptr) ||
      !g_spawn_check_wait_status(status, nullptr))
    return std::nullopt;
  return std::string(out ? out : "");
}

bool PrivateSoundServer::plug(const std::string& sink) {
  const auto index = pactl(
      {"load-module", "module-null-sink", "sink_name=" + sink, "sink_properties=device.description=" + sink});
  if (!index) return false;
  modules_[sink] = lineOf(*index);
  return true;
}

bool PrivateSoundServer::unplug(const std::string& sink) {
  const auto module = modules_.find(sink);
  if (module == modules_.end()) return false;
  const bool done = pactl({"unload-module", module->second}).has_value();
  modules_.erase(module);
  return done;
}

std::vector<std::string> PrivateSoundServer::sinksOfPlayingStreams() const {
  std::vector<std::string> result;
  const auto sinks = pactl({"list", "short", "sinks"});
  const auto inputs = pactl({"list", "short", "sink-inputs"});
  if (!sinks || !inputs) return result;
  std::map<std::string, std::string> names;  // sink index -> name
  std::istringstream sinkLines(*sinks);
  for (std::string line; std::getline(sinkLines, line);) {
    std::istringstream fields(line);
    std::string index, name;
    if (fields >> index >> name) names[index] = name;
  }
  std::istringstream inputLines(*inputs);
  for (std::string line; std::getline(inputLines, line);) {
    std::istringstream fields(line);
    std::string index, sinkIndex;
    if (fields >> index >> sinkIndex) result.push_back(names.count(sinkIndex) ? names[sinkIndex] : sinkIndex);
  }
  return result;
}

}  // namespace velmora::testing
