// The conversations feed and one conversation in a real window on the app's route table, against the fake
// service: rows of every kind, the detail pane beside the feed on wide windows and a page of its own on
// compact ones, the transcript, a delete by keyboard alone, the first-result banner of the hand-off, and
// pictures light and dark, compact and wide, right to left and in Japanese
// (build/screenshots/conversations/).

#include "clientcore/features/conversations/conversations_screens.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/notifications/first_result_notification_status.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/conversations/conversation_detail_screen.h"
#include "clientcore/features/conversations/dashboard_screen.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Gives the first value under the name, or an empty string when there is none, so a caller cannot
// tell a missing parameter from an empty one. The contact filter test uses this: a feed request
// without an actor reads as an empty actor and gets all rows.
std::string queryValue(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query)
    if (key == name) return value;
  return "";
}

// The tests lean on details of these rows. c1 stands first, so the wide window opens it by itself,
// and its CallSid CA1 ties it to callItems. c2 is a talk with the AI, for which the overflow menu
// leaves out asking about it. c3 has an empty title and no Actor. c4 is at index 3, where the
// refresh test edits it, and is the one row with the contact ending in 0147.
json feed() {
  return json::array(
      {{{"ConversationId", "c1"},
        {"CallSid", "CA1"},
        {"Title", "Haircut booked for Friday"},
        {"conversation_type", "inbound_ai_answered"},
        {"Actor", "+13125550123"},
        {"CreatedAt", "2026-12-27T16:05:00Z"},
        {"TranscriptSummary", "Maya booked a haircut for **Friday at 2:30 PM** with Jordan."},
        {"outcome", "appointment_booked"},
        {"collected_data", {{"caller_name", "Maya Patel"}, {"service_name", "Haircut"}}},
        {"Transcript",
         {{{"Role", "assistant"}, {"Text", "Thanks for calling, how can I help?"}, {"Offset", "0:00"}},
          {{"Role", "+13125550123"}, {"Text", "I'd like a haircut on Friday."}, {"Offset", "0:04"}},
          {{"Role", "user"}, {"Text", "Friday at 2:30 works."}, {"Offset", "0:10"}}}}},
       {{"ConversationId", "c2"},
        {"Title", "Plan for Saturday"},
        {"conversation_type", "ai_talk"},
        {"Actor", "personal"},
        {"CreatedAt", "2026-12-27T09:30:00Z"},
        {"TranscriptSummary", "Farmers market at 9, then lunch at Lucca."}},
       {{"ConversationId", "c3"},
        {"Title", ""},
        {"conversation_type", "job_calls"},
        {"CreatedAt", "2026-12-26T12:00:00Z"},
        {"processing_status", "processing"}},
       {{"ConversationId", "c4"},
        {"Title", "Voicemail from the dentist"},
        {"conversation_type", "voice_mail"},
        {"Actor", "+13125550147"},
        {"CreatedAt", "2026-12-23T08:20:00Z"},
        {"processing_status", "incomplete"}}});
}

// The URL launcher the screens are wired with, made before them.
struct ConversationsFakes {
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
};

