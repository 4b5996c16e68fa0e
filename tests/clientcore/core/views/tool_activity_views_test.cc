// The transcript's tool activity rows and lines in real widgets: what they show, what assistive technology
// sees, hostile texts shown as text, and the web sources that open in the browser.

#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <string>
#include <vector>

#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/views/transcript_tool_activity_line.h"
#include "clientcore/core/views/transcript_tool_activity_row.h"
#include "clientcore/core/widgets/long_text.h"
#include "tests/clientcore/core/views/domain_view_test.h"
#include "tests/clientcore/core/widgets/accessible_states.h"

namespace velmora::testing {
namespace {

using nlohmann::json;
using widgets::TranscriptToolActivityLine;
using widgets::TranscriptToolActivityRow;

// Fills in an id when the test gives none. With finished left at true and no outcome the activity
// reads as done; false makes it a running one.
TranscriptToolActivity activityOf(json object, bool finished = true) {
  if (!object.contains("id")) object["id"] = "a1";
  return *TranscriptToolActivity::fromJson(object, finished);
}

// The name belongs to the image, so it is copied before returning. An image that shows no named
// icon leaves the pointer null and gives an empty string.
std::string iconOf(Gtk::Image& image) {
  const gchar* name = nullptr;
  gtk_image_get_icon_name(image.gobj(), &name, nullptr);
  return name ? name : "";
}

class ToolActivityViewsTest : public DomainViewTest {
 protected:
  // The row is managed, so the widget it is put into owns it and the reference is good only as
  // long as that keeps it.
  TranscriptToolActivityRow& row(const TranscriptToolActivity& activity) {
    return window.show(Gtk::make_managed<TranscriptToolActivityRow>(ref, texts, navigation(), activity));
  }
};

TEST_F(ToolActivityViewsTest, RowsShowTheirTitleDetailGlyphAndWhetherTheyOpenSomething) {
  struct Case {
    const char* name;
    TranscriptToolActivity activity;
    std::string title;
    std::optional<std::string> detail;
    std::string icon;
    bool tappable;
    const char* titleColour;
  };
  // A row opens only if it has something to open and did not fail: the failed event names an item
  // and still stays closed. The colour follows from that, tinted when it opens, secondary when it
  // does not, and tertiary for a system activity.
  const std::vector<Case> cases{
      {"found contacts open",
       activityOf({{"kind", "contact_search"},
                   {"entity", "contact"},
                   {"opens", "found"},
                   {"found_ids", {"c1", "c2"}},
                   {"count", 2}}),
       "Searched your contacts", "2 found", "velmora-address-book-symbolic", true, "fg-tint-text"},
      {"nothing found does not open", activityOf({{"kind", "contact_search"}, {"outcome", "empty"}}),
       "Searched your contacts", "Nothing found", "velmora-address-book-symbolic", false, "fg-secondary"},
      {"a failure shows the warning mark, no detail, and never opens",
       activityOf({{"kind", "event_created"},
                   {"outcome", "failed"},
                   {"entity", "event"},
                   {"opens", "item"},
                   {"item_ids", {"e1"}},
                   {"count", 1}}),
       "Couldn’t add a calendar event", std::nullopt, "velmora-warning-circle-symbolic", false,
       "fg-secondary"},
      {"a kind the app does not know", activityOf({{"kind", "teleport"}}), "Used a tool", std::nullopt,
       "velmora-wrench-symbolic", false, "fg-secondary"},
      {"a system activity is quieter", activityOf({{"kind", "time_check"}, {"visibility", "system"}}),
       "Checked the time", std::nullopt, "velmora-clock-symbolic", false, "fg-tertiary"},
  };
  for (const Case& c : cases) {
    TranscriptToolActivityRow& view = row(c.activity);
    EXPECT_EQ(view.titleView().get_text(), c.title) << c.name;
    EXPECT_TRUE(view.titleView().get_style_context()->has_class(c.titleColour)) << c.name;
    // Without a detail there is no label at all, not an empty one, so the pointer is turned into
    // an optional to compare both cases.
    EXPECT_EQ(view.detailView() ? std::optional<std::string>(view.detailView()->get_text()) : std::nullopt,
              c.detail)
        << c.name;
    EXPECT_EQ(iconOf(view.glyphView()), c.icon) << c.name;
    // The row's own answer, the caret and the touch target have to agree, or a row would look as
    // if it opened and do nothing, or the other way round.
    EXPECT_EQ(view.tappable(), c.tappable) << c.name;
    EXPECT_EQ(view.caret() != nullptr, c.tappable) << c.name;
    EXPECT_EQ(view.target().actionable(), c.tappable) << c.name;
    if (c.tappable) {
      EXPECT_EQ(roleOf(view.target()), ATK_ROLE_PUSH_BUTTON) << c.name;
      // The minimum height applies to rows that can be tapped; a row that opens nothing may be
      // lower.
      EXPECT_GE(view.target().get_allocated_height(), 48) << c.name;
    }
    // Checked for every row, so one that cannot be tapped still tells assistive technology its
    // title.
    EXPECT_NE(accessibleName(view.target()).find(c.title), std::string::npos) << c.name;
  }
}

TEST_F(ToolActivityViewsTest, ARunningToolShowsARingUnlessMotionIsReduced) {
  const TranscriptToolActivity running = activityOf({{"kind", "web_search"}}, false);
  // The test window turns animations off: the desktop asks for reduced motion.
  EXPECT_EQ(row(running).progressRing(), nullptr);
  // The setting belongs to the whole process. It is changed before the second row is built, while
  // the first row was built with animations off.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  TranscriptToolActivityRow& moving = row(running);
  ASSERT_NE(moving.progressRing(), nullptr);
  EXPECT_TRUE(reallyVisible(*moving.progressRing()));
  EXPECT_EQ(moving.titleView().get_text(), "Searching the web…");
  // The live transcript's line never shows one.
  auto& line = window.show(Gtk::make_managed<TranscriptToolActivityLine>(*texts, running));
  // Animations are still on here, so the missing spinner is the line's own doing and not an effect
  // of reduced motion.
  EXPECT_TRUE(findAllOf<Gtk::Spinner>(line).empty());
  EXPECT_EQ(line.textView().get_text(), "Searching the web…");
  // Puts the setting back to what the test window uses, so that later tests start with animations
  // off.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST_F(ToolActivityViewsTest, OutsideTextsAreShownAsTextIsolatedAndBounded) {
  // One run without spaces, which a label could not wrap by itself and which is far longer than
  // the limit for outside texts.
  const std::string longName(20000, 'W');
  struct Case {
    const char* name;
    std::string account;
    std::string shown;
  };
  // Three direction controls vanish from the second name, a carriage return with a line feed gives
  // one space and not two, and the cut name keeps its ellipsis inside the isolate.
  const std::vector<Case> cases{
      {"markup stays text", "<b>Acme</b> &amp; <span size='90000'>big</span>",
       "Used \u2068<b>Acme</b> &amp; <span size='90000'>big</span>\u2069"},
      {"direction controls go and the name is isolated", "\u202Eemca\u202C Linear\u2066",
       "Used \u2068emca Linear\u2069"},
      {"line breaks become spaces", "Line\none\r\ntwo", "Used \u2068Line one two\u2069"},
      {"an over-long name is cut", longName, "Used \u2068" + std::string(kOutsideTextLimit, 'W') + "…\u2069"},
  };
  for (const Case& c : cases) {
    TranscriptToolActivityRow& view = row(activityOf({{"kind", "connected_tool"}, {"account", c.account}}));
    // With markup off, tags and entities are plain characters, so "&amp;" is shown as written and
    // a size given in a tag has no effect.
    EXPECT_FALSE(view.titleView().get_use_markup()) << c.name;
    // A label shows a service's text with a break opportunity in every long run (the kit's shown start).
    EXPECT_EQ(view.titleView().get_text(), widgets::shownTextStart(c.shown).text) << c.name;
    // A long name must wrap or be cut inside the row instead of making the row wider than the
    // window.
    EXPECT_LE(view.get_allocated_width(), window.window().get_allocated_width()) << c.name;
    EXPECT_LE(view.titleView().get_allocated_height(), 120) << c.name << ": at most three lines";
    auto* lineView = Gtk::make_managed<TranscriptToolActivityLine>(
        *texts, activityOf({{"kind", "connected_tool"}, {"account", c.account}}));
    // Keeps the line at its natural height at the top; stretched to fill the window, its height
    // would say nothing about the number of text lines.
    lineView->set_valign(Gtk::ALIGN_START);
    auto& line = window.show(lineView);
    EXPECT_EQ(line.textView().get_text(), widgets::shownTextStart(c.shown).text) << c.name;
    EXPECT_LE(line.textView().get_allocated_height(), 80) << c.name << ": at most two lines";
  }
}

TEST_F(ToolActivityViewsTest, AWebSearchListsItsSourcesAsLinksThatOpenInTheBrowser) {
  // One source has a title and a date, one has an empty title, and one is plain http, so each
  // takes another path below.
  const json sources = parseJson(R"([
      {"title":"Opening hours","url":"https://www.Example.com/hours","date":"2025-03-04"},
      {"title":"","url":"https://menu.example.org/today"},
      {"title":"Plain page","url":"http://insecure.example.net/page"}])");
  TranscriptToolActivityRow& view =
      row(activityOf({{"kind", "web_search"}, {"opens", "links"}, {"sources", sources}}));
  // The sources follow as links, so the row itself shows no detail and does not open anything.
  EXPECT_EQ(view.detailView(), nullptr);
  EXPECT_FALSE(view.tappable());
  ASSERT_EQ(view.sourceLinks().size(), 3u);
  struct Expected {
    std::string title;
    std::string second;
  };
  const std::vector<Expected> expected{{"Opening hours", "example.com · Mar 4, 2025"},
                                       {"menu.example.org", "menu.example.org"},
                                       {"Plain page", "insecure.example.net"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    widgets::ToolActivitySourceLink& link = *view.sourceLinks()[i];
    EXPECT_EQ(link.titleView().get_text(), expected[i].title) << i;
    EXPECT_EQ(link.hostView().get_text(), expected[i].second) << i;
    // Links and not buttons: the role tells assistive technology that tapping leads to a page,
    // while a row that opens app content is a push button.
    EXPECT_EQ(roleOf(link.target()), ATK_ROLE_LINK) << i;
    EXPECT_GE(link.target().get_allocated_height(), 48) << i;
  }
  view.sourceLinks()[0]->target().tap();
  // The launch does not have to happen within the tap, so the main loop runs until the launcher
  // has recorded it.
  ASSERT_TRUE(runMainLoopUntil([&] { return !launcher->launched().empty(); }));
  EXPECT_EQ(launcher->launched(), std::vector<std::string>{"https://www.Example.com/hours"});
  // Lets work that is still pending finish first, so that a late notification would be caught by
  // the next check.
  window.settle();
  EXPECT_TRUE(notifications().empty());

  // A page that is not https is not handed to the desktop; the user is told.
  view.sourceLinks()[2]->target().tap();
  ASSERT_TRUE(runMainLoopUntil([&] { return !notifications().empty(); }));
  EXPECT_EQ(notifications(), std::vector<std::string>{"Couldn’t open this page. Try again."});
  // Still the one launch from the first tap, so the http page was stopped before the launcher.
  EXPECT_EQ(launcher->launched().size(), 1u);

  // A running search lists no sources yet.
  EXPECT_TRUE(row(activityOf({{"kind", "web_search"}, {"opens", "links"}, {"sources", sources}}, false))
                  .sourceLinks()
                  .empty());
}

TEST_F(ToolActivityViewsTest, TheLiveLineIsOneLineOfTheActivity) {
  struct Case {
    TranscriptToolActivity activity;
    std::string text;
    std::string icon;
  };
  // The line joins title and detail in their display form: two addresses of one host give it once,
  // inside an isolate, and a failed activity shows its title alone with the warning mark.
  const std::vector<Case> cases{
      {activityOf({{"kind", "contact_search"}, {"count", 1}}), "Searched your contacts · 1 found",
       "velmora-address-book-symbolic"},
      {activityOf({{"kind", "web_search"}, {"sources", parseJson(R"([{"url":"https://www.a.example/x"},
                                                                     {"url":"https://A.example/y"}])")}}),
       "Searched the web · \u2068a.example\u2069", "velmora-globe-symbolic"},
      {activityOf({{"kind", "email_sent"}, {"outcome", "failed"}}), "Couldn’t send an email",
       "velmora-warning-circle-symbolic"},
  };
  for (const Case& c : cases) {
    auto& line = window.show(Gtk::make_managed<TranscriptToolActivityLine>(*texts, c.activity));
    EXPECT_EQ(line.textView().get_text(), c.text);
    EXPECT_EQ(iconOf(line.glyphView()), c.icon);
    // This is the limit set on the label, not the number of lines in use, so it is 2 for short
    // texts as well.
    EXPECT_EQ(line.textView().get_lines(), 2);
  }
}

}  // namespace
}  // namespace velmora::testing
