// The signed-in window's memory after a user looked at everything: the whole window (the root screen on the
// app's route table with every feature's screens, 1280 by 720, signed in as the demo account on the fake
// service, its event stream quiet) with 1,000 conversations in the feed (VELMORA_BENCH_CONVERSATIONS for
// another count) visits every tab of the shell and the main pages each opens, each pushed and left with the
// title bar's back (tests/clientcore/app/every_tab_tour.h), and comes back to the Build tab. Beside it in the
// same run, each in a fresh process of its own: the same tour with 20 conversations, and the window signed in
// with 1,000 conversations that visits nothing (the baseline). For each case and moment:
//
//   signed in   once the Build tab shows after the sign-in and its requests have answered
//   after tabs  back on the Build tab after the tour (the baseline: as long after the sign-in)
//   later       five seconds after that, the main loop running
//
// RSS, PSS and anonymous memory (/proc/self/smaps_rollup, MB), the heap in use (malloc's count of its
// allocated bytes, MB), the widgets below the window and the widgets alive in the process (those in no
// window included: a widget something still holds after its screen went counts until it is finalized).
//
//   scripts/with-session build-rel/bench/bench_every_tab_memory --benchmark_repetitions=5
//
// What to look for: the tabs' own pages stay by design, so the widgets after the tour are the four tabs' and
// the Activity tab's three views', the same at 20 as at 1,000 conversations and the same a few seconds
// later; everything the pushed pages built is gone (live widgets no more than those in the window, bar the
// few GTK keeps for itself). Memory over the baseline is what the kept tabs and the data they loaded cost.
#include <glib.h>
#include <gtkmm/settings.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_flags.h"
#include "bench/support/live_widgets.h"
#include "bench/support/process_memory.h"
#include "bench/support/run_apart.h"
#include "bench/support/run_figures.h"
#include "bench/support/served_items.h"
#include "bench/support/themed_gtk.h"
#include "clientcore/core/logging/dev_logger.h"
#include "tests/clientcore/app/every_tab_tour.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace {

using namespace velmora;
using namespace std::chrono_literals;

int manyConversations() {
  const char* text = std::getenv("VELMORA_BENCH_CONVERSATIONS");
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 && value <= 100000 ? static_cast<int>(value) : 1000;
}

struct Moment {
  double rssMb = 0;
  double pssMb = 0;
  double anonymousMb = 0;
  double heapMb = 0;
  double windowWidgets = 0;
  double liveWidgets = 0;
};

struct Run {
  Moment signedIn;
  Moment afterTabs;
  Moment later;
};

Moment now(velmora::testing::WholeWindow& window) {
  const bench::ProcessMemory memory = bench::processMemory();
  const struct mallinfo2 heap = mallinfo2();
  return Moment{.rssMb = static_cast<double>(memory.rssKiB) / 1024,
                .pssMb = static_cast<double>(memory.pssKiB) / 1024,
                .anonymousMb = static_cast<double>(memory.anonymousKiB) / 1024,
                .heapMb = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024),
                .windowWidgets = static_cast<double>(bench::widgetsBelow(GTK_WIDGET(window.window().gobj()))),
                .liveWidgets = static_cast<double>(bench::LiveWidgets::count())};
}

void runFor(std::chrono::milliseconds span) {
  velmora::testing::runMainLoopUntil([] { return false; }, span);
}

Run runCase(int conversations, bool tour) {
  Run run;
  velmora::testing::WholeWindow window({.serve = [conversations](velmora::testing::FakeService& service) {
    bench::serveQuietEvents(service);
    // The feed's pages; a conversation opened by its id is still the demo account's.
    service.onGet(std::string(bench::kApi) + "/me/conversations",
                  bench::paged(bench::conversationItems(conversations), "items", "nextCursor", 20));
  }});
  window.signIn();
  runFor(2s);
  run.signedIn = now(window);
  if (tour) {
    velmora::testing::tourEveryTab(window);
  } else {
    // As long as a tour takes, on the Build tab.
    runFor(std::chrono::seconds(12));
  }
  velmora::testing::drainMainLoop();
  window.settle();
  run.afterTabs = now(window);
  runFor(5s);
  run.later = now(window);
  return run;
}

struct Case {
  const char* name;
  int conversations;
  bool tour;
};

Run runApart(const Case& c) {
  return bench::runApart(
      [c] {
        // The library's and the client's log lines are not the subject here.
        g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        setLocalDevLogSink([](const LocalDevLogEntry&) {});
        bench::LiveWidgets::install();
        int argc = 1;
        char name[] = "bench_every_tab_memory";
        char* args[] = {name, nullptr};
        char** argv = args;
        bench::ThemedGtk gtk(argc, argv, name);
        if (!gtk.ready()) std::exit(1);
        return runCase(c.conversations, c.tour);
      },
      c.name);
}

void print(const char* name, const char* moment, const std::vector<Run>& runs, Moment Run::*at) {
  std::vector<Moment> moments;
  for (const Run& run : runs) moments.push_back(run.*at);
  const auto of = [&moments](double Moment::*field) { return bench::medianOf(moments, field); };
  std::printf("%-22s %-10s %8.1f %8.1f %8.1f %8.1f %9.0f %9.0f\n", name, moment, of(&Moment::rssMb),
              of(&Moment::pssMb), of(&Moment::anonymousMb), of(&Moment::heapMb), of(&Moment::windowWidgets),
              of(&Moment::liveWidgets));
}

}  // namespace

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  const bench::BenchFlags flags = bench::readBenchFlags(argc, argv);
  const int runs = flags.runs(3);
  const int many = manyConversations();
  const std::string signedIn = "signed in, " + std::to_string(many);
  const std::string fewTour = "every tab, 20";
  const std::string manyTour = "every tab, " + std::to_string(many);
  const std::vector<Case> cases = {
      {signedIn.c_str(), many, false}, {fewTour.c_str(), 20, true}, {manyTour.c_str(), many, true}};
  std::vector<std::vector<Run>> figures(cases.size());
  // A first run, not counted, fills what the desktop keeps across starts (the font cache, GStreamer's
  // plugin registry), as a desktop has it filled before the program starts.
  runApart({"a first run", 20, false});
  for (int run = 0; run < runs; ++run) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < cases.size(); ++i)
      if (flags.selects(cases[i].name)) order.push_back(i);
    for (std::size_t i : flags.ordered(order)) figures[i].push_back(runApart(cases[i]));
    std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
  }
  std::printf("the whole window, 1280 x 720, conversations in the feed; medians of %d runs\n", runs);
  std::printf("%-22s %-10s %8s %8s %8s %8s %9s %9s\n", "case", "moment", "RSS MB", "PSS MB", "anon MB",
              "heap MB", "in window", "live");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (figures[i].empty()) continue;
    print(cases[i].name, "signed in", figures[i], &Run::signedIn);
    print(cases[i].name, "after tabs", figures[i], &Run::afterTabs);
    print(cases[i].name, "later", figures[i], &Run::later);
  }
  return velmora::testing::finishHermeticEnvironment(0);
}