// Bases are constructed in the order listed, so ConversationsFakes must stay before
// SignedInScreens: the initializer of SignedInScreens already reads launcher to build the URL
// launcher override.
class ConversationsScreens : public ::testing::Test, protected ConversationsFakes, public SignedInScreens {
 protected:
  // The locale is fixed at construction because the screens are wired and shown from here; the
  // right-to-left and Japanese fixtures below differ in this argument alone. The callbacks among
  // the overrides capture this and reach for wired and router when they are called, not while the
  // base that is being built here is still incomplete.
  explicit ConversationsScreens(const std::string& locale = "en")
      : SignedInScreens(
            {.locale = locale,
             .screens = conversations::registerConversationsScreens,
             .overrides = {
                 engine::overrideWithValue(urlLauncherProvider,
                                           std::shared_ptr<engine::platform::UrlLauncher>(launcher)),
                 // The action items and events come with the actions feature's rows, sheets and
                 // operations and the calendar's event sheet, and the narrow detail with the app's
                 // quick-actions button, as in the app.
                 engine::overrideWithValue(widgets::actionItemViewsProvider,
                                           featureActionItemViews([this] { return &wired.container; })),
                 engine::override(conversations::conversationDetailHooksProvider, [this](engine::Ref&) {
                   // The hook receives the call that the quick actions are for, so the button on
                   // the narrow detail is bound to that conversation and not to the app in
                   // general.
                   return conversations::ConversationDetailHooks{
                       .quickActions = [this](conversations::ConversationQuickActionsFor call) {
                         return conversationQuickActions(wired.container, *router, std::move(call));
                       }};
                 })}}) {
    // The handler reads rows at the time of each request. A test can therefore replace or edit
    // rows and then navigate or refresh to have the new feed served. The null cursor makes this
    // single page the last one.
    service.onGet("/api/v1/me/conversations", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"items", rows}, {"nextCursor", nullptr}});
    });
    // Looks the record up in the same rows, so the feed and the detail agree, and an id that is
    // not among them gets a 404. Casting the reply to void allows the early return from a handler
    // that returns nothing.
    service.onGet("/api/v1/me/conversations/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      for (const json& one : rows)
        if (one.value("ConversationId", "") == request.params.at("id")) return void(reply.json(one));
      reply.json({{"code", "NOT_FOUND"}}, 404);
    });
    // The first-use checklist waits for the profile; `profileFails` refuses it.
    service.onGet("/api/v1/me/profile", [this](const RecordedRequest&, FakeReply& reply) {
      // Checked per request, so a test can first let the profile fail and then clear the flag
      // before it presses retry.
      if (profileFails) {
        reply.json({{"code", "INTERNAL"}, {"message", "Profile store down"}}, 500);
      } else {
        reply.json({{"user_id", "u1"}, {"email", "maya@example.test"}});
      }
    });
    // Comes last, once the handlers above are in place, so whatever the first screen requests
    // finds its answer. The members rows and profileFails are already initialized, since that
    // happens before the constructor body runs.
    show();
  }
  // The screens are taken down in this destructor's body, while rows and profileFails still exist.
  // They are destroyed right after it, and the service handlers reach them through this.
  ~ConversationsScreens() override { takeDown(); }

  void screenshot(const std::string& name) { frame_.screenshot("conversations", name); }
  // Takes two pictures per width, so "feed" yields feed-wide-light, feed-wide-dark,
  // feed-compact-light and feed-compact-dark; without compactToo just the first two are taken. The
  // method changes the window's size, so a test on a compact window has to resize again
  // afterwards.
  void pictures(const std::string& name, bool compactToo = true) {
    for (const bool compact : {false, true}) {
      if (compact && !compactToo) continue;
      resize(compact ? 420 : 1024, 720);
      settle();
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        screenshot(name + (compact ? "-compact" : "-wide") +
                   (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    // Ends on the light palette at 1024 by 720 whatever was in force before, so later steps of a
    // test start from one known state.
    frame_.setPalette(theme::ThemeMode::light);
    resize(1024, 720);
    settle();
  }
  // Gives a json null when nothing is selected. Calling value() on a null throws, so the tests
  // wait for a detail to appear before they ask for its id, and the compact test checks is_null()
  // instead.
  json selected() {
    const auto seed = wired.container.read(conversations::selectedConversationProvider);
    return seed ? seed->record : json();
  }

  json rows = feed();
  bool profileFails = false;
};

TEST_F(ConversationsScreens, TheFeedOpensItsFirstConversationBesideItOnAWideWindow) {
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.row.c1") != nullptr; });
  EXPECT_TRUE(showsText("Haircut booked for Friday"));
  EXPECT_TRUE(showsText(texts->conversationDetailTitleFallback())) << "an empty title shows the fallback";
  EXPECT_TRUE(showsText(texts->inboundOutcomeAppointmentBooked()));
  EXPECT_TRUE(showsText(texts->conversationSummaryInProgress()));
  waitFor([&] { return byName("detail-c1") != nullptr; });
  EXPECT_EQ(selected().value("ConversationId", ""), "c1") << "the first row opens in the pane";
  // The transcript line is waited for and not checked at once, because the pane can be there
  // before its contents are.
  waitFor([&] { return showsText("I'd like a haircut on Friday."); });
  EXPECT_TRUE(showsText(texts->inboundCollectedDataTitle()));
  EXPECT_TRUE(showsText("Maya Patel"));
  // The summary's Markdown: the row's one line reads its text, the pane draws it.
  EXPECT_TRUE(showsText("Maya booked a haircut for Friday at 2:30 PM with Jordan."));
  auto* summary = dynamic_cast<widgets::MarkdownText*>(byName("conversation.detail.summary"));
  ASSERT_NE(summary, nullptr);
  // The next checks index the first label, so the count is asserted beforehand; one label also
  // means that the summary was drawn as a single block.
  ASSERT_EQ(summary->labels().size(), 1u);
  // For a GTK label get_text returns the plain text without markup, while get_label returns the
  // string with its tags. The first shows what a reader sees, the second that the Markdown bold
  // really became bold markup.
  EXPECT_EQ(std::string(summary->labels()[0]->get_text()),
            "Maya booked a haircut for Friday at 2:30 PM with Jordan.");
  EXPECT_NE(std::string(summary->labels()[0]->get_label()).find("<b>Friday at 2:30 PM</b>"),
            std::string::npos);
  EXPECT_EQ(findByText(frame_.window(), "**"), nullptr);
  // Wide only: the compact feed and the compact detail are separate pages, and the compact test
  // takes their pictures.
  pictures("feed-and-detail", false);

  // Another row replaces the pane.
  auto* row = dynamic_cast<widgets::TapTarget*>(byName("dashboard.row.c2"));
  ASSERT_NE(row, nullptr);
  row->tap();
  waitFor([&] { return byName("detail-c2") != nullptr; });
  EXPECT_EQ(selected().value("ConversationId", ""), "c2");
}

// Another selection shows anew the two rows it unmarks and marks, and a refreshed feed the row whose
// conversation changed (built anew or in the widget of a row that went); every other row keeps its widget.
TEST_F(ConversationsScreens, AnotherSelectionOrARefreshBuildsOnlyTheRowsItChanges) {
  router->go("/dashboard");
  waitFor([&] { return byName("detail-c1") != nullptr; });
  // Lets pending rebuilds finish before the widgets are remembered; a row replaced by late loading
  // would otherwise look like one rebuilt by the selection.
  settle();
  // Holds the GObject of each row under its id. GObject sets a weak pointer to null when its
  // object goes, so a null entry means that the widget was destroyed. The addresses handed over
  // are those of the map's values, and std::map keeps them in place while further entries are
  // added.
  std::map<std::string, gpointer> alive;
  for (const char* id : {"c1", "c2", "c3", "c4"}) {
    Gtk::Widget* row = byName(std::string("dashboard.row.") + id);
    ASSERT_NE(row, nullptr) << id;
    alive[id] = row->gobj();
    g_object_add_weak_pointer(G_OBJECT(row->gobj()), &alive[id]);
  }
  // The null check has to come first. After a row is destroyed, a new widget may be allocated at
  // the same address, and comparing addresses alone could then take the new widget for the old
  // one.
  const auto kept = [&](const std::string& id) {
    return alive.at(id) != nullptr && byName("dashboard.row." + id)->gobj() == alive.at(id);
  };

  dynamic_cast<widgets::TapTarget*>(byName("dashboard.row.c2"))->tap();
  waitFor([&] { return byName("detail-c2") != nullptr; });
  settle();
  // Only c3 and c4 are held to keeping their widgets here; c1 loses its mark and c2 gains it, so
  // those two may be built anew.
  EXPECT_TRUE(kept("c3"));
  EXPECT_TRUE(kept("c4"));
  // Looked up again by name, because the widget that was tapped may have been replaced when the
  // selection changed.
  auto* marked = dynamic_cast<widgets::TapTarget*>(byName("dashboard.row.c2"));
  ASSERT_NE(marked, nullptr);
  EXPECT_TRUE(marked->get_style_context()->has_class("selected"));
  EXPECT_EQ(marked->selectedState(), std::optional<bool>(true));
  auto* unmarked = dynamic_cast<widgets::TapTarget*>(byName("dashboard.row.c1"));
  ASSERT_NE(unmarked, nullptr);
  EXPECT_FALSE(unmarked->get_style_context()->has_class("selected"));
  // A row that is not selected reports no state at all rather than false, and the two are kept
  // apart here.
  EXPECT_EQ(unmarked->selectedState(), std::nullopt);

  // Index 3 is c4. The title changes in the fake's rows alone, so nothing on screen moves until
  // the refresh on the next line fetches the feed again.
  rows[3]["Title"] = "Voicemail from the dentist's office";
  runUntilDone(wired.container.read(conversations::conversationsProvider.notifier()).refreshed());
  waitFor([&] { return showsText("Voicemail from the dentist's office"); });
  EXPECT_TRUE(kept("c3")) << "unchanged by the refresh";
  Gtk::Widget* changed = byName("dashboard.row.c4");
  ASSERT_NE(changed, nullptr);
  // The accessible name is checked besides the visible text, since a widget taken over from
  // another row could show the new title and still announce the old one.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(changed->gobj())),
               "Voicemail from the dentist's office")
      << "changed by the refresh";
  // The map is a local, but the fixture destroys the window after the test body has returned. Weak
  // pointers left in place would then make GObject write null into memory that is gone. Entries
  // that are already null belong to destroyed objects and need no removal.
  for (auto& [id, object] : alive)
    if (object) g_object_remove_weak_pointer(G_OBJECT(object), &object);
}

// A long feed scrolled to its end and back: the rows that scrolled away are handed to the rows coming into
// view, and every row shown names, describes and opens its own conversation, in the look of its own kind.
TEST_F(ConversationsScreens, RowsHandedOnWhileScrollingShowTheirOwnConversation) {
  // The kinds repeat every four rows, so a row's index modulo 4 gives its kind. The tone check
  // below relies on this.
  static const char* const kTypes[] = {"outbound_calls", "voice_mail", "ai_talk", "inbound_calls"};
  rows = json::array();
  // Pending rows are 2, 7, 12 and so on, while kinds repeat every 4 and contact lines every 3. As
  // 3, 4 and 5 share no factor, each kind meets rows with and without a summary and with and
  // without a contact, and widgets pass between rows of different makeup.
  for (int i = 0; i < 80; ++i) {
    json row{{"ConversationId", "long" + std::to_string(i)},
             {"Title", "Long feed " + std::to_string(i)},
             {"conversation_type", kTypes[i % 4]},
             {"CreatedAt", "2026-12-20T09:30:00Z"}};
    // Rows without a summary yet, and rows with the contact's line or without.
    if (i % 5 == 2)
      row["processing_status"] = "processing";
    else
      row["TranscriptSummary"] = "Summary of call " + std::to_string(i);
    // Adding 1000 keeps the last four digits at a constant length: row 0 gets 1000 and row 78 gets
    // 1078.
    if (i % 3 == 0) row["Actor"] = "+1312555" + std::to_string(1000 + i);
    rows.push_back(row);
  }
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.row.long0") != nullptr; });
  settle();
  auto* list = dynamic_cast<widgets::PaginatedListView*>(byName("dashboard.list"));
  ASSERT_NE(list, nullptr);
  // The tone of the kind icon of the rows of each type (types come round every four rows), from the
  // stylesheet's class: a row handed on carries its new kind's tone alone, and no rules of its own.
  std::map<std::size_t, std::string> toneOfType;
  // Gathers the classes starting with "tone-" from the images inside one row and expects exactly
  // one. Two would mean that the tone of the conversation shown before was not taken off when the
  // row was handed on. The object data checked on the way must be null, so the colour does not
  // come from rules attached to the single widget.
  const auto toneOf = [&](Gtk::Widget& holder, const std::string& when) {
    std::vector<std::string> tones;
    for (Gtk::Widget* image :
         findAll(holder, [](Gtk::Widget& w) { return dynamic_cast<Gtk::Image*>(&w) != nullptr; })) {
      EXPECT_EQ(g_object_get_data(G_OBJECT(image->gobj()), "velmora-widget-css"), nullptr) << when;
      for (const Glib::ustring& name : image->get_style_context()->list_classes())
        if (name.raw().starts_with("tone-")) tones.push_back(name);
    }
    EXPECT_EQ(tones.size(), 1u) << when;
    return tones.empty() ? std::string() : tones.front();
  };
  // Runs over the rows that are built at the moment, before, during and after the scrolling. A
  // failed assertion leaves this lambda only, not the test, so the three positions report on their
  // own.
  const auto expectOwnRows = [&](const std::string& when) {
    ASSERT_FALSE(list->rows().builtRows().empty()) << when;
    for (const auto& [index, holder] : list->rows().builtRows()) {
      const std::string tone = toneOf(*holder, when);
      // The first row seen of a kind records its tone, because emplace inserts it and returns that
      // entry. For later rows emplace leaves the entry alone and returns the recorded tone, so row
      // 5 is compared with row 1 if row 1 was seen first.
      EXPECT_EQ(tone, toneOfType.emplace(index % 4, tone).first->second) << when << ": row " << index;
      const std::string id = "long" + std::to_string(index);
      // Searched inside the holder for this index and not in the whole window, so a row with the
      // right name in the wrong place does not pass.
      Gtk::Widget* target = findByName(*holder, "dashboard.row." + id);
      ASSERT_NE(target, nullptr) << when << ": row " << index << " is named by its own conversation";
      EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(target->gobj())),
                   ("Long feed " + std::to_string(index)).c_str())
          << when;
      // Repeats the rule by which the rows were made: row 7 is pending and must show no summary of
      // its own, while row 8 must show "Summary of call 8".
      const bool pending = index % 5 == 2;
      EXPECT_EQ(findByText(*holder, "Summary of call " + std::to_string(index)) != nullptr, !pending) << when;
    }
  };
  expectOwnRows("first shown");
  auto adjustment = list->scroller().get_vadjustment();
  // An adjustment's value can go no further than upper minus page_size, which is the end of the
  // list. Steps of nine tenths of a page keep successive views overlapping, and settling after
  // each lets rows be handed on as in real scrolling. The bounds are read anew on every pass since
  // the height may change as rows are built, and the cap of 100 ends the loop if it never arrives.
  for (int step = 0;
       step < 100 && adjustment->get_value() < adjustment->get_upper() - adjustment->get_page_size();
       ++step) {
    adjustment->set_value(adjustment->get_value() + adjustment->get_page_size() * 0.9);
    settle();
  }
  expectOwnRows("at the end");
  adjustment->set_value(0);
  settle();
  expectOwnRows("back at the start");
  // The two counters work together: at least one row was rebound, and fewer than 60 widgets were
  // made for a list of 80 that was scrolled through and back. Building a widget per row would
  // exceed that limit.
  EXPECT_GT(list->rows().rowsRebound(), 0u);
  EXPECT_LT(list->rows().rowsMade(), 60u) << "most rows shown were handed on";

  // A handed-on row opens its own conversation.
  auto* target = dynamic_cast<widgets::TapTarget*>(byName("dashboard.row.long3"));
  ASSERT_NE(target, nullptr);
  target->tap();
  // The wide window has opened a conversation by itself before this, so a record is already
  // selected and its id can be read while waiting for long3.
  waitFor([&] { return selected().value("ConversationId", "") == "long3"; });
}

