// A service's long texts on the pages that show them: a job's result (the call analysis card and the
// summary) and a conversation (its summary and a transcript of 20 turns), built and drawn with texts of
// 100 KB, prose and one word without a space, beside the same pages with short texts in the same run. Every
// figure is the time from the build to the window's next drawn frame, in a 420 by 800 window; "stall_ms" is
// the longest the main loop went without a turn meanwhile (goal: under 100 ms). It needs a display: run it
// inside scripts/with-session.
//
//   scripts/with-session build-rel/bench/bench_long_texts
//
// WholeText is "Show more" under a 100 KB text: from the press to the drawn frame of its dialog with the
// whole text laid out in it, in a window with a router as the app has (goal: stall_ms under 100).
//
// What to look for: each long case beside its short one (goal: within 2x). A page whose labels took the
// whole text laid it out for seconds (a word without a space for minutes); the labels show a bounded start
// and "Show more" now, so the length of the text hardly counts.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/support/column_window.h"
#include "bench/support/main_loop_meter.h"
#include "bench/support/next_frame.h"
#include "bench/support/stall_meter.h"
#include "bench/support/themed_benchmark.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/features/conversations/records/conversation_detail.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/features/conversations/widgets/transcript_view.h"
#include "clientcore/features/jobs/state/call_analysis.h"
#include "clientcore/features/jobs/widgets/call_analysis_card.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"
#include "engine/router/view/router_view.h"

namespace {

using namespace velmora;
using nlohmann::json;

constexpr std::size_t kLong = 100 * 1024;

const AppLocalizations& texts() {
  static const std::shared_ptr<const AppLocalizations> english =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *english;
}

enum class Text { shortText, prose, word };

std::string textOf(Text kind) {
  switch (kind) {
    case Text::shortText:
      return "The caller asked about the opening hours and booked a delivery on Friday.";
    case Text::prose: {
      std::string out;
      while (out.size() < kLong) out += "The caller asked about the opening hours and a delivery on Friday. ";
      return out;
    }
    case Text::word:
      return std::string(kLong, 'x');
  }
  return {};
}

using Frame = bench::ColumnWindow;

// The result card of a job's call: its analysis as a text and its summary.
Gtk::Widget* jobResult(const std::string& text) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->pack_start(
      *Gtk::make_managed<widgets::MarkdownText>(text, widgets::MarkdownTextOptions{.texts = &texts()}),
      Gtk::PACK_SHRINK);
  if (Gtk::Widget* card = jobs::makeCallAnalysisCard(texts(), jobs::CallAnalysis::parse(text, {}), {}))
    column->pack_start(*card, Gtk::PACK_SHRINK);
  return column;
}

// A conversation: its summary and a transcript of 20 turns, every other one the text.
Gtk::Widget* conversation(const conversations::ConversationDetail& record, const std::string& text) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->pack_start(
      *Gtk::make_managed<widgets::MarkdownText>(text, widgets::MarkdownTextOptions{.texts = &texts()}),
      Gtk::PACK_SHRINK);
  auto* view =
      Gtk::make_managed<conversations::TranscriptView>(texts(), conversations::TranscriptViewOptions{});
  view->show(record, conversations::ConversationDetailState{}, false);
  column->pack_start(*view, Gtk::PACK_SHRINK);
  return column;
}

conversations::ConversationDetail callWith(const std::string& text) {
  json transcript = json::array();
  for (int i = 0; i < 20; ++i) {
    transcript.push_back({{"Role", i % 2 == 0 ? "assistant" : "+14155550123"},
                          {"Text", i % 2 == 0 ? text : "Thank you."},
                          {"Offset", "0:0" + std::to_string(i % 10)}});
  }
  return conversations::ConversationDetail::fromJson(
      {{"ConversationID", "c1"}, {"Title", "A call"}, {"Transcript", std::move(transcript)}});
}

