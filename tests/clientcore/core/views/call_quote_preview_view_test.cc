/*
 * Shows a call quote preview in a test window, feeds it chosen service answers, and checks its
 * texts, its buttons, what assistive technology reads and the height it holds. A test sets
 * `answer` before the request goes out, because the fixture's handler looks at it when the request
 * arrives. The usual path is show(), then answered(), which moves the fake clock past the debounce
 * and waits until loading ends. The same fake clock drives `wall`, from which the quotes take
 * their expiry, so one advance moves the debounce and the age of a quote together.
 */
#include <gtkmm/spinner.h>

#include <string>
#include <vector>

#include "clientcore/core/views/call_quote_preview.h"
#include "tests/clientcore/core/views/domain_view_test.h"
#include "tests/clientcore/core/widgets/accessible_states.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using widgets::CallQuotePreview;

const CallQuoteTarget kPhone("+4930123456", "+15550100");

class CallQuotePreviewViewTest : public DomainViewTest {
 protected:
  CallQuotePreviewViewTest() {
    // With `answer` empty the service sends a paid quote that expires 60 seconds after the
    // request, so a test about something else needs no setup, and setting `answer` back to nullptr
    // makes the service recover.
    service.onGet("/api/v1/me/billing/quote", [this](const RecordedRequest&, FakeReply& reply) {
      if (answer)
        answer(reply);
      else
        reply.json(paidQuote(wall.now() + 60s));
    });
  }

  // The `now` callback holds a copy of `wall`, but the copy refers to the same fake clock and so
  // moves with the fixture's. Raising `revision` while target and layout stay the same makes a
  // preview that is already shown ask for its quote again.
  CallQuotePreviewConfig config(bool compact, std::int64_t revision = 1) {
    return {.target = kPhone,
            .compact = compact,
            .loadQuote = CallQuotePreview::loaderOf(api),
            .now = [wall = wall] { return wall.now(); },
            .walletRevision = revision};
  }

  CallQuotePreview& show(bool compact) {
    auto* preview =
        Gtk::make_managed<CallQuotePreview>(ref, texts, window.router().rootNavigator(), config(compact));
    // Aligned to the start, the preview gets its own height instead of being stretched, which the
    // height checks depend on.
    preview->set_valign(Gtk::ALIGN_START);
    return window.show(preview);
  }

  // Lets the debounce pass and waits for the answer to be on screen.
  void answered(CallQuotePreview& preview) {
    clock.advance(500ms);
    ASSERT_TRUE(runMainLoopUntil([&] { return !preview.state().loading(); }));
    window.settle();
  }

  TestWallClock wall{clock, realNow()};
  std::function<void(FakeReply&)> answer;
};

TEST_F(CallQuotePreviewViewTest, TheQuoteInBothLayouts) {
  struct Case {
    const char* name;
    bool compact;
    std::function<json()> body;
    int status;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    bool danger;
  };
  // The paid quote's minimum_required_credits is 60. The compact layout leaves this line out and
  // the full layout shows it, so the same text is expected hidden in one case and shown in the
  // next.
  const std::string minimum = "Needs at least 60 available credits";
  const std::string recordingOff = texts->prepaidRecordingOffCredits();
  // The durations follow from the answers: 600 seconds become "10:00", and the free call shows its
  // shared limit of 1800 seconds as "30:00", not its own 3600 seconds. A minimum of 0 gets no line
  // at all.
  const std::vector<Case> cases{
      {"a paid call, one line",
       true,
       [this] { return paidQuote(wall.now() + 60s); },
       200,
       {"Call estimate", "Up to 10:00"},
       {minimum},
       false},
      {"a paid call, three lines",
       false,
       [this] { return paidQuote(wall.now() + 60s); },
       200,
       {"Call estimate", "Up to 10:00", minimum},
       {},
       false},
      {"a free in-app call has no minimum",
       false,
       [this] { return freeQuote(wall.now() + 60s); },
       200,
       {"Call estimate", "No charge to you · up to 30:00"},
       {"Needs at least 0 available credits"},
       false},
      {"short of credits",
       false,
       [this] {
         // The refusal is a complete quote with two members changed, so the preview can still
         // state what the call needs: 150 here in place of 60.
         return withChanges(paidQuote(wall.now() + 60s),
                            {{"code", "insufficient_credits"}, {"minimum_required_credits", 150}});
       },
       402,
       {"Not enough available credits for this call.", "Needs at least 150 available credits"},
       {},
       true},
      {"recording will be off",
       true,
       [this] {
         return withChanges(paidQuote(wall.now() + 60s), {{"recording_unavailable", "insufficient_credits"}});
       },
       200,
       {"Up to 10:00", recordingOff},
       {},
       false},
  };
  for (const Case& c : cases) {
    answer = [&c](FakeReply& reply) { reply.json(c.body(), c.status); };
    CallQuotePreview& preview = show(c.compact);
    // This has to come before answered(): the fake clock has not moved yet, so the preview is
    // still waiting.
    EXPECT_FALSE(findAllOf<Gtk::Spinner>(preview).empty()) << c.name << ": a ring while it loads";
    answered(preview);
    // The 402 answer must produce a quote block too, since it carries a quote, unlike the failures
    // of the next test.
    ASSERT_NE(preview.quoteBlock(), nullptr) << c.name;
    for (const std::string& text : c.shown) EXPECT_TRUE(shows(preview, text)) << c.name << ": " << text;
    for (const std::string& text : c.hidden) EXPECT_FALSE(shows(preview, text)) << c.name << ": " << text;
    // The free call has no "Up to 10:00" text, so the lookup may give null. The colour is checked
    // for the 402 case alone; missing wording is already reported by the loop over `c.shown`.
    Gtk::Widget* summary = findByText(preview, c.danger ? texts->prepaidQuoteUnfunded() : "Up to 10:00");
    if (summary && c.status == 402) {
      EXPECT_TRUE(summary->get_style_context()->has_class("fg-danger")) << c.name;
    }
    // One button for assistive technology, with the hint that it opens the details.
    widgets::TapTarget& block = *preview.quoteBlock();
    EXPECT_EQ(roleOf(block), ATK_ROLE_PUSH_BUTTON) << c.name;
    EXPECT_EQ(childNodes(block), 0) << c.name;
    EXPECT_EQ(descriptionOf(block), "Estimate details") << c.name;
    // As the block exposes no child nodes, its own name has to carry the visible text, or a screen
    // reader would not get the estimate.
    EXPECT_NE(accessibleName(block).find(c.shown.front()), std::string::npos) << c.name;
    EXPECT_GE(block.get_allocated_width(), 48) << c.name;
  }
}