TEST_F(ConversationsScreens, ACompactWindowOpensAConversationOnItsOwnPage) {
  // Made compact before the navigation, because on a wide window the feed would open its first
  // conversation as soon as it arrives.
  resize(420, 720);
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.row.c1") != nullptr; });
  settle();
  EXPECT_TRUE(selected().is_null()) << "nothing opens by itself on a compact window";
  pictures("feed");
  // Taking the pictures has left the window at 1024 wide, where a tap fills the pane beside the
  // feed. It has to be compact again for the tap to open a page.
  resize(420, 720);
  dynamic_cast<widgets::TapTarget*>(byName("dashboard.row.c1"))->tap();
  settle();
  EXPECT_EQ(router->location(), "/conversation/c1");
  waitFor([&] { return showsText("Friday at 2:30 works."); });
  pictures("detail");

  // Share hands the conversation to the desktop's mail composer.
  dynamic_cast<Gtk::Button*>(byName("conversation.detail.share"))->clicked();
  // The launch follows the click after some delay, so the test waits for the first recorded
  // address and then asserts that there is exactly one.
  waitFor([&] { return !launcher->launched().empty(); });
  ASSERT_EQ(launcher->launched().size(), 1u);
  // rfind with position 0 can match at the start alone, so this is a prefix test: the title must
  // stand in the subject, percent-encoded with %20 for spaces, and the body must follow it.
  EXPECT_EQ(launcher->launched()[0].rfind("mailto:?subject=Haircut%20booked%20for%20Friday&body=", 0), 0u)
      << launcher->launched()[0];
  EXPECT_NE(launcher->launched()[0].find("for%20Friday%20at%202%3A30%20PM%20with"), std::string::npos)
      << "the share carries the summary's text, not its marks: " << launcher->launched()[0];
}

