// The in-call transcript pane over a long call: it builds the lines near its view (the newest, at the
// bottom), and a live turn adds its line while the lines before it keep their widgets.

#include "clientcore/features/phone/in_call/widgets/live_transcript_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/widgets/page_rows.h"
#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora::phone {
namespace {

using calls::LiveTranscriptView;
using testing::findAllOf;
using testing::runMainLoopUntil;
using testing::ThemedWindow;

class LiveTranscriptViewTest : public ::testing::Test {
 protected:
  LiveTranscriptViewTest() : view_(container_, i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))) {
    frame_.window().add(view_);
    frame_.window().set_default_size(400, 500);
    frame_.window().show_all();
    runMainLoopUntil([&] { return frame_.window().get_mapped(); });
    view_.setOptions({.callId = "call-1"});
    frame_.settle();
  }
  ~LiveTranscriptViewTest() override { frame_.window().remove(); }

  void final(std::int64_t order, const std::string& speaker) {
    notifier().appendChunk("call-1", true, speaker, "turn " + std::to_string(order), order);
  }
  // Until three frames are drawn: the rows measured in one frame's layout resize the pane in the next.
  void settle() {
    frame_.settle();
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(frame_.window().gobj()));
    int painted = 0;
    const gulong handler =
        g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &painted);
    for (int frame = 1; frame <= 3; ++frame) {
      gtk_widget_queue_draw(GTK_WIDGET(frame_.window().gobj()));
      runMainLoopUntil([&] { return painted >= frame; });
    }
    g_signal_handler_disconnect(clock, handler);
  }
  LiveTranscriptNotifier& notifier() { return container_.read(liveTranscriptProvider.notifier()); }
  widgets::PageRows& rows() { return *findAllOf<widgets::PageRows>(view_).at(0); }
  std::vector<Gtk::Widget*> built() {
    std::vector<Gtk::Widget*> out;
    for (const auto& [index, row] : rows().builtRows()) out.push_back(row);
    return out;
  }

  engine::ProviderContainer container_;
  ThemedWindow frame_;
  LiveTranscriptView view_;
};

TEST_F(LiveTranscriptViewTest, ALongCallBuildsTheNewestLinesAndALiveTurnAddsOne) {
  for (int order = 1; order <= 400; ++order) final(order, order % 3 == 0 ? "user" : "2");
  notifier().appendChunk("call-1", false, "2", "still spea", 401);
  settle();
  ASSERT_EQ(rows().count(), 401u);
  const std::vector<Gtk::Widget*> before = built();
  EXPECT_GT(before.size(), 3u);
  EXPECT_LT(before.size(), 60u) << "only the lines near the view";
  EXPECT_NE(rows().rowWidget(400), nullptr) << "the newest text is in view";
  EXPECT_EQ(rows().rowWidget(0), nullptr);
  const std::vector<std::string> lines = view_.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "still spea");

  // The partial text becomes the 401st turn and a new partial follows: one line is added and the partial's
  // line drawn anew; every other line keeps its widget.
  const std::size_t made = rows().rowsMade();
  final(401, "2");
  notifier().appendChunk("call-1", false, "user", "and", 402);
  settle();
  ASSERT_EQ(rows().count(), 402u);
  EXPECT_LE(rows().rowsMade() - made, 2u);
  std::size_t kept = 0;
  const std::vector<Gtk::Widget*> after = built();
  for (Gtk::Widget* row : before) kept += std::count(after.begin(), after.end(), row);
  EXPECT_GE(kept + 2, before.size());
  EXPECT_EQ(view_.lines().back(), "and");
  EXPECT_NE(rows().rowWidget(401), nullptr);
}

}  // namespace
}  // namespace velmora::phone
