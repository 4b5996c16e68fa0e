// Starts a program again and again in a fresh home folder, and measures the wall time from the launch until
// it says (on stderr) that its first screen is up, and its resident memory at that moment:
//   the app: until its route tracer reports the sign-in route (signed out, the splash sends it there);
//   the baseline: an empty gtkmm window, until its first frame is drawn.
// Prints the median and the range of each. Run inside scripts/with-session after a build:
//   scripts/with-session build/bench/bench_startup [runs]

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Sample {
  double millis = 0;
  long rssKiB = 0;
};

long residentKiB(GPid pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// One launch; nullopt when the marker never came within 30 s.
std::optional<Sample> launch(const std::string& program, const std::string& marker) {
  g_autofree char* home = g_dir_make_tmp("velmora-bench-XXXXXX", nullptr);
  std::vector<std::string> env;
  char** inherited = g_get_environ();
  for (char** e = inherited; e && *e; ++e) env.emplace_back(*e);
  g_strfreev(inherited);
  auto set = [&](const std::string& key, const std::string& value) {
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const std::string& s) { return s.rfind(key + "=", 0) == 0; }),
              env.end());
    env.push_back(key + "=" + value);
  };
  set("HOME", home);
  set("XDG_CONFIG_HOME", std::string(home) + "/config");
  set("XDG_DATA_HOME", std::string(home) + "/data");
  set("XDG_CACHE_HOME", std::string(home) + "/cache");
  // Nothing listens there: a signed-out start never needs the service.
  set("VELMORA_API_BASE_URL", "http://127.0.0.1:9/api/v1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string programCopy = program;
  char* argv[] = {programCopy.data(), nullptr};

  GPid pid = 0;
  int errFd = -1;
  const auto start = std::chrono::steady_clock::now();
  if (!g_spawn_async_with_pipes(nullptr, argv, envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                                nullptr, nullptr, &errFd, nullptr)) {
    return std::nullopt;
  }
  std::optional<Sample> sample;
  std::string buffer;
  char chunk[4096];
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    const ssize_t n = read(errFd, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(n));
    if (buffer.find(marker) != std::string::npos) {
      Sample s;
      s.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      s.rssKiB = residentKiB(pid);
      sample = s;
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  close(errFd);
  g_autofree char* command = g_strdup_printf("rm -rf '%s'", home);
  if (std::system(command) != 0) std::fprintf(stderr, "could not remove %s\n", home);
  return sample;
}

void report(const char* name, std::vector<Sample> samples) {
  if (samples.empty()) {
    std::printf("%-22s no run reached its first screen\n", name);
    return;
  }
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.millis < b.millis; });
  const Sample& median = samples[samples.size() / 2];
  std::printf("%-22s median %7.1f ms (%.1f .. %.1f), RSS %6ld KiB, %zu runs\n", name, median.millis,
              samples.front().millis, samples.back().millis, median.rssKiB, samples.size());
}

}  // namespace

// An unlocked keyring on the session bus, as a signed-in desktop has: without one the session would start a
// keyring that asks for a password, and the app would wait for that prompt instead of starting.
GPid startKeyring(std::string& home) {
  g_autofree char* folder = g_dir_make_tmp("velmora-bench-keyring-XXXXXX", nullptr);
  home = folder;
  char** env = g_get_environ();
  env = g_environ_setenv(env, "HOME", folder, TRUE);
  char* argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
                  const_cast<char*>("--unlock"), const_cast<char*>("--components=secrets"), nullptr};
  GPid pid = 0;
  int in = -1;
  const bool started = g_spawn_async_with_pipes(
      nullptr, argv, env,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                               G_SPAWN_STDERR_TO_DEV_NULL),
      nullptr, nullptr, &pid, &in, nullptr, nullptr, nullptr);
  g_strfreev(env);
  if (!started) return 0;
  const char password[] = "bench";
  if (write(in, password, sizeof password - 1) < 0) std::fprintf(stderr, "no password for the keyring\n");
  close(in);
  // It claims its name on the bus and creates the login keyring within a moment.
  g_usleep(1500 * 1000);
  return pid;
}

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::string keyringHome;
  const GPid keyring = startKeyring(keyringHome);
  if (!keyring) std::fprintf(stderr, "no keyring daemon: the app's start includes the keyring's time-out\n");
  std::vector<Sample> app, empty;
  // Interleaved, so that both see the same machine.
  for (int i = 0; i < runs; ++i) {
    if (auto s = launch(EMPTY_WINDOW_PROGRAM, "first frame drawn")) empty.push_back(*s);
    if (auto s = launch(VELMORA_PROGRAM, "Started navigation transaction: /login")) app.push_back(*s);
  }
  report("empty gtkmm window", empty);
  report("velmora to sign-in", app);
  if (keyring) {
    kill(keyring, SIGTERM);
    waitpid(keyring, nullptr, 0);
    g_autofree char* command = g_strdup_printf("rm -rf '%s'", keyringHome.c_str());
    if (std::system(command) != 0) std::fprintf(stderr, "could not remove %s\n", keyringHome.c_str());
  }
  return app.empty() ? 1 : 0;
}