TEST_F(ConversationsScreens, ARowIsDeletedByKeyboardAloneAfterTheConfirmation) {
  // The fake answers without a body and leaves rows as they are, so c2 would come back with a
  // newly fetched feed. The row has to go through the app's own handling of the delete.
  service.onDelete("/api/v1/me/conversations/:id",
                   [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  resize(420, 720);
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.row.c2") != nullptr; });
  activate();
  Gtk::Widget* row = byName("dashboard.row.c2");
  // Focus goes straight to the row, and the Delete key then acts on the focused conversation; the
  // check of the focus name makes sure that the key reaches c2 and no other row.
  row->grab_focus();
  settle();
  EXPECT_EQ(focusName(), "dashboard.row.c2");
  key(GDK_KEY_Delete);
  waitFor([&] { return showsText(texts->dashboardScreenDeleteConversationTitle()); });
  screenshot("delete-confirm-compact-light");
  // Tab reaches the destructive button; Enter presses it.
  const auto onConfirm = [&] {
    // The window may have no focused widget or one that is not a button. The cast gives null in
    // both cases, which counts as not being on the confirm button.
    auto* focused = dynamic_cast<Gtk::Button*>(frame_.window().get_focus());
    return focused && accessibleName(*focused) == texts->dashboardScreenDeleteConversationConfirm();
  };
  // The number of stops before the button is left open: the loop tabs until the button has the
  // focus, eight times at most. The assertion after it keeps Return from pressing whatever else
  // might be focused.
  for (int i = 0; i < 8 && !onConfirm(); ++i) key(GDK_KEY_Tab);
  ASSERT_TRUE(onConfirm());
  key(GDK_KEY_Return);
  waitFor([&] { return !showsText(texts->dashboardScreenDeleteConversationTitle()); });
  bool deleted = false;
  waitFor([&] {
    for (const auto& request : service.requests())
      if (request.method == "DELETE" && request.path == "/api/v1/me/conversations/c2") deleted = true;
    return deleted || byName("dashboard.row.c2") == nullptr;
  });
  waitFor([&] { return byName("dashboard.row.c2") == nullptr; });
}

TEST_F(ConversationsScreens, AnEmptyFeedShowsTheChecklistAndTheHandOffShowsTheBanner) {
  // Created before the navigation, so that first-run records written while the dashboard opens are
  // counted too; the check for zero records depends on it.
  LogCapture log;
  rows = json::array();
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.checklist") != nullptr; });
  EXPECT_TRUE(showsText(texts->activityEmptyTitle()));
  EXPECT_TRUE(showsText(texts->dashboardScreenStepRegisterNumberTitle()));
  EXPECT_EQ(byName("first_result.banner"), nullptr);
  EXPECT_EQ(log.count("first_run."), 0) << "no hand-off, nothing recorded";
  pictures("checklist");

  // The route is built by the same class the app uses for the hand-off, so the test does not fix
  // its spelling. It names the AI assistant as the source, which explains the type ai_talk in the
  // feed request and the capability id in the log lines below.
  router->go(FirstResultHandoff(FirstResultHandoff::aiAssistant).activityRoute());
  waitFor([&] { return byName("first_result.banner") != nullptr; });
  EXPECT_TRUE(showsText(texts->firstRunResultReadyTitle()));
  waitFor([&] { return showsText(texts->dashboardFilteredEmpty()); });
  // Read after the filtered empty text has appeared, at which point the last request recorded must
  // be the feed's with its type.
  EXPECT_NE(service.requests().back().rawQuery.find("type=ai_talk"), std::string::npos)
      << "the hand-off's source switches the feed to its type";
  // This desktop without a notification server: not granted, so the banner asks.
  waitFor([&] { return byName("first_result.notifications.enable") != nullptr; });
  EXPECT_TRUE(showsText(texts->firstRunNotificationsPrompt()));
  EXPECT_EQ(wired.container.read(firstResultNotificationStatusProvider)->lastKnownGranted(), false);
  // Shown must be recorded exactly once, whereas the prompt below may be recorded more often,
  // hence the looser comparison there.
  EXPECT_EQ(log.count("first_run.first_result_shown"), 1);
  for (const std::string& line : log.lines) {
    if (line.find("first_run.") != std::string::npos) {
      EXPECT_NE(line.find("primary_capability_id=ai_assistant"), std::string::npos) << line;
    }
  }
  EXPECT_GE(log.count("first_run.notifications_prompted"), 1);
  pictures("first-result");
  // Enabling is refused on this desktop, so the click ends in one declined record and the prompt
  // disappears while the banner itself stays.
  dynamic_cast<Gtk::Button*>(byName("first_result.notifications.enable"))->clicked();
  waitFor([&] { return byName("first_result.notifications.enable") == nullptr; });
  EXPECT_EQ(log.count("first_run.notifications_declined"), 1);
  EXPECT_NE(byName("first_result.banner"), nullptr) << "a refused request hides only the prompt";
  // Closing the banner also returns to the plain dashboard route, so the location loses what the
  // hand-off had put there.
  dynamic_cast<Gtk::Button*>(byName("first_result.banner.close"))->clicked();
  waitFor([&] { return router->location() == "/dashboard"; });
  waitFor([&] { return byName("first_result.banner") == nullptr; });
}

// The checklist is held back until the profile has loaded: a profile that cannot be loaded shows "Couldn’t
// load setup steps" with a retry, which brings the steps once the profile answers.
TEST_F(ConversationsScreens, TheChecklistWaitsForTheProfileAndOffersARetryWhenItFails) {
  rows = json::array();
  // Set before the navigation, because the handler looks at the flag when the profile is
  // requested.
  profileFails = true;
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.checklist.error") != nullptr; });
  EXPECT_TRUE(showsText(texts->activitySetupLoadFailed()));
  // Neither the checklist nor one of its steps may show beside the error: a step listed without
  // the profile could ask for something that is already done.
  EXPECT_EQ(byName("dashboard.checklist"), nullptr);
  EXPECT_FALSE(showsText(texts->dashboardScreenStepRegisterNumberTitle()));
  pictures("checklist-profile-failed");
  // Cleared before the retry is pressed, so the very next request succeeds. The checklist then has
  // to take the place of the error, which must not stay beside it.
  profileFails = false;
  auto* failed = dynamic_cast<widgets::RecoveryErrorView*>(byName("dashboard.checklist.error"));
  ASSERT_NE(failed, nullptr);
  failed->retryButton().clicked();
  waitFor([&] { return byName("dashboard.checklist") != nullptr; });
  EXPECT_TRUE(showsText(texts->dashboardScreenStepRegisterNumberTitle()));
  EXPECT_EQ(byName("dashboard.checklist.error"), nullptr);
}

// "Call your assistant" ended in "Couldn’t open your phone app." on every desktop: no program here takes a
// tel: link. It goes through the app's own softphone now, which first asks for a caller id to call from.
TEST_F(ConversationsScreens, CallYourAssistantDialsWithTheAppsOwnSoftphone) {
  rows = json::array();
  // The assistant has a number that can be called, so the step has a target. The empty list of
  // registered numbers below leaves the user without a caller id, and that is what makes the
  // softphone ask for one.
  service.onGet("/api/v1/me/ai-numbers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"numbers",
                 {{{"country", "US"},
                   {"number", "+14155550100"},
                   {"type", "SPEAK_WITH_AI"},
                   {"is_default", true}}}}});
  });
  service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"registered_numbers", json::array()}});
  });
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.checklist") != nullptr; });
  settle();
  // The step needs the assistant's number. Tapping before the numbers have loaded would test the
  // loading state and not the call.
  waitFor([&] { return wired.container.read(aiNumbersProvider).hasValue(); });
  settle();
  widgets::AppListTile* step = nullptr;
  // The step is found by the title label inside its tile, since the test has no widget name to go
  // by.
  for (auto* tile : findAllOf<widgets::AppListTile>(*byName("dashboard.checklist"))) {
    if (!findAll(*tile, [&](Gtk::Widget& w) {
           auto* label = dynamic_cast<Gtk::Label*>(&w);
           return label && label->get_text() == texts->dashboardScreenStepStartTalkingTitle();
         }).empty())
      step = tile;
  }
  ASSERT_NE(step, nullptr);
  step->target().tap();
  settle();
  // The absent notice alone would prove little, as it might just come later. The wait after it
  // asks for the softphone's own request for a verified number, which shows the path that was
  // taken.
  EXPECT_FALSE(noticed(texts->dashboardDashboardscreenCouldNotLaunchCall())) << "handed to another program";
  waitFor([&] { return noticed(texts->phoneRecentsviewPleaseVerifyANumberForOutbou()); });
}