TEST_F(CallQuotePreviewViewTest, FailuresOfferARetryExceptForRefusedDetails) {
  struct Case {
    const char* name;
    std::function<void(FakeReply&)> reply;
    std::string message;
    // Without a value, no action button may appear: asking again with the same refused details
    // would not help.
    std::optional<std::string> button;
  };
  // The last case sends an empty object the same way a good quote is sent, with no error status,
  // so the preview has to reject it by its content.
  const std::vector<Case> cases{
      {"422",
       [](FakeReply& r) {
         r.json({{"code", "unsupported"}}, 422);
       },
       "Check the call details to see an estimate.", std::nullopt},
      {"400",
       [](FakeReply& r) {
         r.json({{"code", "invalid"}}, 400);
       },
       "Check the call details to see an estimate.", std::nullopt},
      {"500",
       [](FakeReply& r) {
         r.json({{"error", "down"}}, 500);
       },
       "Couldn’t get an estimate", "Retry"},
      {"a quote for nothing", [](FakeReply& r) { r.json(json::object()); }, "Couldn’t get an estimate",
       "Retry"},
  };
  for (const Case& c : cases) {
    answer = c.reply;
    CallQuotePreview& preview = show(true);
    answered(preview);
    EXPECT_TRUE(shows(preview, c.message)) << c.name;
    EXPECT_EQ(preview.actionButton() != nullptr, c.button.has_value()) << c.name;
    if (!c.button) continue;
    EXPECT_TRUE(shows(*preview.actionButton(), *c.button)) << c.name;
    EXPECT_GE(preview.actionButton()->get_allocated_width(), 48) << c.name;
    // The retry asks again, and this time the service answers.
    answer = nullptr;
    // Counted before the click, so that one more request afterwards shows the retry asked exactly
    // once.
    const std::size_t before = service.requests().size();
    preview.actionButton()->clicked();
    // Loading must be seen to start first. answered() waits for loading to be false, which would
    // still hold from the failure if the click had not taken effect yet.
    ASSERT_TRUE(runMainLoopUntil([&] { return preview.state().loading(); })) << c.name;
    answered(preview);
    EXPECT_EQ(service.requests().size(), before + 1) << c.name;
    EXPECT_TRUE(shows(preview, "Up to 10:00")) << c.name;
  }
}

TEST_F(CallQuotePreviewViewTest, AnExpiredQuoteOffersARefresh) {
  CallQuotePreview& preview = show(false);
  answered(preview);
  // isoOf() cuts the expiry to whole seconds, so 60 seconds are enough: a quote made at 12:00:00.7
  // expires at 12:01:00, and the advance leads to 12:01:00.7.
  clock.advance(60s);
  window.settle();
  EXPECT_TRUE(shows(preview, "Estimate expired"));
  ASSERT_NE(preview.actionButton(), nullptr);
  EXPECT_TRUE(shows(*preview.actionButton(), "Refresh estimate"));
  preview.actionButton()->clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return preview.state().loading(); }));
  answered(preview);
  EXPECT_TRUE(shows(preview, "Up to 10:00"));
}

