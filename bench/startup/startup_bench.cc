// Starts a program again and again in a fresh home folder, and measures the wall time from the launch until
// it writes (on stderr) that a frame is drawn, until its screen settles, and its resident memory then:
//   the baseline, an empty gtkmm window: until its first frame is drawn, and until it settles;
//   the app, signed out: until its window's first frame is drawn, until the sign-in page is drawn whole (the
//   splash sends it there), and until the sign-in screen settles. The program writes both frame lines when
//   VELMORA_REPORT_FRAMES is set, in every build type.
// A screen has settled when nothing was drawn on the display for half a second after the last frame line: the
// benchmark watches the X server's damage reports of the whole screen, so a page that still lays out,
// animates or takes in a late answer is seen redrawing, and the settled time is the end of its last drawing.
// The cursor blinks in neither program (a settings file of the fresh home folder turns it off): a blinking
// caret is not the page at work. The resident memory is read at the sign-in page drawn and again 3 s after
// settling, when what the start-up left to do after its first screen (the idle work, the caches it fills) has
// been done. Prints the median and the range of each, and each median against the baseline's. Each launch has
// 30 s; one that says nothing in that time or never settles is stopped and counted as missing. Run inside
// scripts/with-session after a build:
//   scripts/with-session build-rel/bench/bench_startup [runs]

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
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
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/bench_flags.h"
#include "bench/support/bench_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double millis = 0;
  long rssKiB = 0;
};

// What one launch saw: the time to each marker, and to the screen settled after the last (with the resident
// memory at the last marker and kMemoryAfterSettling after settling).
struct Launch {
  std::vector<Sample> markers;
  Sample settled;
};

double millisSince(Clock::time_point start, Clock::time_point at) {
  return std::chrono::duration<double, std::milli>(at - start).count();
}

long residentKiB(GPid pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

constexpr std::chrono::seconds kLaunchLimit{30};
// Nothing drawn for this long after the last drawing: the screen has settled. GTK draws an animation's frames
// at the display's rate and a spinner's every few dozen milliseconds, so half a second without a drawing is
// no animation; a late answer that changes the page is seen if it comes within the quiet period.
constexpr std::chrono::milliseconds kQuiet{500};
constexpr std::chrono::seconds kMemoryAfterSettling{3};

// The X server's reports of what is drawn anywhere on the screen (the root window and every window in it).
class ScreenDamage {
 public:
  ScreenDamage() : display_(XOpenDisplay(nullptr)) {
    int error = 0;
    if (display_ && !XDamageQueryExtension(display_, &eventBase_, &error)) {
      XCloseDisplay(display_);
      display_ = nullptr;
    }
  }
  ~ScreenDamage() {
    if (display_) XCloseDisplay(display_);
  }
  ScreenDamage(const ScreenDamage&) = delete;
  ScreenDamage& operator=(const ScreenDamage&) = delete;

  bool usable() const { return display_ != nullptr; }

  // Reports every drawing from now on, until stop().
  void start() {
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
    XSync(display_, False);
    drain();
    lastDrawn_ = std::nullopt;
  }
  void stop() {
    if (damage_) XDamageDestroy(display_, damage_);
    damage_ = 0;
    XSync(display_, False);
    drain();
  }

  int fd() const { return ConnectionNumber(display_); }

  // Takes in the reports that came; each moves the time of the last drawing to now.
  void drain() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (damage_ && event.type == eventBase_ + XDamageNotify) lastDrawn_ = Clock::now();
    }
  }

  std::optional<Clock::time_point> lastDrawn() const { return lastDrawn_; }

 private:
  Display* display_;
  int eventBase_ = 0;
  Damage damage_ = 0;
  std::optional<Clock::time_point> lastDrawn_;
};

ScreenDamage* screenDamage = nullptr;