TEST_F(ConversationsScreens, AskAiAnswersQuestionsAboutTheConversationInPlace) {
  // The fake repeats the question in its answer, so the reply depends on what was typed; the
  // Markdown marks give the answer row something to format.
  service.onPost("/api/v1/me/conversations/:id/ask", [](const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"answer",
                 "**Yes.** Maya booked *Friday at 2:30 PM* for: " + request.json().value("question", "")}});
  });
  resize(420, 720);
  router->go("/conversation/c1");
  waitFor([&] { return showsText("Friday at 2:30 works."); });
  auto* detail = findAllOf<conversations::ConversationDetailScreen>(frame_.window()).front();
  // The mode is entered through the screen's own method. Which menu or button offers it at which
  // width is the subject of the overflow menu test.
  detail->enterAskAiMode();
  waitFor([&] { return byName("askAi.panel") != nullptr; });
  EXPECT_TRUE(showsText(texts->dashboardAskaichatpanelAskAboutConversation()));
  EXPECT_FALSE(showsText("Friday at 2:30 works.")) << "the panel takes the details' place";
  activate();
  waitFor([&] { return focusName() == "askAi.field"; });
  // Typed one character at a time as key presses, so the text goes through the focused field like
  // real input. The question is plain ASCII, where one char is one character; other text would
  // have to be decoded first.
  for (const char c : std::string("Booked?")) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("askAi.row.answer") != nullptr; });
  EXPECT_TRUE(showsText("Booked?"));
  pictures("ask-ai");
  // Back leaves the mode; the exchange goes with it.
  auto* back = dynamic_cast<Gtk::Button*>(findAllOf<widgets::AppPageHeader>(*detail).front()->leadingView());
  ASSERT_NE(back, nullptr);
  back->clicked();
  settle();
  // The first press of back ends the mode and does not leave the page, which is why the location
  // has to stay and the transcript has to return.
  EXPECT_FALSE(detail->askAiMode());
  EXPECT_EQ(router->location(), "/conversation/c1") << "the page stays";
  waitFor([&] { return showsText("Friday at 2:30 works."); });
}

