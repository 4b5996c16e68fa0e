// The transcript view keeps the bubbles it has built: a live turn adds one row, a new highlight redraws the
// two rows it concerns, and the rows always stand in the transcript's order (tool uses between their turns).

#include "clientcore/features/conversations/widgets/transcript_view.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/accessibility.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using conversations::ConversationDetailState;
using conversations::LiveTurn;
using conversations::TranscriptView;
using nlohmann::json;

// A finished call of `turns` turns, the AI's and the user's in turn.
json finishedCall(int turns) {
  json transcript = json::array();
  for (int i = 0; i < turns; ++i)
    transcript.push_back({{"Role", i % 2 == 0 ? "assistant" : "user"},
                          {"Text", "turn " + std::to_string(i)},
                          {"Offset", "0:0" + std::to_string(i)}});
  return {{"ConversationID", "c1"}, {"Transcript", transcript}};
}

// The record as the detail's state reads it.
conversations::ConversationDetail shownOf(const json& record) {
  return conversations::ConversationDetail::fromJson(record);
}

class TranscriptViewTest : public ::testing::Test {
 protected:
  TranscriptViewTest()
      : texts_(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))),
        view_(*texts_,
              conversations::TranscriptViewOptions{.activityRow = [](const TranscriptToolActivity& one) {
                auto* row = Gtk::make_managed<Gtk::Label>("tool " + one.id());
                widgets::setAutomationId(*row, "tool-" + one.id());
                return static_cast<Gtk::Widget*>(row);
              }}) {
    frame_.window().add(view_);
    frame_.window().show_all();
    frame_.settle();
  }

  ~TranscriptViewTest() override {
    for (GObject* pinned : pinned_) g_object_unref(pinned);
  }

  // The rows now, once laid out (rows are built by the layout). Each stays allocated until the test ends,
  // even once the view drops it, so that a row built anew can never take a dropped one's address and pass
  // for it.
  std::vector<Gtk::Widget*> rows() {
    frame_.settle();
    std::vector<Gtk::Widget*> children = view_.shownWidgets();
    for (Gtk::Widget* child : children) pinned_.push_back(G_OBJECT(g_object_ref(child->gobj())));
    return children;
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (Gtk::Widget* row : rows()) out.push_back(row->get_name());
    return out;
  }

  static json finished(int turns) { return finishedCall(turns); }

  std::shared_ptr<const AppLocalizations> texts_;
  ThemedWindow frame_;
  TranscriptView view_;
  std::vector<GObject*> pinned_;
};

TEST_F(TranscriptViewTest, ANewHighlightRedrawsOnlyTheTurnsItConcerns) {
  view_.show(shownOf(finished(4)), ConversationDetailState{}, false);
  const std::vector<Gtk::Widget*> before = rows();
  ASSERT_EQ(before.size(), 4u);

  view_.setHighlightedTurn(2);
  std::vector<Gtk::Widget*> after = rows();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_NE(after[2], before[2]) << "the heard turn is drawn again, highlighted";
  EXPECT_EQ(after[3], before[3]);
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(view_.turnRow(i), after[i]) << i;

  const std::vector<Gtk::Widget*> highlighted = after;
  view_.setHighlightedTurn(3);
  after = rows();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[2], highlighted[2]) << "the former turn loses its highlight";
  EXPECT_NE(after[3], highlighted[3]);

  // A record that changes a turn's words redraws that turn; the rest stay.
  json edited = finished(4);
  edited["Transcript"][1]["Text"] = "corrected";
  const std::vector<Gtk::Widget*> unedited = rows();
  view_.show(shownOf(edited), ConversationDetailState{}, false);
  after = rows();
  EXPECT_EQ(after[0], unedited[0]);
  EXPECT_NE(after[1], unedited[1]);
  EXPECT_EQ(after[2], unedited[2]);
  EXPECT_EQ(after[3], unedited[3]);
}

// The turns' times are set in the text face with figures of one width, so that they line up without the
// monospace face's look.
TEST_F(TranscriptViewTest, TheTimesOfTheTurnsTakeTabularFiguresOfTheTextFace) {
  view_.show(shownOf(finished(3)), ConversationDetailState{}, false);
  frame_.settle();
  for (const std::string time : {"0:00", "0:01", "0:02"}) {
    SCOPED_TRACE(time);
    std::vector<Gtk::Widget*> found = findAll(view_, [&](Gtk::Widget& w) {
      auto* label = dynamic_cast<Gtk::Label*>(&w);
      return label && label->get_text() == time;
    });
    ASSERT_EQ(found.size(), 1u);
    // The theme's tabular class sets "tnum" (GTK cannot read a font feature back).
    EXPECT_TRUE(found.front()->get_style_context()->has_class(std::string(theme::kTabularClass)));
    EXPECT_FALSE(found.front()->get_style_context()->has_class(std::string(theme::css::kMonospace)));
    const std::string family = found.front()->get_style_context()->get_font().get_family();
    EXPECT_EQ(family.find("Mono"), std::string::npos) << family;
    EXPECT_EQ(family.find("mono"), std::string::npos) << family;
  }
}

