// Starts a program again and again in a fresh home folder, and measures the wall time from the launch until
// it writes (on stderr) that a frame is drawn, and its resident memory at the last of those moments:
//   the baseline, an empty gtkmm window: until its first frame is drawn;
//   the app, signed out: until its window's first frame is drawn, and until the sign-in page is drawn whole
//   (the splash sends it there). The program writes both lines when VELMORA_REPORT_FRAMES is set, in every
//   build type.
// Prints the median and the range of each, and each median against the baseline's. Each launch has 30 s; one
// that says nothing in that time is stopped and counted as missing. Run inside scripts/with-session after a
// build:
//   scripts/with-session build-rel/bench/bench_startup [runs]

#include <glib.h>
#include <glib/gstdio.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/bench_flags.h"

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

constexpr std::chrono::seconds kLaunchLimit{30};

// GStreamer's registry of its plugins, kept across the launches as a desktop keeps it across starts: built
// afresh in every new home folder, it would time the scan of every GStreamer plugin instead of the start.
std::string gstreamerRegistry;

// One launch, until every marker has been written in turn: the time to each, and the resident memory at the
// last; nullopt when one did not come within the launch's limit.
std::optional<std::vector<Sample>> launch(const std::string& program,
                                          const std::vector<std::string>& markers) {
  g_autofree char* home = g_dir_make_tmp("velmora-bench-XXXXXX", nullptr);
  std::vector<std::string> env;
  char** inherited = g_get_environ();
  for (char** e = inherited; e && *e; ++e) env.emplace_back(*e);
  g_strfreev(inherited);
  auto drop = [&](const std::string& key) {
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const std::string& s) { return s.rfind(key + "=", 0) == 0; }),
              env.end());
  };
  auto set = [&](const std::string& key, const std::string& value) {
    drop(key);
    env.push_back(key + "=" + value);
  };
  set("HOME", home);
  set("XDG_CONFIG_HOME", std::string(home) + "/config");
  set("XDG_DATA_HOME", std::string(home) + "/data");
  set("XDG_CACHE_HOME", std::string(home) + "/cache");
  // Nothing listens there: a signed-out start never needs the service.
  set("VELMORA_API_BASE_URL", "http://127.0.0.1:9/api/v1");
  set("VELMORA_REPORT_FRAMES", "1");
  if (!gstreamerRegistry.empty()) set("GST_REGISTRY", gstreamerRegistry);
  // The debug lines a user does not have would be work of their own.
  drop("G_MESSAGES_DEBUG");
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
  std::vector<Sample> samples;
  std::string buffer;
  std::size_t searchFrom = 0;
  char chunk[4096];
  const auto deadline = start + kLaunchLimit;
  while (samples.size() < markers.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // The limit holds even while the program says nothing: the read waits only while there is time left.
    pollfd fd{errFd, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(errFd, chunk, sizeof chunk);
    if (n <= 0) break;
    const auto now = std::chrono::steady_clock::now();
    buffer.append(chunk, static_cast<std::size_t>(n));
    while (samples.size() < markers.size()) {
      const std::size_t at = buffer.find(markers[samples.size()], searchFrom);
      if (at == std::string::npos) break;
      searchFrom = at + markers[samples.size()].size();
      samples.push_back(Sample{std::chrono::duration<double, std::milli>(now - start).count(), 0});
    }
  }
  const bool complete = samples.size() == markers.size();
  if (complete) samples.back().rssKiB = residentKiB(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  close(errFd);
  g_autofree char* command = g_strdup_printf("rm -rf '%s'", home);
  if (std::system(command) != 0) std::fprintf(stderr, "could not remove %s\n", home);
  if (!complete) {
    std::fprintf(stderr, "%s: no \"%s\" within %lld s\n", program.c_str(), markers[samples.size()].c_str(),
                 static_cast<long long>(kLaunchLimit.count()));
    return std::nullopt;
  }
  return samples;
}

double medianMillis(std::vector<Sample> samples) {
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.millis < b.millis; });
  return samples[samples.size() / 2].millis;
}

// The median (with its resident memory) and range of one measure, and the median against the baseline's.
void report(const char* name, std::vector<Sample> samples, double baseline, bool memory) {
  if (samples.empty()) {
    std::printf("%-34s no run got there\n", name);
    return;
  }
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.millis < b.millis; });
  const Sample& median = samples[samples.size() / 2];
  std::printf("%-34s median %7.1f ms (%.1f .. %.1f), %4.2fx", name, median.millis, samples.front().millis,
              samples.back().millis, baseline > 0 ? median.millis / baseline : 0.0);
  if (memory) {
    std::vector<long> rss;
    for (const Sample& s : samples) rss.push_back(s.rssKiB);
    std::sort(rss.begin(), rss.end());
    std::printf(", RSS median %.1f MB", static_cast<double>(rss[rss.size() / 2]) / 1024.0);
  }
  std::printf(", %zu runs\n", samples.size());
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
  const velmora::bench::BenchFlags flags = velmora::bench::readBenchFlags(argc, argv);
  const int runs = flags.runs(flags.number(0).value_or(7));
  std::string keyringHome;
  const GPid keyring = startKeyring(keyringHome);
  if (!keyring) std::fprintf(stderr, "no keyring daemon: the app's start includes the keyring's time-out\n");
  if (!keyringHome.empty()) gstreamerRegistry = keyringHome + "/gstreamer-registry.bin";
  // A first start, not counted, writes the registry that every counted one reads.
  if (!launch(VELMORA_PROGRAM, {"velmora: page drawn: /login"}))
    std::fprintf(stderr, "the first start failed\n");
  std::vector<Sample> empty, appFirstFrame, appSignIn;
  // Interleaved, so that both see the same machine.
  for (int i = 0; i < runs; ++i) {
    if (auto s = launch(EMPTY_WINDOW_PROGRAM, {"first frame drawn"})) empty.push_back(s->at(0));
    if (auto s = launch(VELMORA_PROGRAM, {"velmora: first frame drawn", "velmora: page drawn: /login"})) {
      appFirstFrame.push_back(s->at(0));
      appSignIn.push_back(s->at(1));
    }
  }
  const double baseline = empty.empty() ? 0.0 : medianMillis(empty);
  report("empty gtkmm window, first frame", empty, baseline, true);
  report("velmora, first frame", appFirstFrame, baseline, false);
  report("velmora, sign-in page drawn", appSignIn, baseline, true);
  if (keyring) {
    kill(keyring, SIGTERM);
    waitpid(keyring, nullptr, 0);
    g_autofree char* command = g_strdup_printf("rm -rf '%s'", keyringHome.c_str());
    if (std::system(command) != 0) std::fprintf(stderr, "could not remove %s\n", keyringHome.c_str());
  }
  return appSignIn.empty() || empty.empty() ? 1 : 0;
}