// The items of the call "CA1": two events (one of a series) and two action items.
json callItems() {
  // Builds the fields shared by all items and then merges extra over them, so a key in extra would
  // replace a default of the same name.
  const auto item = [](std::string type, std::string id, std::string title, json extra = json::object()) {
    json one = {{"type", type},   {"id", id},          {"title", title},
                {"category", ""}, {"call_sid", "CA1"}, {"created_at", "2026-12-27T16:06:00Z"}};
    one.update(extra);
    return one;
  };
  // Actions and events alternate on purpose for the checks that follow: the screen shows them in
  // two groups, while the detail's own list keeps the service's order a1, e1, a2, e2, and that
  // order must survive a rollback.
  return json::array(
      {item("action", "a1", "Send Maya the price list", {{"status", "open"}, {"actor", "+13125550123"}}),
       item("event", "e1", "Haircut with Jordan", {{"event_time", 1767364200}}),
       item("action", "a2", "Confirm Jordan's shift", {{"status", "completed"}}),
       item("event", "e2", "Weekly trim", {{"event_time", 1767969000}, {"is_recurring", true}})});
}

// The lists of the call: events first, then action items; a toggle shows at once and a refused one comes
// back with its message; a delete asks first, and a refused one puts the row back; a recurring event asks
// its scope and takes every occurrence the service deleted; copy and share carry the items.
TEST_F(ConversationsScreens, TheCallsItemsAreToggledAndDeletedInPlaceAndRolledBackWhenRefused) {
  // The handlers capture this and the variables below by reference, so changing one between two
  // steps changes the next answer without registering the handler again.
  json items = callItems();
  int fetches = 0;
  service.onGet("/api/v1/me/conversations/c1/actions", [&](const RecordedRequest&, FakeReply& reply) {
    ++fetches;
    reply.json(items);
  });
  int updateStatus = 200;
  service.onPut("/api/v1/me/actions/:id", [&](const RecordedRequest&, FakeReply& reply) {
    if (updateStatus != 200)
      return void(reply.json({{"code", "INTERNAL"}, {"message", "Store down"}}, updateStatus));
    reply.json({{"ok", true}});
  });
  // Stays at 500 for the whole test, so deleting an action item is refused throughout. Events have
  // a handler of their own, which accepts.
  int deleteStatus = 500;
  service.onDelete("/api/v1/me/actions/:id", [&](const RecordedRequest&, FakeReply& reply) {
    if (deleteStatus != 200)
      return void(reply.json({{"code", "INTERNAL"}, {"message", "Store down"}}, deleteStatus));
    reply.json({{"ok", true}});
  });
  service.onDelete("/api/v1/me/events/:id", [](const RecordedRequest&, FakeReply& reply) {
    // Names the deleted event, another event of the call and an id that is not shown. The screen
    // has to remove e1 too, although it was not the one asked for, and to pass over the unknown
    // id.
    reply.json({{"deleted_event_ids", {"e2", "e1", "gone"}}});
  });
  router->go("/conversation/c1");
  waitFor([&] { return byName("conversation.detail.item.a1") != nullptr; });
  auto* detail = findAllOf<conversations::ConversationDetailScreen>(frame_.window()).front();
  // Joins the ids in the order the detail holds them, so one comparison covers both which items
  // are left and where they stand.
  const auto shownIds = [&] {
    std::string ids;
    for (const ActionResponse& item : detail->actions()) ids += (ids.empty() ? "" : ",") + item.id;
    return ids;
  };
  // An item that is gone reads as "absent" and one without a status as an empty text, so a failed
  // check tells the two apart.
  const auto statusOf = [&](const std::string& id) {
    for (const ActionResponse& item : detail->actions())
      if (item.id == id) return item.status.value_or("");
    return std::string("absent");
  };
  Gtk::Widget* events = byName("conversation.detail.events");
  Gtk::Widget* actionItems = byName("conversation.detail.actionItems");
  ASSERT_NE(events, nullptr);
  ASSERT_NE(actionItems, nullptr);
  // The two lists may sit in different parents, so their tops are translated to the coordinates of
  // the window before they are compared. The horizontal result is required by the call but not
  // used.
  int eventsY = 0, actionsY = 0, dummy = 0;
  events->translate_coordinates(frame_.window(), 0, 0, dummy, eventsY);
  actionItems->translate_coordinates(frame_.window(), 0, 0, dummy, actionsY);
  EXPECT_LT(eventsY, actionsY) << "the events come first";
  EXPECT_TRUE(showsText(texts->dashboardConversationdetailscreenCalendarEvents()));
  EXPECT_TRUE(showsText(texts->dashboardConversationdetailscreenActionItems()));
  pictures("detail-items");

  // Share: the document lists the items.
  runUntilDone(detail->shareConversation());
  ASSERT_FALSE(launcher->launched().empty());
  EXPECT_NE(launcher->launched().back().find("Send%20Maya%20the%20price%20list"), std::string::npos)
      << launcher->launched().back();
  EXPECT_NE(launcher->launched().back().find("Weekly%20trim"), std::string::npos);

  // A toggle the service takes.
  clickName("actions.item.status.a1");
  // Checked right after the click and before the wait for the request, so the new status has to be
  // applied without an answer from the service.
  EXPECT_EQ(statusOf("a1"), "completed") << "shown at once";
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/actions/a1").size() == 1; });
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/actions/a1")[0].json().value("status", ""), "completed");
  // One it refuses: back as it was, with the message.
  updateStatus = 500;
  clickName("actions.item.status.a2");
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/actions/a2").size() == 1; });
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/actions/a2")[0].json().value("status", ""), "open");
  waitFor([&] { return !told().empty(); });
  EXPECT_EQ(statusOf("a2"), "completed");
  EXPECT_EQ(shownIds(), "a1,e1,a2,e2") << "in its place";

  // A delete asks first; cancelled, nothing is sent.
  detail->grab_focus();
  // Spawned and not run to its end: the deletion waits for the confirmation dialog, which the test
  // itself has to answer further on.
  engine::spawn(detail->deleteItem("a2"), "delete a2");
  waitFor([&] { return byText(texts->actionItemDeleteConfirmAction()) != nullptr; });
  click(*byText(texts->commonCancel()));
  EXPECT_EQ(shownIds(), "a1,e1,a2,e2");
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/me/actions/a2").empty());
  // Confirmed and refused: the row comes back where it stood.
  engine::spawn(detail->deleteItem("a2"), "delete a2");
  waitFor([&] { return byText(texts->actionItemDeleteConfirmAction()) != nullptr; });
  click(*byText(texts->actionItemDeleteConfirmAction()));
  waitFor([&] { return requestsTo("DELETE", "/api/v1/me/actions/a2").size() == 1; });
  // The service's refusal and the message each get a wait, since they follow the request. The
  // count of two messages includes the one from the refused toggle, so a second one must have come
  // from this delete.
  waitFor([&] { return shownIds() == "a1,e1,a2,e2"; });
  waitFor([&] { return told().size() >= 2; });
  EXPECT_EQ(told().back().rfind(texts->actionsDeleteActionItemFailed(), 0), 0u) << told().back();

  // The recurring event asks its scope; "all" takes every occurrence the service names.
  engine::spawn(detail->deleteItem("e2"), "delete e2");
  waitFor([&] { return byName("recurrence.scope.all") != nullptr; });
  EXPECT_NE(byName("recurrence.scope.this_and_future"), nullptr) << "the three scopes";
  clickName("recurrence.scope.all");
  // The answer named e2, e1 and an unknown id, so both events leave and the two action items
  // remain, in their order.
  waitFor([&] { return shownIds() == "a1,a2"; });
  ASSERT_EQ(requestsTo("DELETE", "/api/v1/me/events/e2").size(), 1u);
  EXPECT_EQ(queryValue(requestsTo("DELETE", "/api/v1/me/events/e2")[0], "delete_scope"), "all");
  EXPECT_EQ(byName("conversation.detail.events"), nullptr) << "an empty list goes with its header";

  // A change to an item of this call, announced by the live events, fetches the items once.
  const int before = fetches;
  // From here on the service has a1 alone. The list on screen still holds a1 and a2, so it can
  // shrink only by a new fetch.
  items = json::array({callItems()[0]});
  wired.container.read(conversationActionsChangedProvider.notifier()).set(std::string("CA1"));
  waitFor([&] { return shownIds() == "a1"; });
  EXPECT_EQ(fetches, before + 1);
  EXPECT_EQ(wired.container.read(conversationActionsChangedProvider), std::nullopt) << "reset";
  // Another call's change fetches nothing.
  wired.container.read(conversationActionsChangedProvider.notifier()).set(std::string("CA9"));
  settle();
  EXPECT_EQ(fetches, before + 1);
}