// Reads (and drops) what the program writes, and takes in the screen's reports, until `until` or, with
// `quietFrom` given, until nothing was drawn for kQuiet since the later of it and the last drawing. Returns
// whether the quiet came (always true without `quietFrom`); false when `until` came first or the program's
// output ended.
bool watch(int errFd, Clock::time_point until, std::optional<Clock::time_point> quietFrom = std::nullopt) {
  char chunk[4096];
  bool outputOpen = true;
  while (true) {
    screenDamage->drain();
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = until;
    if (quietFrom) {
      const Clock::time_point last = std::max(*quietFrom, screenDamage->lastDrawn().value_or(*quietFrom));
      if (now >= last + kQuiet) return true;
      wake = std::min(wake, last + kQuiet);
    }
    if (now >= until) return !quietFrom;
    pollfd fds[2] = {{screenDamage->fd(), POLLIN, 0}, {outputOpen ? errFd : -1, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      if (read(errFd, chunk, sizeof chunk) <= 0) outputOpen = false;
    }
  }
}

// GStreamer's registry of its plugins, kept across the launches as a desktop keeps it across starts: built
// afresh in every new home folder, it would time the scan of every GStreamer plugin instead of the start.
std::string gstreamerRegistry;

// GTK's settings of the launch's home folder: the text cursor does not blink (see the header).
void writeSettings(const std::string& configHome) {
  const std::string folder = configHome + "/gtk-3.0";
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/settings.ini") << "[Settings]\ngtk-cursor-blink=false\n";
}

// With VELMORA_BENCH_SMAPS naming a folder, the resident memory's mappings 3 s after settling are copied
// there from /proc (one file a launch, named after the program and the launch), to see what stays resident.
void keepMappings(GPid pid, const std::string& program) {
  const char* folder = g_getenv("VELMORA_BENCH_SMAPS");
  if (!folder || !*folder) return;
  static int launches = 0;
  g_autofree char* name = g_path_get_basename(program.c_str());
  std::ifstream from("/proc/" + std::to_string(pid) + "/smaps");
  std::ofstream(std::string(folder) + "/" + name + "-" + std::to_string(++launches) + ".smaps")
      << from.rdbuf();
}

// One launch, until every marker has been written in turn and then the screen has settled; nullopt when a
// marker did not come or the screen did not settle within the launch's limit.
std::optional<Launch> launch(const std::string& program, const std::vector<std::string>& markers) {
  const std::string home = velmora::bench::benchFolder("home");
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
  set("XDG_CONFIG_HOME", home + "/config");
  set("XDG_DATA_HOME", home + "/data");
  set("XDG_CACHE_HOME", home + "/cache");
  // Nothing listens there: a signed-out start never needs the service.
  set("VELMORA_API_BASE_URL", "http://127.0.0.1:9/api/v1");
  set("VELMORA_REPORT_FRAMES", "1");
  writeSettings(home + "/config");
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
  screenDamage->start();
  const auto start = Clock::now();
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
  bool complete = samples.size() == markers.size();
  Sample settled;
  if (complete) {
    samples.back().rssKiB = residentKiB(pid);
    // The drawings that came with the last marker's frame count from its time on.
    const Clock::time_point lastMarker =
        start + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double, std::milli>(samples.back().millis));
    complete = watch(errFd, deadline, lastMarker);
    if (complete) {
      const Clock::time_point end = std::max(lastMarker, screenDamage->lastDrawn().value_or(lastMarker));
      settled.millis = millisSince(start, end);
      watch(errFd, end + kMemoryAfterSettling);
      settled.rssKiB = residentKiB(pid);
      keepMappings(pid, program);
    }
  }
  screenDamage->stop();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  close(errFd);
  std::error_code removal;
  std::filesystem::remove_all(home, removal);
  if (removal) std::fprintf(stderr, "could not remove %s: %s\n", home.c_str(), removal.message().c_str());
  if (!complete) {
    std::fprintf(stderr, "%s: %s%s within %lld s\n", program.c_str(),
                 samples.size() < markers.size() ? "no " : "the screen never settled",
                 samples.size() < markers.size() ? ("\"" + markers[samples.size()] + "\"").c_str() : "",
                 static_cast<long long>(kLaunchLimit.count()));
    return std::nullopt;
  }
  return Launch{std::move(samples), settled};
}

double medianMillis(std::vector<Sample> samples) {
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.millis < b.millis; });
  return samples[samples.size() / 2].millis;
}

double medianMiB(const std::vector<Sample>& samples) {
  std::vector<long> rss;
  for (const Sample& s : samples) rss.push_back(s.rssKiB);
  std::sort(rss.begin(), rss.end());
  return static_cast<double>(rss[rss.size() / 2]) / 1024.0;
}

