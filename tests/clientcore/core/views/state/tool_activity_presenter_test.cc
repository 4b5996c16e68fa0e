/*
 * Turns tool activities built from JSON into a glyph, a title, a detail and a joined line, and
 * compares each with the English wording. The activity's kind picks the glyph and a set of titles,
 * its outcome picks one title of that set, and a count or a list of web sources supplies the
 * detail. A failure overrides the glyph and removes the detail. The plain forms keep outside text
 * as it came, apart from trimming, while the display forms clean and isolate it for the screen.
 * The tests share one set of English texts and the builder activityOf, and otherwise keep no state
 * between them.
 */
#include "clientcore/core/views/state/tool_activity_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The texts are looked up on the first call and then kept for the whole run, so the returned
// reference stays valid and every test reads the same object.
const AppLocalizations& english() {
  static const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

// A saved activity of `kind` with the given outcome ("ok", "empty", "failed") or a live one still running.
TranscriptToolActivity activityOf(const std::string& kind, const std::string& outcome,
                                  json extra = json::object()) {
  // The smallest object used here: an id and a kind. A test for an unknown kind passes through the
  // same path, since the kind is not checked at this point.
  json object{{"id", "a1"}, {"kind", kind}};
  // A running activity differs in two ways: it has no outcome, and fromJson is told that it is not
  // finished. Both have to agree, so they are derived from the same argument.
  if (outcome != "running") object["outcome"] = outcome;
  // The extra fields are copied last, so an extra "kind" or "outcome" would replace the one set
  // above.
  for (const auto& [key, value] : extra.items()) object[key] = value;
  // The result is unwrapped at once, so callers pass only objects that fromJson accepts.
  return *TranscriptToolActivity::fromJson(object, outcome != "running");
}

// Walks each kind through all its states: done, empty, running and failed. A new kind needs a row
// here, or it is only covered by the fallback rows at the end of the table.
TEST(ToolActivityPresenter, EveryKindHasItsGlyphAndTitles) {
  struct Case {
    const char* kind;
    ToolGlyph glyph;
    const char* done;
    const char* running;
    const char* failed;
  };
  // Kinds of one area often share their running title but not the others: event_created,
  // event_updated and event_deleted all run as "Updating your calendar…" and then fail with three
  // different texts. call_ended reads the same in every state. The last rows show that the lookup
  // is by exact spelling: "WEB_SEARCH" does not match web_search and falls back to the wrench and
  // the general titles.
  const std::vector<Case> table{
      {"action_created", ToolGlyph::squareCheck, "Added an action item", "Updating your action items…",
       "Couldn’t add an action item"},
      {"action_updated", ToolGlyph::squareCheck, "Updated an action item", "Updating your action items…",
       "Couldn’t update an action item"},
      {"action_search", ToolGlyph::listChecks, "Searched your action items", "Checking your action items…",
       "Couldn’t check your action items"},
      {"event_created", ToolGlyph::calendarPlus, "Added a calendar event", "Updating your calendar…",
       "Couldn’t add a calendar event"},
      {"event_updated", ToolGlyph::calendarCheck, "Updated a calendar event", "Updating your calendar…",
       "Couldn’t update a calendar event"},
      {"event_deleted", ToolGlyph::calendarCross, "Deleted a calendar event", "Updating your calendar…",
       "Couldn’t delete a calendar event"},
      {"event_search", ToolGlyph::calendarBlank, "Searched your calendar", "Checking your calendar…",
       "Couldn’t check your calendar"},
      {"conversation_read", ToolGlyph::speechBubbleText, "Read a past conversation",
       "Checking your conversations…", "Couldn’t check your conversations"},
      {"conversation_question", ToolGlyph::speechBubbleText, "Looked into a past conversation",
       "Checking your conversations…", "Couldn’t check your conversations"},
      {"conversation_search", ToolGlyph::speechBubbles, "Searched your conversations",
       "Checking your conversations…", "Couldn’t check your conversations"},
      {"contact_search", ToolGlyph::addressBook, "Searched your contacts", "Checking your contacts…",
       "Couldn’t check your contacts"},
      {"email_lookup", ToolGlyph::envelope, "Checked your email", "Checking your email…",
       "Couldn’t check your email"},
      {"email_search", ToolGlyph::envelope, "Searched your email", "Checking your email…",
       "Couldn’t check your email"},
      {"email_read", ToolGlyph::envelopeOpen, "Read an email", "Checking your email…",
       "Couldn’t check your email"},
      {"email_question", ToolGlyph::envelopeOpen, "Looked into an email", "Checking your email…",
       "Couldn’t check your email"},
      {"email_draft", ToolGlyph::notePencil, "Drafted an email", "Writing an email…",
       "Couldn’t draft an email"},
      {"email_sent", ToolGlyph::paperPlaneTilted, "Sent an email", "Sending an email…",
       "Couldn’t send an email"},
      {"note_lookup", ToolGlyph::note, "Checked your notes", "Checking your notes…",
       "Couldn’t check your notes"},
      {"note_search", ToolGlyph::note, "Searched your notes", "Checking your notes…",
       "Couldn’t check your notes"},
      {"note_read", ToolGlyph::note, "Read a note", "Checking your notes…", "Couldn’t check your notes"},
      {"note_question", ToolGlyph::note, "Looked into a note", "Checking your notes…",
       "Couldn’t check your notes"},
      {"job_template_lookup", ToolGlyph::clipboardText, "Checked your call task templates",
       "Checking your call tasks…", "Couldn’t check your call tasks"},
      {"job_created", ToolGlyph::briefcase, "Created a call task", "Updating your call tasks…",
       "Couldn’t create a call task"},
      {"job_request", ToolGlyph::briefcase, "Checked a call task request", "Checking your call tasks…",
       "Couldn’t check your call tasks"},
      {"job_lookup", ToolGlyph::briefcase, "Checked your call tasks", "Checking your call tasks…",
       "Couldn’t check your call tasks"},
      {"job_status", ToolGlyph::briefcase, "Checked a call task’s status", "Checking your call tasks…",
       "Couldn’t check your call tasks"},
      {"job_cancelled", ToolGlyph::briefcase, "Cancelled a call task", "Updating your call tasks…",
       "Couldn’t cancel a call task"},
      {"job_search", ToolGlyph::briefcase, "Searched your call tasks", "Checking your call tasks…",
       "Couldn’t check your call tasks"},
      {"web_search", ToolGlyph::globe, "Searched the web", "Searching the web…", "Couldn’t search the web"},
      {"tool_lookup", ToolGlyph::plugs, "Looked up integration tools", "Looking up integration tools…",
       "Couldn’t look up integration tools"},
      {"connected_tool", ToolGlyph::plugsConnected, "Used a tool", "Using a tool…", "A tool didn’t work"},
      {"time_check", ToolGlyph::clock, "Checked the time", "Checking the time…", "Couldn’t check the time"},
      {"call_ended", ToolGlyph::phoneHangUp, "The AI ended the call", "The AI ended the call",
       "The AI ended the call"},
      // Kinds the table does not know, the empty one among them.
      {"", ToolGlyph::wrench, "Used a tool", "Using a tool…", "A tool didn’t work"},
      {"calendar_teleport", ToolGlyph::wrench, "Used a tool", "Using a tool…", "A tool didn’t work"},
      {"WEB_SEARCH", ToolGlyph::wrench, "Used a tool", "Using a tool…", "A tool didn’t work"},
  };
  for (const Case& c : table) {
    // Asks the presenter by kind alone, without an activity, so this is the glyph before any
    // outcome is taken into account.
    EXPECT_EQ(toolActivityPresenter(c.kind).glyph, c.glyph) << c.kind;
    EXPECT_EQ(toolActivityTitle(english(), activityOf(c.kind, "ok")), c.done) << c.kind;
    // An empty result still counts as done in the title. That nothing was found is left to the
    // detail, which the next test covers.
    EXPECT_EQ(toolActivityTitle(english(), activityOf(c.kind, "empty")), c.done) << c.kind;
    EXPECT_EQ(toolActivityTitle(english(), activityOf(c.kind, "running")), c.running) << c.kind;
    EXPECT_EQ(toolActivityTitle(english(), activityOf(c.kind, "failed")), c.failed) << c.kind;
    EXPECT_EQ(toolActivityGlyph(activityOf(c.kind, "ok")), c.glyph) << c.kind;
    // A failed activity shows the warning mark and no detail.
    EXPECT_EQ(toolActivityGlyph(activityOf(c.kind, "failed", {{"count", 3}})), ToolGlyph::warning) << c.kind;
    // The count of 3 is there on purpose: a finished contact_search with a count would show it, so
    // a missing detail proves that the failure is looked at first.
    EXPECT_EQ(toolActivityDetail(english(), activityOf(c.kind, "failed", {{"count", 3}})), std::nullopt)
        << c.kind;
  }
}

// The line is the title alone when there is no detail, and otherwise the title, " · " and the
// detail, so each case states both and they must agree.
TEST(ToolActivityPresenter, DetailsAndLinesOfFinishedActivities) {
  const json twoSources = parseJson(R"([{"title":"Opening hours","url":"https://www.Example.com/hours"},
                                        {"title":"Menu","url":"https://EXAMPLE.com/menu"}])");
  struct Case {
    const char* name;
    TranscriptToolActivity activity;
    std::optional<std::string> detail;
    std::string line;
  };
  // The cases fix the order of the decisions. Running gives no detail even with sources or a
  // count; then an empty outcome gives "Nothing found" even with a count of 4; then the sources or
  // the count decide. A count of 0 also reads "Nothing found", but a missing count gives no
  // detail, because absent does not mean none.
  const std::vector<Case> cases{
      {"a web search whose hosts differ in case and www. lists one host",
       activityOf("web_search", "ok", {{"sources", twoSources}}), "example.com",
       "Searched the web · example.com"},
      {"a web search without sources", activityOf("web_search", "ok"), std::nullopt, "Searched the web"},
      {"an empty web search", activityOf("web_search", "empty"), "Nothing found",
       "Searched the web · Nothing found"},
      {"a running web search shows no hosts", activityOf("web_search", "running", {{"sources", twoSources}}),
       std::nullopt, "Searching the web…"},
      {"contacts, none found", activityOf("contact_search", "ok", {{"count", 0}}), "Nothing found",
       "Searched your contacts · Nothing found"},
      {"contacts, one found", activityOf("contact_search", "ok", {{"count", 1}}), "1 found",
       "Searched your contacts · 1 found"},
      {"contacts, twelve found", activityOf("contact_search", "ok", {{"count", 12}}), "12 found",
       "Searched your contacts · 12 found"},
      {"contacts without a count", activityOf("contact_search", "ok"), std::nullopt,
       "Searched your contacts"},
      {"an empty outcome wins over a count", activityOf("contact_search", "empty", {{"count", 4}}),
       "Nothing found", "Searched your contacts · Nothing found"},
      {"a running search shows no count", activityOf("contact_search", "running", {{"count", 4}}),
       std::nullopt, "Checking your contacts…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolActivityDetail(english(), c.activity), c.detail) << c.name;
    EXPECT_EQ(toolActivityLine(english(), c.activity), c.line) << c.name;
  }
}

// The account is trimmed before use, so "  Linear " gives "Linear", and one made of spaces counts
// as no account and leaves the general title.
TEST(ToolActivityPresenter, AConnectedToolIsNamedByItsAccount) {
  struct Case {
    const char* outcome;
    const char* named;
    const char* unnamed;
  };
  // The outcomes ok and empty share their titles, with a name and without, so an empty result is
  // not visible in the title of a connected tool either.
  for (const Case& c : std::vector<Case>{{"running", "Using Linear…", "Using a tool…"},
                                         {"ok", "Used Linear", "Used a tool"},
                                         {"empty", "Used Linear", "Used a tool"},
                                         {"failed", "Couldn’t use Linear", "A tool didn’t work"}}) {
    EXPECT_EQ(
        toolActivityTitle(english(), activityOf("connected_tool", c.outcome, {{"account", "  Linear "}})),
        c.named)
        << c.outcome;
    EXPECT_EQ(toolActivityTitle(english(), activityOf("connected_tool", c.outcome, {{"account", "   "}})),
              c.unnamed)
        << c.outcome;
    // Another kind never takes the account's name.
    EXPECT_EQ(toolActivityTitle(english(), activityOf("tool_lookup", c.outcome, {{"account", "Linear"}}))
                  .find("Linear"),
              std::string::npos)
        << c.outcome;
  }
}

TEST(ToolActivityPresenter, TheDisplayFormsIsolateOutsideTexts) {
  // A right-to-left override in the account would turn the rest of the title around; the display form drops
  // it and isolates the name, the plain form (for shared text) keeps the account as it came.
  const std::string account = "Acme\u202Eevil";
  // The override sits in the middle of the name, so dropping it must join "Acme" and "evil"
  // without a gap.
  const TranscriptToolActivity tool = activityOf("connected_tool", "ok", {{"account", account}});
  EXPECT_EQ(toolActivityTitle(english(), tool), "Used " + account);
  // U+2068 and U+2069 open and close an isolate around the name only; the word "Used" stays
  // outside, so the name cannot affect how the rest of the title is laid out.
  EXPECT_EQ(toolActivityDisplayTitle(english(), tool), "Used \u2068Acmeevil\u2069");
  // Sources without a title are enough here, since the detail is made from the hosts of the
  // addresses.
  const TranscriptToolActivity search =
      activityOf("web_search", "ok", {{"sources", parseJson(R"([{"url":"https://a.example/x"},
                                                                 {"url":"https://b.example/y"}])")}});
  // Each host gets its own isolate and the commas stay outside, so one host cannot reorder its
  // neighbour or the separator. Wrapping the whole list once would not give that.
  EXPECT_EQ(toolActivityDisplayLine(english(), search),
            "Searched the web · \u2068a.example\u2069, \u2068b.example\u2069");
  EXPECT_EQ(toolActivityDisplayDetail(english(), search), "\u2068a.example\u2069, \u2068b.example\u2069");
  // The plain line has the same hosts without isolates, so no invisible characters end up in text
  // that is shared.
  EXPECT_EQ(toolActivityLine(english(), search), "Searched the web · a.example, b.example");
}

}  // namespace
}  // namespace velmora::testing