// The overflow menu offers asking the AI and the new items from the expanded width on; narrower windows
// carry them on the quick-actions button bound to the call. A talk with the AI is never asked about.
TEST_F(ConversationsScreens, TheOverflowMenuOffersTheNewItemsAndAskAiFromTheExpandedWidthOn) {
  // Reads the labels in menu order, so the comparison with the expected list covers the order of
  // the entries as well as their presence.
  const auto offered = [&](conversations::ConversationDetailScreen& detail) {
    std::vector<std::string> labels;
    for (const widgets::AppHeaderAction& action :
         findAllOf<widgets::AppPageHeader>(detail).front()->overflowActions())
      labels.push_back(action.label);
    return labels;
  };
  const std::string askAi = texts->dashboardConversationdetailscreenAskAi();
  const std::string newItem = texts->actionItemNewAction();
  const std::string newEvent = texts->dashboardCalendarEventDetailSheetNewEvent();
  const std::string remove = texts->dashboardScreenDeleteConversationConfirm();
  struct Case {
    std::string conversation;
    int width;
    std::vector<std::string> menu;
    bool quickActions;
  };
  // The widths 839 and 840 fix the boundary from both sides: at 839 the menu holds just the
  // removal and the quick-actions button shows, at 840 the menu carries all the entries and the
  // button is out of sight. c2 at 1024 lacks asking the AI because of its kind, not its width.
  for (const Case& c : std::vector<Case>{{"c1", 1024, {askAi, newItem, newEvent, remove}, false},
                                         {"c2", 1024, {newItem, newEvent, remove}, false},
                                         {"c1", 420, {remove}, true},
                                         {"c1", 839, {remove}, true},
                                         {"c1", 840, {askAi, newItem, newEvent, remove}, false}}) {
    SCOPED_TRACE(c.conversation + " at " + std::to_string(c.width));
    resize(c.width, 720);
    router->go("/conversation/" + c.conversation);
    waitFor([&] { return !findAllOf<conversations::ConversationDetailScreen>(frame_.window()).empty(); });
    auto* detail = findAllOf<conversations::ConversationDetailScreen>(frame_.window()).front();
    // The entries are read once the call's items have loaded and the screen has settled, so the
    // menu is not caught halfway.
    waitFor([&] { return detail->actionsLoaded(); });
    settle();
    EXPECT_EQ(offered(*detail), c.menu);
    // A button that exists but is hidden counts as absent, so existence and visibility are tested
    // together; front() is reached only if the list is not empty.
    EXPECT_EQ(!findAllOf<widgets::ActionsFab>(*detail).empty() &&
                  findAllOf<widgets::ActionsFab>(*detail).front()->is_visible(),
              c.quickActions);
    // Going back to the feed removes the detail page. Without this, the next case could find the
    // previous conversation's screen and check the wrong menu.
    router->go("/dashboard");
    settle();
  }
  // The quick-actions button asks the AI about this conversation and goes out of sight meanwhile.
  resize(420, 720);
  router->go("/conversation/c1");
  waitFor([&] { return !findAllOf<widgets::ActionsFab>(frame_.window()).empty(); });
  auto* detail = findAllOf<conversations::ConversationDetailScreen>(frame_.window()).front();
  // Runs the action directly by its kind. The button stays in the widget tree afterwards and is
  // merely hidden, which is why it can still be looked up for the last check.
  findAllOf<widgets::ActionsFab>(*detail).front()->run(widgets::QuickActionKind::askAi);
  settle();
  EXPECT_TRUE(detail->askAiMode());
  EXPECT_FALSE(findAllOf<widgets::ActionsFab>(*detail).front()->is_visible());
}