TEST_F(CallQuotePreviewViewTest, TheDetailsSheetBreaksTheCostDown) {
  struct Case {
    const char* name;
    std::function<json()> body;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // The paid quote estimates 120 credits. Its two components give 50 and 40 and the finalization
  // 10, and the remaining 20 appear as "Setup and allowances". The free quote has no components,
  // so its sheet has no breakdown.
  const std::vector<Case> cases{
      {"a paid call",
       [this] {
         return withChanges(paidQuote(wall.now() + 60s),
                            {{"recording_unavailable", "subscription_required"}});
       },
       {"Estimated cost breakdown", "Carrier", "50 credits", "Live AI", "40 credits", "Protected completion",
        "10 credits", "Setup and allowances", "20 credits", "Needs at least 60 available credits",
        texts->prepaidQuoteNote(), texts->prepaidRecordingOffSubscription()},
       {texts->prepaidQuoteFreeNote()}},
      {"a free in-app call",
       [this] { return freeQuote(wall.now() + 60s); },
       {texts->prepaidQuoteNote(), texts->prepaidQuoteFreeNote()},
       {"Estimated cost breakdown", "Needs at least 0 available credits"}},
  };
  for (const Case& c : cases) {
    answer = [&c](FakeReply& reply) { reply.json(c.body()); };
    // The compact preview leaves the minimum out, so this also shows that the sheet supplies what
    // the short form drops.
    CallQuotePreview& preview = show(true);
    answered(preview);
    ASSERT_NE(preview.quoteBlock(), nullptr) << c.name;
    clickAt(*preview.quoteBlock(), 10, 10);
    Gtk::Widget* sheet = window.topModal();
    ASSERT_NE(sheet, nullptr) << c.name;
    EXPECT_TRUE(shows(*sheet, "Call estimate")) << c.name << ": the sheet's title";
    for (const std::string& text : c.shown) EXPECT_TRUE(shows(*sheet, text)) << c.name << ": " << text;
    for (const std::string& text : c.hidden) EXPECT_FALSE(shows(*sheet, text)) << c.name << ": " << text;
    // The sheet has to be gone before the next case, or topModal() could return the old one.
    window.router().rootNavigator().closeAll();
    window.settle();
  }
}

// The height may grow with the content but must not shrink again while the preview reloads, fails
// or is signed out, so the content below it does not jump.
TEST_F(CallQuotePreviewViewTest, ItKeepsItsHeightWhileItLoadsFailsOrChanges) {
  for (bool compact : {true, false}) {
    const double reserved = CallQuotePreview::reservedHeight(window.page(), compact);
    EXPECT_DOUBLE_EQ(reserved, compact ? 32 : 64);
    answer = [this](FakeReply& reply) {
      reply.json(
          withChanges(paidQuote(wall.now() + 60s), {{"recording_unavailable", "subscription_required"}}));
    };
    CallQuotePreview& preview = show(compact);
    EXPECT_GE(preview.get_allocated_height(), reserved) << compact;
    answered(preview);
    const int tall = preview.get_allocated_height();
    EXPECT_GT(tall, reserved) << compact << ": the note about recording takes room";
    // Allocations are whole pixels, so the held height is rounded up before the comparison.
    EXPECT_EQ(tall, static_cast<int>(std::ceil(preview.heldHeight()))) << compact;
    // A new wallet revision asks again: the ring keeps the taller height, and so does a failure.
    answer = [](FakeReply& reply) { reply.json({{"error", "down"}}, 500); };
    preview.configure(config(compact, 2));
    window.settle();
    // The clock has not moved since configure(), so the debounce is still open and the preview is
    // caught while loading.
    EXPECT_TRUE(preview.state().loading());
    EXPECT_EQ(preview.get_allocated_height(), tall) << compact;
    answered(preview);
    EXPECT_EQ(preview.get_allocated_height(), tall) << compact;
    // Signed out, it keeps the room empty.
    presence->set(false);
    window.settle();
    EXPECT_FALSE(shows(preview, "Couldn’t get an estimate")) << compact;
    EXPECT_EQ(preview.get_allocated_height(), tall) << compact;
    presence->set(true);
    window.settle();
    // No time passes on the fake clock after signing in again, so the failure has to return
    // without waiting for a new answer. Presence is also back on for the next layout.
    EXPECT_TRUE(shows(preview, "Couldn’t get an estimate")) << compact;
  }
}

}  // namespace
}  // namespace velmora::testing
