// The transcript of a long call: the detail page's TranscriptView over a 2,000-turn call (VELMORA_BENCH_TURNS
// for another length), built and drawn from the final transcript, and one live turn appended to a live
// buffer of as many turns (the view is shown again with the longer buffer, as the detail page does on each
// live turn), beside the same rows as plain labels in a Gtk::ListBox in the same run. Every figure is the
// time from the call to the window's next drawn frame, in a 420 by 800 window scrolled at the top. It
// needs a display: run it inside scripts/with-session.
//
//   scripts/with-session build-rel/bench/bench_conversation_transcript
//   VELMORA_BENCH_TURNS=500 scripts/with-session build-rel/bench/bench_conversation_transcript
//
// What to look for: the view's build beside the list box's is the cost of its bubbles (it builds those near
// the page's view only); its live append beside the list box's (one row added) is the cost of showing the
// whole buffer again on each turn. The append is paced by the window's frames: its real time cannot go below
// one frame, so the process time beside it is the cost.
//
// Figures (Release build, shared 15-core machine, medians of 5 repetitions, the list box in the same run):
//
//   |                         | view before   | list box | view after          | list box |
//   |-------------------------|---------------|----------|---------------------|----------|
//   | build and draw, 2,000   | 9,823 ms      | 1,747 ms | 31.7 ms (0.02x)     | 1,545 ms |
//   | one live turn, real     | 50.3 ms       | 19.9 ms  | 16.2 ms             | 19.6 ms  |
//   | one live turn, process  | 49.4 ms       | 16.1 ms  | 3.2 ms              | 12.2 ms  |
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/support/column_window.h"
#include "bench/support/themed_benchmark.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/features/conversations/widgets/transcript_view.h"

namespace {

using namespace velmora;
using nlohmann::json;

const int kTurns = [] {
  const char* count = std::getenv("VELMORA_BENCH_TURNS");
  const long value = count ? std::strtol(count, nullptr, 10) : 2000;
  return static_cast<int>(value > 0 && value <= 100000 ? value : 2000);
}();

const AppLocalizations& texts() {
  static const std::shared_ptr<const AppLocalizations> english =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *english;
}

// Turns of a few lengths, so some wrap over several lines at 420 px.
std::string turnText(int i) {
  static const char* const kTexts[] = {
      "Hello, thanks for calling. How can I help you today?",
      "Hi, I would like to move my appointment on Thursday to the afternoon if there is anything free.",
      "Sure.",
      "Let me check the calendar for you. I can offer two thirty or four fifteen on Thursday, or any time "
      "after ten on Friday morning. Which would suit you best?",
  };
  return std::string(kTexts[i % 4]) + " (" + std::to_string(i) + ")";
}

const char* role(int i) { return i % 2 == 0 ? "assistant" : "+14155550123"; }

std::string offset(int i) {
  const int seconds = i * 4;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

json finishedCall(int turns) {
  json transcript = json::array();
  for (int i = 0; i < turns; ++i)
    transcript.push_back({{"Role", role(i)}, {"Text", turnText(i)}, {"Offset", offset(i)}});
  return {{"ConversationID", "c1"}, {"Title", "Long call"}, {"Transcript", std::move(transcript)}};
}

conversations::LiveTurn liveTurn(int i) {
  return conversations::LiveTurn{turnText(i), i % 2 == 0 ? "assistant" : "user", i * 4000LL, {}};
}

conversations::ConversationDetailState liveCall(int turns) {
  conversations::ConversationDetailState state;
  state.conversation = {{"ConversationID", "c1"}, {"Status", "in_progress"}};
  state.loading = false;
  for (int i = 0; i < turns; ++i) state.liveChunks.emplace(i, liveTurn(i));
  return state;
}

using Frame = bench::ColumnWindow;

Gtk::Widget* plainRow(const std::string& speaker, const std::string& text) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* who = Gtk::make_managed<Gtk::Label>(speaker);
  who->set_xalign(0);
  auto* words = Gtk::make_managed<Gtk::Label>(text);
  words->set_xalign(0);
  words->set_line_wrap(true);
  words->set_max_width_chars(56);
  box->pack_start(*who, Gtk::PACK_SHRINK);
  box->pack_start(*words, Gtk::PACK_SHRINK);
  return box;
}

void TranscriptViewBuild(benchmark::State& state) {
  Frame frame;
  // Read once, as the detail's state reads the record when it arrives.
  const conversations::ConversationDetail record =
      conversations::ConversationDetail::fromJson(finishedCall(kTurns));
  const conversations::ConversationDetailState none;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto* view =
        Gtk::make_managed<conversations::TranscriptView>(texts(), conversations::TranscriptViewOptions{});
    view->show(record, none, false);
    frame.place(*view);
    frame.paint();
    rows = view->rowCount();
    state.PauseTiming();
    frame.clear();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(TranscriptViewBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainListBoxBuild(benchmark::State& state) {
  Frame frame;
  const json record = finishedCall(kTurns);
  std::size_t rows = 0;
  for (auto _ : state) {
    auto* list = Gtk::make_managed<Gtk::ListBox>();
    list->set_selection_mode(Gtk::SELECTION_NONE);
    for (const json& turn : record["Transcript"])
      list->append(*plainRow(turn["Role"].get<std::string>(), turn["Text"].get<std::string>()));
    frame.place(*list);
    frame.paint();
    rows = list->get_children().size();
    state.PauseTiming();
    frame.clear();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(PlainListBoxBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void TranscriptViewAppendLiveTurn(benchmark::State& state) {
  Frame frame;
  const conversations::ConversationDetail record;
  conversations::ConversationDetailState live = liveCall(kTurns);
  auto* view =
      Gtk::make_managed<conversations::TranscriptView>(texts(), conversations::TranscriptViewOptions{});
  view->show(record, live, false);
  frame.place(*view);
  frame.paint();
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    live.liveChunks.erase(kTurns);
    view->show(record, live, false);
    frame.paint();
    live.liveChunks.emplace(kTurns, liveTurn(kTurns));
    state.ResumeTiming();
    view->show(record, live, false);
    frame.paint();
    rows = view->rowCount();
  }
  state.counters["rows"] = static_cast<double>(rows);
  frame.clear();
}
BENCHMARK(TranscriptViewAppendLiveTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainListBoxAppendLiveTurn(benchmark::State& state) {
  Frame frame;
  auto* list = Gtk::make_managed<Gtk::ListBox>();
  list->set_selection_mode(Gtk::SELECTION_NONE);
  for (int i = 0; i < kTurns; ++i) list->append(*plainRow(role(i), turnText(i)));
  frame.place(*list);
  frame.paint();
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (Gtk::ListBoxRow* last = list->get_row_at_index(kTurns)) gtk_widget_destroy(GTK_WIDGET(last->gobj()));
    frame.paint();
    state.ResumeTiming();
    Gtk::Widget* row = plainRow(role(kTurns), turnText(kTurns));
    list->append(*row);
    row->show_all();
    frame.paint();
    rows = list->get_children().size();
  }
  state.counters["rows"] = static_cast<double>(rows);
  frame.clear();
}
BENCHMARK(PlainListBoxAppendLiveTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::runThemedBenchmarks(argc, argv, "bench_conversation_transcript");
}