TEST_F(TranscriptViewTest, ALiveTurnAddsItsBubbleAndToolUsesStandBetweenTheirTurns) {
  ConversationDetailState state;
  state.liveChunks[1] = LiveTurn{"Hello", "assistant", 1000, {}};
  state.liveChunks[2] = LiveTurn{"Hi there", "user", 3000, {}};
  state.pendingPartial = "I would li";
  state.pendingSpeaker = "assistant";
  view_.show(shownOf(json(nullptr)), state, false);
  const std::vector<Gtk::Widget*> before = rows();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(ids()[0], "live-final-1");
  EXPECT_EQ(ids()[1], "live-final-2");

  // The partial turn becomes final; the next partial follows.
  state.liveChunks[3] = LiveTurn{"I would like a table", "assistant", 5000, {}};
  state.pendingPartial = "For";
  view_.show(shownOf(json(nullptr)), state, false);
  std::vector<Gtk::Widget*> after = rows();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(ids()[2], "live-final-3");

  // A tool used after the first turn goes in between, without redrawing the turns around it.
  const std::vector<Gtk::Widget*> turns = rows();
  state.liveActivities =
      std::make_shared<const std::vector<TranscriptToolActivity>>(std::vector<TranscriptToolActivity>{
          *TranscriptToolActivity::fromJson(json{{"id", "search-1"}, {"kind", "web_search"}}, false, 1)});
  view_.show(shownOf(json(nullptr)), state, false);
  after = rows();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(ids(), (std::vector<std::string>{"live-final-1", "tool-search-1", "live-final-2", "live-final-3",
                                             ids()[4]}));
  EXPECT_EQ(after[0], turns[0]);
  EXPECT_EQ(after[2], turns[1]);
  EXPECT_EQ(after[3], turns[2]);

  // The final transcript replaces the live rows; no live row stays behind.
  view_.show(shownOf(finished(2)), ConversationDetailState{}, false);
  after = rows();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(view_.turnRow(0), after[0]);
  EXPECT_EQ(view_.turnRow(1), after[1]);
  for (Gtk::Widget* row : after) EXPECT_TRUE(row->get_visible());

  // Nothing to show: the text that says so, and nothing kept for the next transcript.
  view_.show(shownOf(json::object()), ConversationDetailState{}, false);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(view_.rowCount(), 0u);
  view_.show(shownOf(finished(1)), ConversationDetailState{}, false);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(view_.turnRow(0), rows()[0]);
}

// A long call in the detail page's scrolling column: the view builds the bubbles near the page's view only,
// a live turn below the view builds nothing, and a far turn is built and scrolled to when asked for.
class LongTranscriptTest : public ::testing::Test {
 protected:
  LongTranscriptTest()
      : texts_(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))),
        view_(*texts_, conversations::TranscriptViewOptions{}),
        column_(Gtk::ORIENTATION_VERTICAL, 0) {
    summary_.set_size_request(-1, 200);
    column_.pack_start(summary_, Gtk::PACK_SHRINK);
    column_.pack_start(view_, Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(column_);
    frame_.window().add(scroller_);
    frame_.window().set_default_size(420, 800);
    frame_.window().show_all();
    runMainLoopUntil([&] { return frame_.window().get_mapped(); });
    frame_.settle();
  }
  ~LongTranscriptTest() override { frame_.window().remove(); }

  static ConversationDetailState liveCall(int turns) {
    ConversationDetailState state;
    for (int i = 0; i < turns; ++i)
      state.liveChunks[i] =
          LiveTurn{"live turn " + std::to_string(i), i % 2 ? "user" : "assistant", i * 1000, {}};
    return state;
  }
  bool inView(Gtk::Widget& row) {
    int x = 0;
    int y = 0;
    if (!row.translate_coordinates(scroller_, 0, 0, x, y)) return false;
    return y >= 0 && y + row.get_allocated_height() <= scroller_.get_allocated_height();
  }

  std::shared_ptr<const AppLocalizations> texts_;
  ThemedWindow frame_;
  TranscriptView view_;
  Gtk::Box column_;
  Gtk::Box summary_;
  Gtk::ScrolledWindow scroller_;
};

TEST_F(LongTranscriptTest, BuildsTheTurnsNearTheViewAndScrollsToAFarOne) {
  json record = finishedCall(2000);
  view_.show(shownOf(record), ConversationDetailState{}, false);
  frame_.settle();
  EXPECT_EQ(view_.rowCount(), 2000u);
  const std::size_t built = view_.shownWidgets().size();
  EXPECT_GT(built, 3u);
  EXPECT_LT(built, 40u);
  ASSERT_NE(view_.turnRow(0), nullptr);
  EXPECT_EQ(view_.turnRow(1500), nullptr);
  EXPECT_GT(view_.get_allocated_height(), 2000 * 40) << "the page scrolls over every turn";

  // The turn being heard is highlighted without building the turns up to it; asked for, it is brought in.
  view_.setHighlightedTurn(1500);
  frame_.settle();
  EXPECT_EQ(view_.turnRow(1500), nullptr);
  Gtk::Widget* heard = view_.scrollToTurn(1500);
  ASSERT_NE(heard, nullptr);
  frame_.settle();
  EXPECT_EQ(view_.turnRow(1500), heard);
  EXPECT_TRUE(inView(*heard));
  EXPECT_EQ(view_.turnRow(0), nullptr) << "the first turns went";
  EXPECT_LT(view_.shownWidgets().size(), 40u);
}

TEST_F(LongTranscriptTest, ALiveTurnBelowTheViewBuildsNothing) {
  ConversationDetailState state = liveCall(500);
  state.pendingPartial = "and then";
  state.pendingSpeaker = "assistant";
  view_.show(shownOf(json(nullptr)), state, false);
  frame_.settle();
  const std::vector<Gtk::Widget*> before = view_.shownWidgets();
  ASSERT_GT(before.size(), 3u);
  ASSERT_LT(before.size(), 40u);

  state.liveChunks[500] = LiveTurn{"and then some", "assistant", 500'000, {}};
  state.pendingPartial = "next";
  view_.show(shownOf(json(nullptr)), state, false);
  frame_.settle();
  EXPECT_EQ(view_.rowCount(), 502u);
  EXPECT_EQ(view_.shownWidgets(), before) << "the bubbles in view stay, and none is built out of view";
}

}  // namespace
}  // namespace velmora::testing
