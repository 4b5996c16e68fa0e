// The navigation chrome's frames under a display (run it inside scripts/with-session): a layout pass of the
// header island with the four primary tabs, beside the same layout with its labels laid out again as every
// pass once did; and one spring frame of the bottom bar's tools tray (a new open fraction, the handle brought
// up to date and the window laid out again).
//
//   scripts/with-session build-rel/bench/bench_kit_navigation_chrome
//   scripts/with-session build-rel/bench/bench_kit_navigation_chrome --benchmark_filter=Island
//
// What to look for: the island's pass stays well below the pass that measures its labels, and a tray frame
// costs a layout of the bar, nothing for its texts.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/main.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/themed_benchmark.h"
#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/chrome/glass_bottom_nav_bar.h"
#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/tools_tray.h"

namespace {

using namespace velmora;

std::shared_ptr<const AppLocalizations> englishTexts() {
  static const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return texts;
}

void drain() {
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

// A shown window of `width` × 720 holding `content`.
struct BenchWindow {
  explicit BenchWindow(Gtk::Widget& content, int width) {
    window.set_default_size(width, 720);
    window.add(box);
    box.pack_start(content, Gtk::PACK_SHRINK);
    window.show_all();
    drain();
  }
  ~BenchWindow() {
    window.hide();
    drain();
  }
  Gtk::Window window;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
};

std::vector<std::string> primaryLabels() {
  std::vector<std::string> labels;
  for (const widgets::GlassTabItem& item : widgets::appNavigationItems(*englishTexts()))
    labels.push_back(item.label);
  return labels;
}

// The island asked for its size and laid out again, as a header does whenever the page around it changes.
void IslandLayoutPass(benchmark::State& state) {
  auto* bar =
      Gtk::make_managed<widgets::GlassTabBar>(widgets::appNavigationItems(*englishTexts()), 0, [](int) {});
  BenchWindow window(*bar, 400);
  widgets::GlassIslandTabs& island = bar->island();
  for (auto _ : state) {
    island.queue_resize();
    window.window.check_resize();
    benchmark::DoNotOptimize(island.layout().columns);
  }
  state.counters["label_measurements"] = island.labelMeasurements();
}
BENCHMARK(IslandLayoutPass);

// The same layout with the labels laid out on every call: what a pass of the island cost before it kept them.
void IslandLayoutMeasuringEveryPass(benchmark::State& state) {
  auto* bar =
      Gtk::make_managed<widgets::GlassTabBar>(widgets::appNavigationItems(*englishTexts()), 0, [](int) {});
  BenchWindow window(*bar, 400);
  const std::vector<std::string> labels = primaryLabels();
  for (auto _ : state) {
    // A pass asked for the natural width, the height for the width and the allocation: three layouts.
    for (int i = 0; i < 3; ++i) {
      benchmark::DoNotOptimize(widgets::GlassIslandTabs::layoutFor(bar->island(), labels, 390).columns);
    }
  }
}
BENCHMARK(IslandLayoutMeasuringEveryPass);

// One frame of the tray's spring while a finger drags: a new open fraction and the bar laid out for it.
void BottomBarSpringFrame(benchmark::State& state) {
  std::shared_ptr<const AppLocalizations> texts = englishTexts();
  auto controller = std::make_shared<widgets::TrayController>();
  const std::vector<std::string> labels = primaryLabels();
  Gtk::Box probe;
  auto* bar = Gtk::make_managed<widgets::BottomBar>(
      *texts, widgets::appNavigationItems(*texts), 0, [](int) {}, controller,
      widgets::BottomBarGeometry::of(probe, labels, false, 400));
  BenchWindow window(*bar, 400);
  bar->setGeometry(widgets::BottomBarGeometry::of(*bar, labels, false, 400), 720);
  widgets::TrayActionList actions = {
      widgets::TrayAction{
          .icon = widgets::Glyph::magnifyingGlass, .label = "Search", .id = "activity.search"},
      widgets::TrayAction{.icon = widgets::Glyph::funnelSimple,
                          .label = "Filter",
                          .id = "activity.filter",
                          .active = true,
                          .badge = 2,
                          .countsAsFilter = true},
  };
  controller->set(0, widgets::TrayController::newOwner(), std::move(actions));
  drain();
  bar->dragStart();
  double step = -2;
  int frames = 0;
  for (auto _ : state) {
    // Up and down within the tray, never past it.
    if (++frames % 40 == 0) step = -step;
    bar->dragUpdate(step);
    window.window.check_resize();
    benchmark::DoNotOptimize(bar->openFraction());
  }
  bar->dragEnd(0);
  drain();
}
BENCHMARK(BottomBarSpringFrame);

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::runThemedBenchmarks(argc, argv, "bench_kit_navigation_chrome");
}
