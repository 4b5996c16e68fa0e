// A paginated list of 10,000 rows scrolled from top to bottom in a real window (run it on a display, for
// instance inside scripts/with-session): how long the main loop is busy for each frame (layout and drawing of
// the rows that came into view) and how much memory the list holds, against a plain Gtk::ListBox that holds
// every row, the shape a list takes without building rows on demand. The rows are those of a conversation
// feed: a title and a line of details in a button.
//
//   scripts/with-session build-rel/bench/bench_kit_paginated_list               # both lists, 10,000 rows
//   VELMORA_BENCH_ROWS=50000 scripts/with-session build-rel/bench/bench_kit_paginated_list lazy
//
// What to look for: the lazy list's first frame and the memory it holds stay flat (a few dozen row widgets)
// whatever the number of rows, while the plain list's grow with them; per frame both pay mostly for drawing
// the window, the lazy list a few milliseconds more for the rows it builds as a page comes into view. A
// Release build on Xvfb (software drawing) gave, for 10,000 rows: lazy first frame 18 ms, 18 ms a frame,
// 5 MiB held; plain first frame 81 ms, 15 ms a frame, 98 MiB held.
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/bench_flags.h"
#include "bench/support/main_loop_meter.h"
#include "bench/support/next_frame.h"
#include "bench/support/process_memory.h"
#include "bench/support/themed_gtk.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/paginated_list_view.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

const std::size_t kRows = [] {
  const char* rows = std::getenv("VELMORA_BENCH_ROWS");
  const long value = rows ? std::strtol(rows, nullptr, 10) : 10000;
  return static_cast<std::size_t>(value > 0 && value <= 1000000 ? value : 10000);
}();

Gtk::Widget* feedRow(std::size_t index) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  theme::setCssClass(*button, theme::css::kTextButton);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title =
      Gtk::make_managed<Gtk::Label>("Call " + std::to_string(index) + ": booked a cleaning for Thursday");
  auto* meta = Gtk::make_managed<Gtk::Label>("Dr. Patel’s office · 9:41");
  for (Gtk::Label* label : {title, meta}) {
    label->set_xalign(0);
    content->pack_start(*label, Gtk::PACK_SHRINK);
  }
  theme::applyTextRole(*title, theme::TextRole::titleSmall);
  theme::applyTextRole(*meta, theme::TextRole::bodyMedium);
  button->add(*content);
  button->show_all();
  return button;
}

struct Result {
  std::size_t frames = 0;
  double firstFrameMs = 0;
  double meanMs = 0;
  double p95Ms = 0;
  double worstMs = 0;
  long heldKiB = 0;
  std::size_t rowWidgets = 0;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Shows `list` in a 420 by 800 window, then scrolls it down a page at a time to the end.
Result scrollThrough(Gtk::Widget* list, Gtk::ScrolledWindow& scroller,
                     const std::function<std::size_t()>& widgets) {
  bench::MainLoopMeter meter;
  const long before = bench::residentKiB();
  Gtk::Window window;
  window.set_default_size(420, 800);
  window.add(*list);
  window.show_all();
  Result result;
  result.firstFrameMs = ms(nextFrame(window, meter));
  // Let the first layout settle (estimates of unmeasured rows become measurements).
  for (int i = 0; i < 3; ++i) nextFrame(window, meter);
  auto adjustment = scroller.get_vadjustment();
  std::vector<double> frames;
  const double step = adjustment->get_page_increment();
  while (adjustment->get_value() < adjustment->get_upper() - adjustment->get_page_size() - 0.5) {
    adjustment->set_value(
        std::min(adjustment->get_value() + step, adjustment->get_upper() - adjustment->get_page_size()));
    frames.push_back(ms(nextFrame(window, meter)));
    if (frames.size() > kRows) break;  // a list that never reaches its end
  }
  result.heldKiB = bench::residentKiB() - before;
  result.rowWidgets = widgets();
  result.frames = frames.size();
  if (!frames.empty()) {
    double sum = 0;
    for (double f : frames) sum += f;
    result.meanMs = sum / static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    result.p95Ms = frames[static_cast<std::size_t>(0.95 * static_cast<double>(frames.size() - 1))];
    result.worstMs = frames.back();
  }
  window.remove();
  return result;
}

void print(const char* name, const Result& r) {
  std::printf(
      "%-10s %8zu rows %7zu frames  first %8.2f ms  mean %6.2f ms  p95 %6.2f ms  worst %7.2f ms  "
      "held %8ld KiB  row widgets %zu\n",
      name, kRows, r.frames, r.firstFrameMs, r.meanMs, r.p95Ms, r.worstMs, r.heldKiB, r.rowWidgets);
}

Result lazyList() {
  auto* view = Gtk::make_managed<widgets::PaginatedListView>(
      widgets::PaginatedListOptions{.itemBuilder = feedRow, .onLoadMore = [] {}});
  view->update(kRows, false, false);
  return scrollThrough(view, view->scroller(), [view] { return view->rows().builtRows().size(); });
}

Result plainList() {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* list = Gtk::make_managed<Gtk::ListBox>();
  for (std::size_t i = 0; i < kRows; ++i) list->append(*feedRow(i));
  scroller->add(*list);
  return scrollThrough(scroller, *scroller, [list] { return list->get_children().size(); });
}

}  // namespace

int main(int argc, char** argv) {
  const velmora::bench::BenchFlags flags = velmora::bench::readBenchFlags(argc, argv);
  velmora::bench::ThemedGtk gtk(argc, argv, "bench_kit_paginated_list");
  if (!gtk.ready()) return 1;
  std::vector<std::string> lists;
  for (const char* name : {"lazy", "plain"})
    if (flags.selects(name)) lists.push_back(name);
  for (int run = 0; run < flags.runs(1); ++run) {
    for (const std::string& name : flags.ordered(lists))
      print(name.c_str(), name == "lazy" ? lazyList() : plainList());
  }
  return 0;
}