// The median and range of one measure and the median against the baseline's; with `memory`, the median
// resident memory, and against the baseline's when it has one.
void report(const char* name, std::vector<Sample> samples, double baseline, bool memory,
            double baselineMiB = 0) {
  if (samples.empty()) {
    std::printf("%-38s no run got there\n", name);
    return;
  }
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.millis < b.millis; });
  const Sample& median = samples[samples.size() / 2];
  std::printf("%-38s median %7.1f ms (%.1f .. %.1f), %4.2fx", name, median.millis, samples.front().millis,
              samples.back().millis, baseline > 0 ? median.millis / baseline : 0.0);
  if (memory) {
    const double mib = medianMiB(samples);
    std::printf(", RSS median %.1f MB", mib);
    if (baselineMiB > 0) std::printf(" (%.2fx)", mib / baselineMiB);
  }
  std::printf(", %zu runs\n", samples.size());
}

}  // namespace

// An unlocked keyring on the session bus, as a signed-in desktop has: without one the session would start a
// keyring that asks for a password, and the app would wait for that prompt instead of starting.
GPid startKeyring(std::string& home) {
  const std::string folder = velmora::bench::benchFolder("keyring");
  home = folder;
  char** env = g_get_environ();
  env = g_environ_setenv(env, "HOME", folder.c_str(), TRUE);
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
  ScreenDamage damage;
  if (!damage.usable()) {
    std::fprintf(stderr,
                 "bench_startup needs a display with the DAMAGE extension: run it in scripts/with-session\n");
    return 1;
  }
  screenDamage = &damage;
  std::string keyringHome;
  const GPid keyring = startKeyring(keyringHome);
  if (!keyring) std::fprintf(stderr, "no keyring daemon: the app's start includes the keyring's time-out\n");
  if (!keyringHome.empty()) gstreamerRegistry = keyringHome + "/gstreamer-registry.bin";
  // A first start, not counted, writes the registry that every counted one reads.
  // VELMORA_BENCH_PROGRAM runs another build of the program (one built beside this one, to compare the two
  // in one sitting).
  const char* programOverride = g_getenv("VELMORA_BENCH_PROGRAM");
  const std::string program = programOverride && *programOverride ? programOverride : VELMORA_PROGRAM;
  if (!launch(program, {"velmora: page drawn: /login"})) std::fprintf(stderr, "the first start failed\n");
  std::vector<Sample> empty, emptySettled, appFirstFrame, appSignIn, appSettled;
  // Interleaved, so that both see the same machine.
  for (int i = 0; i < runs; ++i) {
    if (auto s = launch(EMPTY_WINDOW_PROGRAM, {"first frame drawn"})) {
      empty.push_back(s->markers.at(0));
      emptySettled.push_back(s->settled);
    }
    if (auto s = launch(program, {"velmora: first frame drawn", "velmora: page drawn: /login"})) {
      appFirstFrame.push_back(s->markers.at(0));
      appSignIn.push_back(s->markers.at(1));
      appSettled.push_back(s->settled);
    }
  }
  const double baseline = empty.empty() ? 0.0 : medianMillis(empty);
  const double settledBaseline = emptySettled.empty() ? 0.0 : medianMillis(emptySettled);
  const double settledMiB = emptySettled.empty() ? 0.0 : medianMiB(emptySettled);
  std::printf("against the empty window's first frame:\n");
  report("empty gtkmm window, first frame", empty, baseline, true);
  report("velmora, first frame", appFirstFrame, baseline, false);
  report("velmora, sign-in page drawn", appSignIn, baseline, true);
  std::printf("settled (nothing drawn for %lld ms), RSS %lld s later, against the empty window settled:\n",
              static_cast<long long>(kQuiet.count()), static_cast<long long>(kMemoryAfterSettling.count()));
  report("empty gtkmm window, settled", emptySettled, settledBaseline, true);
  report("velmora, sign-in screen settled", appSettled, settledBaseline, true, settledMiB);
  if (keyring) {
    kill(keyring, SIGTERM);
    waitpid(keyring, nullptr, 0);
  }
  return appSettled.empty() || emptySettled.empty() ? 1 : 0;
}