// When the feed's first conversation took place, as the detail's header writes it: in the app's language, and
// in another than English.
std::string firstConversationDate(const AppLocalizations& texts) {
  using namespace std::chrono;
  // The same moment as the CreatedAt of c1 in feed(), 16:05 UTC on 27 December 2026; the two have
  // to be changed together.
  const system_clock::time_point at = sys_days{December / 27 / 2026} + hours(16) + minutes(5);
  const std::string shown = i18n::formatDateTime(widgets::formatScopeOf(texts), at, true);
  // Guards the tests that use this: if the language wrote the date just as English does, finding
  // it on screen would not show that the app's language was applied.
  EXPECT_NE(shown, i18n::formatDateTime(i18n::FormatScope{.locale = i18n::parseLocaleTag("en")}, at, true));
  return shown;
}

class ConversationsScreensRtl : public ConversationsScreens {
 public:
  ConversationsScreensRtl() : ConversationsScreens("ar") {}
};

// The filter sheet's contacts: loading, a failure with its retry, then the actors in the service's order; a
// contact limits the feed (and clears the type), the chosen one again clears it.
TEST_F(ConversationsScreens, TheFilterSheetLimitsTheFeedToAContact) {
  // The first request for the contacts is refused, and the status is changed before the retry, so
  // one sheet goes through both the failure and the list.
  int actorStatus = 500;
  service.onGet("/api/v1/me/actors", [&actorStatus](const RecordedRequest& request, FakeReply& reply) {
    EXPECT_EQ(queryValue(request, "type"), "conversations");
    if (actorStatus != 200) return void(reply.json({{"code", "internal"}}, actorStatus));
    reply.json(json::array({"+13125550147", "+13125550123"}));
  });
  std::vector<std::string> actorsAsked;
  // Takes the place of the fixture's feed handler for this test, because that one ignores the
  // filters. It notes the actor of each request and returns the matching rows, or all of them when
  // no actor is sent.
  service.onGet("/api/v1/me/conversations",
                [this, &actorsAsked](const RecordedRequest& request, FakeReply& reply) {
                  const std::string actor = queryValue(request, "actor");
                  actorsAsked.push_back(actor);
                  json items = json::array();
                  for (const json& one : rows)
                    if (actor.empty() || one.value("Actor", "") == actor) items.push_back(one);
                  reply.json({{"items", items}, {"nextCursor", nullptr}});
                });
  router->go("/dashboard");
  waitFor([&] { return byName("dashboard.row.c1") != nullptr; });
  // Used twice, since the second choice starts from the filter button again. It waits for the
  // contacts section and not for its entries, so the caller can first look for the error.
  const auto openSheet = [&] {
    auto* filter = dynamic_cast<Gtk::Button*>(byName("activity.filter"));
    ASSERT_NE(filter, nullptr);
    filter->clicked();
    waitFor([&] { return byName("dashboard.filter.actors") != nullptr; });
  };
  openSheet();
  waitFor([&] { return showsText("Couldn’t load contacts."); });
  actorStatus = 200;
  dynamic_cast<Gtk::Button*>(byName("dashboard.filter.actors.retry"))->clicked();
  waitFor([&] { return byName("dashboard.filter.actor.+13125550123") != nullptr; });
  pictures("filter-contacts", false);
  // This number belongs to c4 alone, so c1 has to go and c4 has to stay. Waiting for both
  // conditions avoids accepting the unfiltered feed, which also shows c4.
  dynamic_cast<widgets::AppListTile*>(byName("dashboard.filter.actor.+13125550147"))->target().tap();
  waitFor([&] { return byName("dashboard.row.c1") == nullptr && byName("dashboard.row.c4") != nullptr; });
  EXPECT_EQ(actorsAsked.back(), "+13125550147");
  EXPECT_EQ(wired.container.read(conversations::conversationsProvider).actorFilter,
            std::optional<std::string>("+13125550147"));
  EXPECT_EQ(wired.container.read(conversations::conversationsProvider).typeFilter, std::nullopt);

  // The second pass chooses the contact that is already chosen, which takes the filter off: c1
  // returns and the notifier holds no actor any more.
  openSheet();
  waitFor([&] { return byName("dashboard.filter.actor.+13125550147") != nullptr; });
  dynamic_cast<widgets::AppListTile*>(byName("dashboard.filter.actor.+13125550147"))->target().tap();
  waitFor([&] { return byName("dashboard.row.c1") != nullptr; });
  EXPECT_EQ(wired.container.read(conversations::conversationsProvider).actorFilter, std::nullopt);
}

TEST_F(ConversationsScreensRtl, ArabicLaysOutRightToLeft) {
  // The fixture serves no items for a call, so the tests that show them register this route, here
  // with the same four items as the English test.
  service.onGet("/api/v1/me/conversations/c1/actions",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(callItems()); });
  router->go("/dashboard");
  waitFor([&] { return byName("detail-c1") != nullptr; });
  waitFor([&] { return showsText("I'd like a haircut on Friday."); });
  screenshot("feed-and-detail-ar");
  router->go("/conversation/c1");
  waitFor([&] { return byName("conversation.detail.item.a1") != nullptr; });
  // The direction is read from a widget deep inside the page, which shows that right to left has
  // reached the content and not just the window.
  EXPECT_EQ(byName("conversation.detail.actionItems")->get_direction(), Gtk::TEXT_DIR_RTL);
  EXPECT_TRUE(showsText(firstConversationDate(*texts))) << "the header's date in Arabic";
  screenshot("detail-items-ar");
}

class ConversationsScreensJa : public ConversationsScreens {
 public:
  ConversationsScreensJa() : ConversationsScreens("ja") {}
};

TEST_F(ConversationsScreensJa, JapaneseFitsTheRows) {
  service.onGet("/api/v1/me/conversations/c1/actions",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(callItems()); });
  router->go("/dashboard");
  waitFor([&] { return byName("detail-c1") != nullptr; });
  // Measured at the wide size with feed and detail side by side, and again below at 420 wide with
  // the call's items, where long Japanese labels have the least room.
  expectFitsTheWidth();
  screenshot("feed-and-detail-ja");
  resize(420, 720);
  router->go("/conversation/c1");
  waitFor([&] { return byName("conversation.detail.item.a1") != nullptr; });
  // Waited for indirectly: once the item row is there, the header has its record and the date can
  // be checked at once.
  EXPECT_TRUE(showsText(firstConversationDate(*texts))) << "the header's date in Japanese";
  expectFitsTheWidth();
  screenshot("detail-items-ja");
}

}  // namespace
}  // namespace velmora::testing