void JobResult(benchmark::State& state) {
  Frame frame;
  const std::string text = textOf(static_cast<Text>(state.range(0)));
  double stall = 0;
  for (auto _ : state) {
    bench::StallMeter stalls;
    frame.place(*jobResult(text));
    frame.paint();
    stalls.stop();
    state.PauseTiming();
    stall = std::max(stall, stalls.ms());
    frame.clear();
    state.ResumeTiming();
  }
  state.counters["stall_ms"] = stall;
}
BENCHMARK(JobResult)
    ->ArgName("text")
    ->Arg(static_cast<int>(Text::shortText))
    ->Arg(static_cast<int>(Text::prose))
    ->Arg(static_cast<int>(Text::word))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void Conversation(benchmark::State& state) {
  Frame frame;
  const std::string text = textOf(static_cast<Text>(state.range(0)));
  const conversations::ConversationDetail record = callWith(text);
  double stall = 0;
  for (auto _ : state) {
    bench::StallMeter stalls;
    frame.place(*conversation(record, text));
    frame.paint();
    stalls.stop();
    state.PauseTiming();
    stall = std::max(stall, stalls.ms());
    frame.clear();
    state.ResumeTiming();
  }
  state.counters["stall_ms"] = stall;
}
BENCHMARK(Conversation)
    ->ArgName("text")
    ->Arg(static_cast<int>(Text::shortText))
    ->Arg(static_cast<int>(Text::prose))
    ->Arg(static_cast<int>(Text::word))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The frame drawn after the main context has nothing left to do (the text view lays out in idle turns).
void paintSettled(Gtk::Window& window, bench::MainLoopMeter& meter) {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  bench::nextFrame(window, meter);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void WholeText(benchmark::State& state) {
  const std::string text = textOf(static_cast<Text>(state.range(0)));
  Gtk::Box* page = nullptr;
  engine::RouterConfig config;
  engine::GoRoute home;
  home.path = "/";
  home.screen = engine::gtkScreen([&page](engine::Router&, const engine::RouterState&) {
    page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    page->show();
    return page;
  });
  config.routes.emplace_back(std::move(home));
  config.initialLocation = "/";
  engine::Router router(std::move(config));
  Gtk::Window window;
  engine::RouterView view(router);
  window.set_default_size(420, 800);
  window.add(view);
  window.show_all();
  bench::MainLoopMeter meter;
  meter.runUntil([&] { return page && page->get_mapped(); });
  double stall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* label = Gtk::make_managed<Gtk::Label>(widgets::shownTextStart(text).text);
    label->set_line_wrap(true);
    auto* shown = Gtk::make_managed<widgets::LongText>(texts(), text, *label);
    page->pack_start(*shown, Gtk::PACK_SHRINK);
    shown->show_all();
    paintSettled(window, meter);
    state.ResumeTiming();
    bench::StallMeter stalls;
    shown->showMore().clicked();
    Gtk::TextView* whole = nullptr;
    meter.runUntil([&] {
      const auto& open = router.rootNavigator().dialogs();
      Gtk::Widget* layer = open.empty() ? nullptr : view.dialogLayer(open.back().id);
      if (auto* container = dynamic_cast<Gtk::Container*>(layer)) {
        std::vector<Gtk::Widget*> todo{container};
        while (!todo.empty() && !whole) {
          Gtk::Widget* one = todo.back();
          todo.pop_back();
          whole = dynamic_cast<Gtk::TextView*>(one);
          if (auto* inner = dynamic_cast<Gtk::Container*>(one))
            for (Gtk::Widget* child : inner->get_children()) todo.push_back(child);
        }
      }
      return whole && whole->get_mapped() && whole->get_buffer()->size() > 0;
    });
    paintSettled(window, meter);
    stalls.stop();
    state.PauseTiming();
    stall = std::max(stall, stalls.ms());
    router.rootNavigator().closeAll();
    gtk_widget_destroy(GTK_WIDGET(shown->gobj()));
    paintSettled(window, meter);
    state.ResumeTiming();
  }
  state.counters["stall_ms"] = stall;
}
BENCHMARK(WholeText)
    ->ArgName("text")
    ->Arg(static_cast<int>(Text::prose))
    ->Arg(static_cast<int>(Text::word))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::runThemedBenchmarks(argc, argv, "bench_long_texts");
}
