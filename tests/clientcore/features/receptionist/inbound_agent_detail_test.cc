// The receptionist editor in a real window against the fake service: loading into the working copy, the
// sections, a row removed above another, saving whole, leaving with unsaved edits, switching on through the
// quote, the recovery panel of this device's test calls (unsent, unreadable and cleared), one section by
// keyboard alone, and pictures (build/screenshots/receptionist/).

#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/app/chrome/shell_keys.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/views/connected_tools_picker.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/receptionist/inbound_agent_detail_screen.h"
#include "clientcore/features/receptionist/widgets/preview_recovery_panel.h"
#include "clientcore/features/receptionist/widgets/timezone_field.h"
#include "tests/clientcore/features/receptionist/receptionist_screen_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Opens the receptionist editor in a window whose container takes a temporary journal, an
// in-memory clipboard and a recorded test call, while the fake service answers from the JSON in
// `stored`. A test changes `stored` or the routes first, then opens the page, edits through
// widgets found by name, and saves. The PUT bodies collected in `puts` show what was sent; an
// empty `puts` shows that nothing was. Work that ends later is awaited with waitFor, and settle
// lets an edit take effect before it is checked.
constexpr const char* kUser = "user_1";

// The journal of the test, in a folder of its own, made before the screens' container, which takes it.
struct JournalHolder {
  // The raw storage under the journal is kept as a member of its own, so that a test can put a
  // record there which the journal cannot read. It has to be declared before `journal`, whose
  // initializer uses it.
  std::shared_ptr<TransactionalRecordStorage> journalFile = std::make_shared<SQLiteRecordStorage>(
      "receptionist-preview-recovery-v1.db",
      SQLiteRecordStorage::Options{.directory = makeTempDir("journal")});
  std::shared_ptr<ReceptionistPreviewRecoveryStore> journal =
      std::make_shared<ReceptionistPreviewRecoveryStore>(journalFile, "http://127.0.0.1/api/v1");
  // Keeps the last text in memory. No value means cleared, which differs from an empty text; of
  // HTML content the plain form alone is kept.
  struct MemoryClipboard final : engine::platform::Clipboard {
    engine::Task<std::optional<std::string>> readText() override { co_return text; }
    void setText(std::string value) override { text = std::move(value); }
    void setHtml(std::string, std::string plain) override { text = std::move(plain); }
    void clear() override { text.reset(); }
    std::optional<std::string> text;
  };
  // Held by its concrete type, so that tests can read `text` directly; the constructor converts it
  // to the interface for the provider.
  std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();
  // The softphone's start of a test call, as the editor asked for it; it fails while `callFails` is set.
  std::vector<std::pair<std::string, bool>> testCalls;
  bool callFails = false;
  // The attempt is noted before its outcome is known, so a failing call counts in testCalls too.
  // `callFails` is read when the call is made, which lets a test change it between two calls.
  receptionist::ReceptionistTestCall testCall = [this](std::string agentId,
                                                       bool firstRun) -> engine::Task<void> {
    testCalls.emplace_back(agentId, firstRun);
    return startCall(callFails);
  };
  // A coroutine with its flag passed by value: the exception goes into the task, as a real failed
  // start would, instead of leaving the lambda that asked for the call.
  static engine::Task<void> startCall(bool fails) {
    if (fails) throw std::runtime_error("no line");
    co_return;
  }
};

// The order of the bases matters: JournalHolder is constructed first and destroyed last, so the
// journal, clipboard and test call exist for as long as the screens' base that was given them. The
// private base hides the rest, and the using lines hand the tests what they need.
class ReceptionistEditor : private JournalHolder, public ReceptionistScreensTest {
 protected:
  using JournalHolder::callFails;
  using JournalHolder::clipboard;
  using JournalHolder::journal;
  using JournalHolder::journalFile;
  using JournalHolder::testCalls;

  // The body registers the default routes; a test that needs another answer registers the same
  // path again before it opens the page. The members `stored` and `puts` are already initialized
  // when this body runs, although they are declared further down.
  explicit ReceptionistEditor(const std::string& locale = "en")
      : ReceptionistScreensTest(
            locale, {engine::overrideWithValue(receptionistPreviewRecoveryStoreProvider, journal),
                     engine::overrideWithValue(receptionist::receptionistTestCallProvider, testCall),
                     engine::overrideWithValue(securityClipboardProvider,
                                               std::shared_ptr<engine::platform::Clipboard>(clipboard))}) {
    // The journal tests file their entries under this same user id, so it has to be in the keyring
    // before a page is opened.
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), kUser));
    // `stored` is read when the request comes, not when the route is made, so tests may still
    // change it up to openEditor().
    service.onGet("/api/v1/me/inbound-agents/a1",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(stored); });
    // The answer echoes the body and leaves `stored` as it was: opening the editor again after a
    // save loads the agent from before it.
    service.onPut("/api/v1/me/inbound-agents/a1", [this](const RecordedRequest& request, FakeReply& reply) {
      puts.push_back(request.json());
      reply.json(request.json());
    });
    service.onGet("/api/v1/me/inbound-agents", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"agents", {stored}}});
    });
  }

  // Waits for the business section as the sign that the agent has loaded. This suits the plain
  // layout, where the section is built at once.
  void openEditor() {
    open("/inbound-agents/a1");
    waitFor([&] { return byName("inbound_agent.section.business") != nullptr; });
  }
  // Null both when nothing has that name and when the widget is of another kind. The call
  // language, for instance, is a combo box under the same prefix and has to be looked up with
  // byName.
  widgets::AppTextField* field(const std::string& id) {
    return dynamic_cast<widgets::AppTextField*>(byName("inbound_agent.field." + id));
  }
  // Replaces the whole text at once, with no key presses and no focus needed. One-line fields have
  // an entry and longer ones a text view. A missing field ends this helper alone: the calling test
  // runs on with the failure recorded.
  void type(const std::string& id, const std::string& text) {
    widgets::AppTextField* f = field(id);
    ASSERT_NE(f, nullptr) << id;
    if (f->entry()) {
      f->entry()->set_text(text);
    } else {
      f->textView()->get_buffer()->set_text(text);
    }
    settle();
  }
  Gtk::Widget* saveButton() { return byName("inbound_agent.detail.save"); }

  // The loaded members are spelled in capitals style (KnowledgeBase), while the saved ones are
  // checked in snake case (knowledge_base). SomethingNew stands for a member the client does not
  // know, which a save must hand back untouched. Three knowledge rows leave two to check after one
  // is removed.
  json stored = {
      {"AgentId", "a1"},
      {"DIDPhoneE164", "+14155550100"},
      {"Enabled", false},
      {"Greeting", "Thanks for calling Acme Salon."},
      {"BusinessProfile", {{"name", "Acme Salon"}, {"type", "Salon"}}},
      {"KnowledgeBase",
       {{{"question", "Do you have parking?"}, {"answer", "Yes, behind the shop."}},
        {{"question", "Do you take walk-ins?"}, {"answer", "Mornings only."}},
        {{"question", "Gift cards?"}, {"answer", "At the front desk."}}}},
      {"OutcomeWiring", {{"webhook", "https://hooks.acme.test/calls"}, {"webhook_secret", "whsec_9f2c"}}},
      {"SomethingNew", {{"kept", true}}}};
  // One body for each PUT, in the order they arrived.
  std::vector<json> puts;
};

TEST_F(ReceptionistEditor, LoadsSectionsAndSavesTheWorkingCopyWhole) {
  openEditor();
  EXPECT_EQ(field("greeting")->text(), "Thanks for calling Acme Salon.");
  EXPECT_FALSE(saveButton()->get_sensitive()) << "nothing changed yet";
  EXPECT_FALSE(showsText("whsec_9f2c")) << "the secret is hidden until asked for";
  // The secret has 10 characters, so the mask is 10 bullets long.
  EXPECT_TRUE(showsText(receptionist::webhookSecretMask("whsec_9f2c")));
  pictures("editor");
  pictures("editor-knowledge", "inbound_agent.detail", "inbound_agent.section.knowledge");
  pictures("editor-outcomes", "inbound_agent.detail", "inbound_agent.section.outcomes");

  // A row removed above another: the rows below show their own texts.
  clickName("inbound_agent.kb.remove.0");
  settle();
  // With row 0 gone, row 1 became row 0 and row 2 became row 1, so a row 2 no longer exists.
  EXPECT_EQ(field("kb_question.0")->text(), "Do you take walk-ins?");
  EXPECT_EQ(field("kb_answer.1")->text(), "At the front desk.");
  EXPECT_EQ(byName("inbound_agent.kb.row.2"), nullptr);
  // An edit after the removal shows that index 0 now writes to the walk-ins entry: the saved
  // answer is checked under that question below.
  type("kb_answer.0", "Mornings and Saturdays.");
  EXPECT_TRUE(saveButton()->get_sensitive());

  clickName("inbound_agent.outcome.secret_show");
  settle();
  EXPECT_TRUE(showsText("whsec_9f2c"));
  clickName("inbound_agent.outcome.secret_copy");
  settle();
  EXPECT_EQ(clipboard->text, std::optional<std::string>("whsec_9f2c"));
  EXPECT_TRUE(showsText("Webhook secret copied"));

  clickName("inbound_agent.detail.save");
  // The save is sent asynchronously, so the body is awaited before it is read.
  waitFor([&] { return !puts.empty(); });
  EXPECT_EQ(puts[0]["knowledge_base"],
            json({{{"question", "Do you take walk-ins?"}, {"answer", "Mornings and Saturdays."}},
                  {{"question", "Gift cards?"}, {"answer", "At the front desk."}}}));
  EXPECT_EQ(puts[0]["SomethingNew"], json({{"kept", true}})) << "unknown members survive the edit";
  EXPECT_EQ(puts[0]["enabled"], false);
  // A successful save from the Save button leaves the page.
  waitFor([&] { return router->location() == "/settings"; });
}

// The hidden secret: one bullet per character, at least 8 and at most 32.
TEST(WebhookSecretMask, CountsTheCharactersWithinEightToThirtyTwo) {
  const auto bullets = [](std::size_t n) {
    std::string mask;
    // The bullet takes several bytes in UTF-8, so it is appended as a string. The expected length
    // is counted in bullets, not in bytes.
    for (std::size_t i = 0; i < n; ++i) mask += "\u2022";
    return mask;
  };
  // Both limits are tried from either side: 5 is raised to 8 and 8 stays, 32 stays and 64 is cut
  // to 32. The empty secret still shows 8.
  const struct {
    std::size_t length;
    std::size_t shown;
  } cases[] = {{0, 8}, {5, 8}, {8, 8}, {20, 20}, {32, 32}, {64, 32}};
  for (const auto& c : cases)
    EXPECT_EQ(receptionist::webhookSecretMask(std::string(c.length, 's')), bullets(c.shown)) << c.length;
}

// Hours and services: a day switched on takes the default times and one switched off keeps them; services are
// added, edited, given custom booking hours from the business hours and staff, and the second keeps its own
// values after the first is removed.
TEST_F(ReceptionistEditor, HoursAndServicesEditTheWorkingCopy) {
  // Monday has times to keep, while Sunday is closed and has none, so switching it on has to
  // supply them.
  stored["business_hours"] = {{{"day", "mon"}, {"open", "08:30"}, {"close", "16:00"}},
                              {{"day", "sun"}, {"closed", true}}};
  // emp_2 has no display name on purpose: its choice has to fall back to the id.
  stored["employees"] = {{{"employee_id", "emp_1"}, {"display_name", "Rosa"}}, {{"employee_id", "emp_2"}}};
  // The second service carries a duration of 0, which is shown as blank and left out of the save.
  stored["service_catalog"] = {{{"name", "Haircut"}, {"duration_minutes", 45}, {"price", "$65"}},
                               {{"name", "Colour"}, {"duration_minutes", 0}, {"notes", "Patch test first"}}};
  openEditor();
  pictures("editor-hours", "inbound_agent.detail", "inbound_agent.section.hours");
  pictures("editor-services", "inbound_agent.detail", "inbound_agent.section.services");
  EXPECT_EQ(field("service_duration.1")->text(), "") << "a duration of 0 shows nothing";
  EXPECT_TRUE(byName("inbound_agent.service.0.staff.emp_2") != nullptr) << "a nameless staff member by id";

  auto* sunday = dynamic_cast<Gtk::Switch*>(byName("inbound_agent.hours.sun.switch"));
  ASSERT_NE(sunday, nullptr);
  // Sunday gets 09:00 to 17:00 and loses its closed mark. Monday, switched off next, keeps 08:30
  // to 16:00 and gains one, so switching it on again could bring its own times back.
  sunday->set_active(true);
  settle();
  auto* monday = dynamic_cast<Gtk::Switch*>(byName("inbound_agent.hours.mon.switch"));
  ASSERT_NE(monday, nullptr);
  monday->set_active(false);
  settle();

  // These edits go to the service that is about to be removed: a duration, a staff member and
  // custom hours. None of them may show up in the service that then takes its index.
  type("service_duration.0", "50");
  clickName("inbound_agent.service.0.staff.emp_1");
  auto* custom = dynamic_cast<Gtk::Switch*>(byName("inbound_agent.service.0.booking.switch"));
  ASSERT_NE(custom, nullptr);
  custom->set_active(true);
  settle();
  clickName("inbound_agent.service.remove.0");
  settle();
  // Colour moved from index 1 to index 0 with its own name and notes.
  EXPECT_EQ(field("service_name.0")->text(), "Colour");
  EXPECT_EQ(field("service_notes.0")->text(), "Patch test first");
  clickName("inbound_agent.services.add");
  type("service_name.1", "Blow-dry");
  // A duration typed and then cleared must leave no duration_minutes in the save, neither the 30
  // nor a 0.
  type("service_duration.1", "30");
  type("service_duration.1", "");

  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  EXPECT_EQ(puts[0]["business_hours"],
            json({{{"day", "mon"}, {"open", "08:30"}, {"close", "16:00"}, {"closed", true}},
                  {{"day", "sun"}, {"open", "09:00"}, {"close", "17:00"}}}));
  // Comparing whole objects also proves what is absent: no duration, staff or working hours from
  // the removed Haircut, and no empty members for Blow-dry.
  EXPECT_EQ(puts[0]["service_catalog"],
            json({{{"name", "Colour"}, {"notes", "Patch test first"}}, {{"name", "Blow-dry"}}}));
}

TEST_F(ReceptionistEditor, AServicesBookingHoursStartFromTheBusinessHoursAndMoveTheChangedDayLast) {
  stored["business_hours"] = {{{"day", "mon"}, {"open", "09:00"}, {"close", "17:00"}},
                              {{"day", "tue"}, {"open", "09:00"}, {"close", "17:00"}}};
  // No employees are stored, so the service has nobody to choose from.
  stored["service_catalog"] = {{{"name", "Haircut"}}};
  openEditor();
  EXPECT_EQ(byName("inbound_agent.service.0.staff.emp_1"), nullptr) << "no staff: no choice of staff";
  auto* custom = dynamic_cast<Gtk::Switch*>(byName("inbound_agent.service.0.booking.switch"));
  ASSERT_NE(custom, nullptr);
  // Switching custom hours on copies the business hours into the service, here Monday and Tuesday.
  custom->set_active(true);
  settle();
  auto* monday = dynamic_cast<Gtk::Switch*>(byName("inbound_agent.service.0.booking.days.mon.switch"));
  ASSERT_NE(monday, nullptr);
  monday->set_active(false);
  settle();
  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  // JSON arrays compare in order. Monday was first in the copy; switching it off takes its entry
  // out and appends it with the closed mark, so Tuesday now leads.
  EXPECT_EQ(puts[0]["service_catalog"][0]["working_hours"],
            json({{{"day", "tue"}, {"open", "09:00"}, {"close", "17:00"}},
                  {{"day", "mon"}, {"open", "09:00"}, {"close", "17:00"}, {"closed", true}}}));
}

// Staff and calendar: a new member's id follows the name until the user types one, a calendar name typed
// makes the app's own calendar with the default slot, a cleared slot is 30, and the user's calendars are
// offered in name order.
TEST_F(ReceptionistEditor, StaffAndCalendarEditTheWorkingCopy) {
  // Served against the order of the names, so that "Back office" coming first can only be the
  // client's sorting.
  service.onGet("/api/v1/me/calendars", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{{"id", "c1"}, {"name", "Front desk"}}, {{"id", "c2"}, {"name", "Back office"}}});
  });
  openEditor();
  // The calendars are loaded apart from the agent, so openEditor() does not wait for them. The
  // request is awaited first, and settle then lets the answer reach the completion list.
  waitFor([&] { return !requestsTo("GET", "/api/v1/me/calendars").empty(); });
  settle();
  EXPECT_EQ(field("calendar_slot")->text(), "30");
  EXPECT_EQ(field("calendar_before")->text(), "0");
  auto* entry = field("calendar_name")->entry();
  ASSERT_NE(entry, nullptr);
  Glib::RefPtr<Gtk::TreeModel> offered = entry->get_completion()->get_model();
  ASSERT_EQ(offered->children().size(), 2u);
  Glib::ustring first;
  offered->children().begin()->get_value(0, first);
  EXPECT_EQ(first, "Back office");

  clickName("inbound_agent.staff.add");
  // The id is built from the name while it has not been touched: "Maria" gives emp_maria, and
  // "Maria Rossi" gives emp_maria_rossi.
  type("staff_name.0", "Maria");
  EXPECT_EQ(field("staff_id.0")->text(), "emp_maria");
  type("staff_name.0", "Maria Rossi");
  EXPECT_EQ(field("staff_id.0")->text(), "emp_maria_rossi");
  // From here the id belongs to the user, so the next change of name must leave desk1 alone.
  type("staff_id.0", "desk1");
  type("staff_name.0", "Maria R.");
  EXPECT_EQ(field("staff_id.0")->text(), "desk1");
  type("staff_before.0", "10");
  // The same name as the offered calendar c1, but typed rather than picked: the save binds the
  // internal calendar, with the name as its id and not c1.
  type("calendar_name", "Front desk");
  // The cleared field is saved as the default, 30, rather than as 0 or a missing member.
  type("calendar_slot", "");
  pictures("editor-staff", "inbound_agent.detail", "inbound_agent.section.staff");

  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  // Of the two buffers just the typed one is written; the untouched one after the appointment is
  // absent.
  EXPECT_EQ(puts[0]["employees"], json({{{"employee_id", "desk1"},
                                         {"display_name", "Maria R."},
                                         {"buffer_before_minutes", 10},
                                         {"active", true}}}));
  EXPECT_EQ(puts[0]["calendar_bindings"], json({{"provider", "internal"},
                                                {"calendar_id", "Front desk"},
                                                {"calendar_name", "Front desk"},
                                                {"slot_duration_minutes", 30},
                                                {"use_internal_store", true}}));
}

// A receptionist made from a template: its setup priorities with their summaries, rows that open in place,
// "More settings" naming what it holds, the template's own title once the list has come, and a save that
// opens the row of its first error.
TEST_F(ReceptionistEditor, ATemplatesReceptionistShowsItsSettingsList) {
  // The template id is what turns the page into the list of setup rows instead of the open
  // sections.
  stored["template_id"] = "sys_inbound_salon_v1";
  stored["Enabled"] = true;
  // An enabled receptionist with an empty greeting cannot be saved, and the last part of this test
  // relies on that error.
  stored["Greeting"] = "";
  stored["BusinessProfile"]["timezone"] = "Europe/Rome";
  // The answer names the template without giving a title, so the title awaited below is one the
  // client supplies.
  service.onGet("/api/v1/me/inbound-agent-templates", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"templates", {{{"template_id", "sys_inbound_salon_v1"}, {"user_id", "SYSTEM"}}}}});
  });
  // The rows react through their tile's own target, so the tap goes there. A missing row ends the
  // lambda alone, not the test.
  const auto tap = [this](const std::string& row) {
    auto* tile = dynamic_cast<widgets::AppListTile*>(byName("inbound_agent.setup." + row));
    ASSERT_NE(tile, nullptr) << row;
    tile->target().tap();
    settle();
  };
  // Opened directly and not through openEditor(), which would wait for a business section that a
  // closed row does not build.
  open("/inbound-agents/a1");
  waitFor([&] { return showsText("Salon and spa receptionist"); });
  for (const char* row : {"answers", "hours", "business"})
    EXPECT_NE(byName("inbound_agent.setup." + std::string(row)), nullptr) << row;
  // The summary joins the three stored questions with a middle dot.
  EXPECT_TRUE(showsText("Do you have parking? · Do you take walk-ins? · Gift cards?"));
  // The business hours' zone by its city and its offset (summer time or not), never the raw identifier.
  EXPECT_TRUE(showsText("Rome · GMT+1") || showsText("Rome · GMT+2"));
  EXPECT_FALSE(showsText("Europe/Rome"));
  EXPECT_TRUE(showsText("Call handling · Transfers · Tools")) << "the closed group names what it holds";
  // The routing row belongs to the "More settings" group, so it does not exist until that group is
  // opened.
  EXPECT_EQ(byName("inbound_agent.setup.routing"), nullptr);
  EXPECT_EQ(byName("inbound_agent.section.business"), nullptr) << "closed rows build no section";
  pictures("editor-template");

  tap("business");
  waitFor([&] { return byName("inbound_agent.section.business") != nullptr; });
  EXPECT_EQ(field("business_name")->text(), "Acme Salon");
  // The search stays inside this row, because the name may also stand elsewhere on the page.
  EXPECT_EQ(findByText(*byName("inbound_agent.setup.business"), "Acme Salon"), nullptr)
      << "an open row hides its summary";
  tap("more");
  waitFor([&] { return byName("inbound_agent.setup.routing") != nullptr; });
  pictures("editor-template-open");

  // The empty greeting of an enabled receptionist: the save opens the row that holds it.
  type("business_name", "Acme Salon & Spa");
  // Names the phase in the failure messages. The trace lasts to the end of the test, so a failure
  // while saving carries both labels.
  SCOPED_TRACE("closing");
  // The group is closed again so that the save has to open it by itself; left open, the checks
  // below would pass without that.
  tap("more");
  waitFor([&] { return byName("inbound_agent.setup.routing") == nullptr; });
  SCOPED_TRACE("saving");
  clickName("inbound_agent.detail.save");
  // The greeting field is not built while its row is closed, so its appearance is the sign that
  // the save opened the row.
  waitFor([&] { return field("greeting") != nullptr; });
  EXPECT_TRUE(puts.empty());
  EXPECT_NE(byName("inbound_agent.setup.routing"), nullptr) << "More settings opened for it";
}

TEST_F(ReceptionistEditor, InvalidWebhookIsShownAndNothingIsSent) {
  openEditor();
  // A well-formed address with the wrong scheme: http is refused before any request is made.
  type("webhook", "http://hooks.acme.test/calls");
  clickName("inbound_agent.detail.save");
  settle();
  EXPECT_TRUE(puts.empty());
  // The scheme the text names is isolated, so that a right-to-left sentence keeps "https://" in order.
  EXPECT_TRUE(showsText("Enter a valid URL that starts with \u2066https://\u2069."));
  // The page gives access to the editor's own errors, which are checked next to the text on the
  // screen.
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->editor().errorOf(receptionist::editor_fields::webhook));
  screenshot("editor-webhook-error");
  type("webhook", "https://hooks.acme.test/v2");
  EXPECT_FALSE(page->editor().errorOf(receptionist::editor_fields::webhook)) << "typing clears the error";
}

TEST_F(ReceptionistEditor, ListedCallersAreCheckedAndSavedAsEntered) {
  openEditor();
  auto* mode = dynamic_cast<Gtk::ComboBoxText*>(byName("inbound_agent.routing.mode"));
  ASSERT_NE(mode, nullptr);
  // The choice is made by the mode's identifier, the same string that the save then sends, so it
  // does not depend on the language.
  mode->set_active_id("listed_callers_ai");
  settle();
  ASSERT_NE(field("ai_callers"), nullptr) << "the callers' field comes with the mode";
  // The field is checked as a whole: although the list starts with a full number, the error lands
  // on the field and nothing is sent.
  type("ai_callers", "+1 415 555 0100\xEF\xBC\x8C 0415");
  clickName("inbound_agent.detail.save");
  settle();
  EXPECT_TRUE(puts.empty());
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->editor().errorOf(receptionist::editor_fields::aiCallers));
  pictures("editor-routing", "inbound_agent.detail", "inbound_agent.section.routing");
  // A correct list in the same field lets the next save through. The text is split at the comma
  // into an array of two numbers.
  type("ai_callers", "+14155550100, +14155550101");
  // Saved as the number 600 in max_duration_seconds, with no conversion.
  type("max_duration", "600");
  // Unlike the callers above, this number is typed with spaces, brackets and a dash, and the save
  // must carry it as +14155550177.
  type("vip", "+1 (415) 555-0177");
  pictures("editor-escalation", "inbound_agent.detail", "inbound_agent.section.escalation");
  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  EXPECT_EQ(puts[0]["routing"],
            json({{"mode", "listed_callers_ai"}, {"ai_caller_phones", {"+14155550100", "+14155550101"}}}));
  EXPECT_EQ(puts[0]["constraints"], json({{"max_duration_seconds", 600}}));
  EXPECT_EQ(puts[0]["escalation_rules"], json({{"vip_numbers", {"+14155550177"}}}));
}

TEST_F(ReceptionistEditor, LeavingWithUnsavedEditsAsks) {
  openEditor();
  type("greeting", "Hello!");
  clickName("inbound_agent.detail.back");
  settle();
  ASSERT_TRUE(showsText("Discard unsaved changes?"));
  screenshot("editor-discard");
  // Keeping the edits closes the question and stays on the page. The next press of Back has to ask
  // again, which shows that the edits are still pending.
  click(*findButton(screen(), "Keep editing"));
  EXPECT_EQ(router->location(), "/inbound-agents/a1");
  clickName("inbound_agent.detail.back");
  settle();
  click(*findButton(screen(), "Discard"));
  waitFor([&] { return router->location() == "/settings"; });
  // Discarding leaves without a save.
  EXPECT_TRUE(puts.empty());
}

// Escape and Alt+Left as the app's window reads them (the page's own back button where it shows one, else
// the back action of a page whose button stands in for the title bar's, else a pop), wide (the title bar's
// back stands for the page's) and compact (the page shows its own): with edits they ask first, as the back
// button does, and keep the edits when the user keeps editing; without edits they leave.
TEST_F(ReceptionistEditor, EscapeAndAltLeftAskBeforeDroppingEdits) {
  const struct {
    const char* name;
    guint keyval;
    GdkModifierType modifiers;
    int width;
  } keys[] = {{"Escape", GDK_KEY_Escape, GdkModifierType(0), 1024},
              {"Alt+Left", GDK_KEY_Left, GDK_MOD1_MASK, 1024},
              {"Escape, compact", GDK_KEY_Escape, GdkModifierType(0), 420},
              {"Alt+Left, compact", GDK_KEY_Left, GDK_MOD1_MASK, 420}};
  // One object serves the four passes: its callbacks ask the router for the path and the open
  // dialog at each key press. It has to outlive the loop, since it is what listens to the window's
  // keys.
  widgets::ShellKeys shellKeys(
      screen(),
      widgets::ShellKeyActions{.path = [this] { return router->state().path(); },
                               .dialogOpen = [this] { return router->rootNavigator().canPop(); },
                               .back =
                                   [this] {
                                     // The page's visible button comes first, then the hidden back
                                     // action, and a plain pop last. The first two lead through
                                     // the page's own question about unsaved edits; starting with
                                     // the pop would skip it.
                                     if (widgets::AppBackButton* back = widgets::shownPageBackButton()) {
                                       back->clicked();
                                     } else if (!widgets::runHiddenPageBackAction()) {
                                       router->pop();
                                     }
                                   }});
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    // The width is set before the page is opened, so the page is built for it: 1024 for the wide
    // passes and 420 for the compact ones.
    resize(k.width, 720);
    openEditor();
    // The window has to be active for the focus and the keys to reach the field.
    activate();
    type("greeting", "Hello!");
    // Typing in the field, as the user does: the keys come to the window with the field focused.
    widgets::AppTextField* greeting = field("greeting");
    ASSERT_NE(greeting, nullptr);
    if (greeting->entry()) {
      greeting->entry()->grab_focus();
    } else {
      greeting->textView()->grab_focus();
    }
    settle();
    key(k.keyval, k.modifiers);
    // The question appears while the location stays the same: nothing is left until the user
    // answers.
    waitFor([&] { return showsText("Discard unsaved changes?"); });
    EXPECT_EQ(router->location(), "/inbound-agents/a1");
    click(*findButton(screen(), "Keep editing"));
    EXPECT_EQ(router->location(), "/inbound-agents/a1");
    EXPECT_EQ(field("greeting")->text(), "Hello!");
    // A second press while the question is open is the question's, not the page's.
    key(k.keyval, k.modifiers);
    // "Keep editing" closed the first question, so this press opens a new one. That it asks again
    // shows that the edits still count as unsaved.
    waitFor([&] { return showsText("Discard unsaved changes?"); });
    click(*findButton(screen(), "Discard"));
    // Leaving is awaited because the same page is opened again straight after, this time freshly
    // loaded from `stored` and without edits.
    waitFor([&] { return router->location() == "/settings"; });

    // Nothing edited: the page goes at once.
    openEditor();
    activate();
    key(k.keyval, k.modifiers);
    waitFor([&] { return router->location() == "/settings"; });
    EXPECT_FALSE(showsText("Discard unsaved changes?"));
  }
  // Checked once after the loop, so it holds for every pass, edited or not.
  EXPECT_TRUE(puts.empty());
}

TEST_F(ReceptionistEditor, BusinessSectionByKeyboardAlone) {
  openEditor();
  activate();
  field("business_name")->editable().grab_focus();
  settle();
  // The keys that follow start from this field. With the focus elsewhere they would test nothing,
  // so the test stops here.
  ASSERT_EQ(focusName(), "inbound_agent.field.business_name");
  key(GDK_KEY_Tab);
  EXPECT_EQ(focusName(), "inbound_agent.field.business_type");
  // Moves the caret behind "Salon". An entry reached by Tab can have its whole text selected, and
  // the first letter typed would then replace it.
  key(GDK_KEY_End);
  // The cast takes one character at a time as its code point, which is right for the ASCII text
  // used here.
  for (const char c : std::string(" and spa")) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  settle();
  EXPECT_EQ(field("business_type")->text(), "Salon and spa");
  key(GDK_KEY_Tab);
  EXPECT_EQ(focusName(), "inbound_agent.field.business_address");
  screenshot("editor-keyboard");
  EXPECT_TRUE(saveButton()->get_sensitive());
}

// The business section's time zone and call language, and the persona's model and voice: typed zones are
// stored as typed (trimmed, blanks to "_"), a picked suggestion stores its identifier and shows it readably;
// the call language offers a stored tag outside the table; a new model brings its own voice along.
TEST_F(ReceptionistEditor, TimeZoneLanguageModelAndVoiceEditTheWorkingCopy) {
  // Replaces the whole profile, email and website included. The test never edits those two and
  // expects them back in the save.
  stored["BusinessProfile"] = {{"name", "Acme Salon"},
                               {"timezone", "America/Los_Angeles"},
                               {"email", "desk@acme.test"},
                               {"website", "https://acme.test"}};
  stored["Locale"] = "sv";
  stored["Voice"] = "Puck";
  // Puck belongs to the first model and is missing from the second. The second's default, echo, is
  // not the first in its list, so a wrong fallback to the first voice would show as alloy.
  service.onGet("/api/v1/me/ai-models", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"service", "receptionist"},
                {"selected", "gemini-live"},
                {"options",
                 {{{"model", "gemini-live"},
                   {"provider", "gemini"},
                   {"display_name", "Gemini Live"},
                   {"default", true},
                   {"default_voice", "Puck"},
                   {"voices", {{{"name", "Puck"}}, {{"name", "Kore"}}}}},
                  {{"model", "gpt-live"},
                   {"provider", "openai"},
                   {"display_name", "GPT Live"},
                   {"default_voice", "echo"},
                   {"voices", {{{"name", "alloy"}}, {{"name", "echo"}}}}}}}});
  });
  openEditor();
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  // Returns a copy of the working copy as it is at that moment, so each check calls it again after
  // its edit.
  const auto agent = [&] { return *page->editor().agent(); };
  auto* zone = findAllOf<receptionist::TimezoneField>(*page).front();
  EXPECT_EQ(field("business_timezone")->text(), "America/Los Angeles") << "readable, not the raw id";

  // The call language: the stored tag outside the table right after the default, and selected.
  auto* language = dynamic_cast<Gtk::ComboBoxText*>(byName("inbound_agent.field.locale"));
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(language->get_active_id(), "sv");
  // Row 0 is the default, so the stored "sv" stands at row 1. It has no name in the table and
  // shows its tag as its text.
  EXPECT_EQ(language->get_active_row_number(), 1);
  EXPECT_EQ(language->get_active_text(), "sv");

  // Typing: stored at once, trimmed and with underscores; the list offers the match.
  activate();
  field("business_timezone")->editable().grab_focus();
  settle();
  EXPECT_EQ(zone->suggestions().size(), 1u) << "the stored zone's own match";
  // An empty field offers a starting list of 20 instead of nothing, and instead of every zone
  // there is.
  type("business_timezone", "");
  EXPECT_EQ(zone->suggestions().size(), 20u) << "America/, Europe/ and Asia/ to start with";
  // The stored value loses its outer blanks but keeps its small letters, while the suggestion is
  // found regardless of case. Typing alone never swaps in the suggested identifier.
  type("business_timezone", " europe/berlin ");
  EXPECT_EQ(agent().businessProfile->timezone, "europe/berlin");
  ASSERT_EQ(zone->suggestions(), std::vector<std::string>{"Europe/Berlin"});
  EXPECT_NE(byName("inbound_agent.timezone.Europe/Berlin"), nullptr);
  // Not the name of a zone yet: it is stored all the same, with the blank turned into an
  // underscore, and the suggestion is found from the unfinished name.
  type("business_timezone", "America/New Yo");
  EXPECT_EQ(agent().businessProfile->timezone, "America/New_Yo") << "free text is kept as typed";
  EXPECT_TRUE(showsText("America/New York"));
  EXPECT_TRUE(showsText("Eastern Time"));
  scrollTo("inbound_agent.detail", "inbound_agent.section.business");
  pictures("editor-timezone", "inbound_agent.detail", "inbound_agent.section.business");
  // Enter picks the first suggestion: its identifier is stored, its readable form shown.
  field("business_timezone")->editable().grab_focus();
  settle();
  // Return takes the first suggestion, so the unfinished America/New_Yo becomes America/New_York.
  key(GDK_KEY_Return);
  EXPECT_EQ(agent().businessProfile->timezone, "America/New_York");
  EXPECT_EQ(field("business_timezone")->text(), "America/New York");
  EXPECT_TRUE(zone->suggestions().empty()) << "the list closes once picked";

  language->set_active_id("de");
  settle();
  EXPECT_EQ(agent().locale, "de");
  EXPECT_EQ(language->get_active_text(), "Deutsch · German");

  // The model: the catalogue's voice for the new model replaces one it lacks.
  waitFor([&] { return byName("inbound_agent.field.ai_model") != nullptr; });
  auto* model = findAllOf<AIModelDropdown>(*page).front();
  // Two models come from the service and the dropdown has an entry besides them, so three entries
  // mean that the catalogue has arrived. Choosing gpt-live earlier would find no such entry.
  waitFor([&] { return model->entries().size() >= 3; });
  // Puck is not among the new model's voices, so the voice has to change with the model.
  model->field().set_active_id("gpt-live");
  settle();
  EXPECT_EQ(agent().aiModel, "gpt-live");
  EXPECT_EQ(agent().voice, "echo");
  auto* voice = findAllOf<AIVoiceDropdown>(*page).front();
  EXPECT_EQ(voice->field().get_active_id(), "echo");
  // A voice the new model does have is the user's own choice and stays, though it is not the
  // default.
  voice->field().set_active_id("alloy");
  settle();
  EXPECT_EQ(agent().voice, "alloy");
  scrollTo("inbound_agent.detail", "inbound_agent.section.persona");
  screenshot("editor-persona-voice");

  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  EXPECT_EQ(puts[0]["business_profile"]["timezone"], "America/New_York");
  EXPECT_EQ(puts[0]["business_profile"]["email"], "desk@acme.test") << "kept as loaded";
  EXPECT_EQ(puts[0]["business_profile"]["website"], "https://acme.test");
  EXPECT_EQ(puts[0]["locale"], "de");
  EXPECT_EQ(puts[0]["ai_model"], "gpt-live");
  EXPECT_EQ(puts[0]["voice"], "alloy");
}

// The number the summaries are texted to: a failed load offers a retry; without a verified number only the
// way to verify one; a stored number that is not verified stays listed, marked, with its error; a verified
// number is picked from the list; and a save the service refuses for the number says so and reads the
// numbers again.
TEST_F(ReceptionistEditor, TheTextSummaryNumberIsPickedAmongTheVerifiedNumbers) {
  // The stored number is in none of the lists served below, so it counts as not verified until
  // another one is picked.
  stored["OutcomeWiring"] = {{"notify_owner_sms", true}, {"notify_owner_sms_phone", "+14155550177"}};
  // A refusal the client does not retry (the test clock never moves on to a retry).
  int numbersStatus = 404;
  json registered = json::array();
  // The route holds references to the locals and reads them at each request. The test changes
  // status and numbers between loads without registering the route again.
  service.onGet("/api/v1/me/numbers", [&](const RecordedRequest&, FakeReply& reply) {
    // The cast to void drops what reply.json returns, so this early return agrees with the
    // lambda's other path, which returns nothing.
    if (numbersStatus != 200) return void(reply.json({{"code", "INTERNAL"}}, numbersStatus));
    reply.json({{"user_id", kUser}, {"registered_numbers", registered}});
  });
  bool refuse = false;
  // Takes the place of the fixture's route for this path. The body is recorded before a refusal as
  // well, so a refused save still shows in `puts`.
  service.onPut("/api/v1/me/inbound-agents/a1", [&](const RecordedRequest& request, FakeReply& reply) {
    puts.push_back(request.json());
    if (refuse) return void(reply.json({{"code", "OWNER_SMS_PHONE_NOT_VERIFIED"}}, 400));
    reply.json(request.json());
  });
  openEditor();
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  const auto phone = [&] { return page->editor().agent()->outcomeWiring->notifyOwnerSMSPhone; };
  // Looked up anew at each use, because the field exchanges its combo box as the numbers and the
  // choice change. An empty result means that no list is shown.
  const auto combo = [&] { return findAllOf<Gtk::ComboBoxText>(*byName("receptionist-owner-number-field")); };

  ASSERT_NE(byName("receptionist-owner-number-field"), nullptr);
  waitFor([&] { return byName("receptionist-owner-number-retry") != nullptr; });
  EXPECT_TRUE(combo().empty()) << "only the retry while the numbers failed";
  // Loaded without a verified number: the stored one marked, its error, then the way to verify one.
  numbersStatus = 200;
  // The account does have a number here, but a purchased one, which is not offered as a place to
  // text the owner.
  registered =
      json::array({{{"number", "+14155550100"}, {"phone_e164", "+14155550100"}, {"is_purchased_did", true}}});
  dynamic_cast<widgets::AppListTile*>(byName("receptionist-owner-number-retry"))->target().tap();
  waitFor([&] { return !combo().empty(); });
  Gtk::ComboBoxText* picker = combo().front();
  // The combo's name ends in the number it was built for, which lets the test tell the rebuilt one
  // from the old.
  EXPECT_EQ(picker->get_name(), "receptionist-owner-number:+14155550177");
  EXPECT_EQ(picker->get_active_id(), "+14155550177");
  EXPECT_EQ(picker->get_active_text(), texts->inboundAgentOutcomeSmsPhoneUnverifiedOption(
                                           PhoneNumberService::formatForDisplayLtr("+14155550177")));
  EXPECT_NE(byName("receptionist-owner-number-error"), nullptr);
  EXPECT_TRUE(showsText(texts->inboundAgentOutcomeSmsPhoneUnverified()));
  EXPECT_NE(byName("receptionist-owner-number-verify"), nullptr);
  scrollTo("inbound_agent.detail", "receptionist-owner-number-field");
  pictures("editor-owner-number-unverified", "inbound_agent.detail", "receptionist-owner-number-field");
  // Automatic: no number, and no verified number to offer: the verify row alone.
  picker->set_active_id("");
  waitFor([&] { return combo().empty(); });
  EXPECT_EQ(phone(), "");
  EXPECT_NE(byName("receptionist-owner-number-verify"), nullptr);

  // A verified number of the owner's comes in: the list offers it, and picking it stores its E.164 form.
  registered.push_back({{"number", "+1 415 555 0123"}, {"phone_e164", "+14155550123"}});
  // Nothing on the page asks for the numbers again by itself here; invalidating the provider
  // causes the new load.
  wired.container.invalidate(registeredNumbersProvider);
  // Two rows: the automatic choice and the verified number. The earlier unverified number was
  // listed just because it was stored, and it is stored no longer.
  waitFor([&] { return !combo().empty() && combo().front()->get_model()->children().size() == 2; });
  EXPECT_EQ(byName("receptionist-owner-number-verify"), nullptr);
  EXPECT_TRUE(showsText(texts->inboundAgentOutcomeSmsPhoneHelper()));
  combo().front()->set_active_id("+14155550123");
  waitFor([&] { return phone() == "+14155550123"; });
  waitFor([&] { return byName("receptionist-owner-number:+14155550123") != nullptr; });
  pictures("editor-owner-number", "inbound_agent.detail", "receptionist-owner-number-field");

  // The service refuses the number after all: the save says why and reads the numbers again.
  refuse = true;
  // Counted before the save, so that a higher count afterwards can only be a load which the
  // refusal caused.
  const std::size_t loads = requestsTo("GET", "/api/v1/me/numbers").size();
  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  waitFor([&] { return showsText(texts->inboundAgentOutcomeSmsPhoneNotVerified()); });
  EXPECT_EQ(page->editor().errorOf("smsPhone"), texts->inboundAgentOutcomeSmsPhoneNotVerified());
  waitFor([&] { return requestsTo("GET", "/api/v1/me/numbers").size() > loads; });
  EXPECT_EQ(router->location(), "/inbound-agents/a1") << "the editor stays";
  // Turning the texts off hides the field.
  dynamic_cast<widgets::AppListTile*>(byName("inbound_agent.outcome.sms"))->target().tap();
  settle();
  // The field is hidden and not removed, so it can still be found by its name.
  EXPECT_FALSE(byName("receptionist-owner-number-field")->is_visible());
  EXPECT_FALSE(page->editor().agent()->outcomeWiring->notifyOwnerSMS);
}

TEST_F(ReceptionistEditor, RecoveryPanelShowsUnsentTestCallsAndRemovesThem) {
  const ReceptionistPreviewReference unsent = ReceptionistPreviewReference::create(
      kUser, "a1", "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f", 1767225600000);
  // Prepared but never marked as attempted, which is what makes the panel describe the call as not
  // sent.
  runUntilDone(journal->prepare(unsent));
  // An entry of another receptionist of the same user. It must not be removed with the first, so
  // one entry is left at the end.
  runUntilDone(journal->prepare(ReceptionistPreviewReference::create(
      kUser, "other", "7f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f", 1767225600001)));
  openEditor();
  waitFor([&] { return showsText("Recent test calls"); });
  EXPECT_TRUE(showsText("This test call hasn’t been sent. Removing it here stops it from being sent."));
  pictures("recovery-panel", "inbound_agent.detail", "inbound_agent.preview_recovery");
  clickName("inbound_agent.preview_recovery.forget");
  waitFor([&] { return !showsText("Recent test calls"); });
  EXPECT_EQ(runUntilDone(journal->read(kUser)).size(), 1u) << "only this receptionist's entry went";
}

// A journal full of sent test calls whose results the service cannot report refuses every new test call: each
// such entry can be removed once the user confirmed what is then unknown.
TEST_F(ReceptionistEditor, ASentTestCallWithoutAResultCanBeRemovedAfterTheWarning) {
  for (int i = 0; i < 64; ++i) {
    char id[40];
    // The padding keeps the last group at 12 digits, so i = 7 ends in 000000000007. The id is 36
    // characters long and fits the buffer with its end mark.
    std::snprintf(id, sizeof id, "6f1c2d3e-4b5a-4c7d-8e9f-%012d", i);
    const ReceptionistPreviewReference sent =
        ReceptionistPreviewReference::create(kUser, "a1", id, 1767225600000 + i);
    runUntilDone(journal->prepare(sent));
    // Marking the entry as attempted turns it from unsent into sent with an unknown result. It has
    // to be prepared first.
    runUntilDone(journal->markAttempted(sent));
  }
  openEditor();
  waitFor([&] { return byName("inbound_agent.preview_recovery.forget_unresolved") != nullptr; });
  pictures("recovery-panel-unresolved", "inbound_agent.detail", "inbound_agent.preview_recovery");
  clickName("inbound_agent.preview_recovery.forget_unresolved");
  settle();
  ASSERT_TRUE(showsText("Remove this test call?"));
  EXPECT_TRUE(
      showsText("Its result isn’t known yet. Once removed, it can’t be checked here any more. Your call "
                "results and credit records stay the same."));
  // The dialog's button is searched from the top of the window. The panel's own buttons are
  // skipped by name and anything not on screen by its mapping; the text is accepted either as the
  // button's label or in a label inside it.
  Gtk::Button* confirm = nullptr;
  for (Gtk::Button* button : findAllOf<Gtk::Button>(*screen().get_toplevel())) {
    if (button->get_name() == "inbound_agent.preview_recovery.forget_unresolved" || !button->get_mapped())
      continue;
    if (!findAll(*button,
                 [](Gtk::Widget& w) {
                   auto* label = dynamic_cast<Gtk::Label*>(&w);
                   return label && label->get_text() == "Remove from this device";
                 })
             .empty() ||
        button->get_label() == "Remove from this device")
      confirm = button;
  }
  ASSERT_NE(confirm, nullptr);
  click(*confirm);
  // The panel is looked up at each try, so a rebuilt one is no problem. 64 entries less the one
  // removed leaves 63.
  waitFor([&] {
    auto* panel = dynamic_cast<receptionist::ReceptionistPreviewRecoveryPanel*>(
        byName("inbound_agent.preview_recovery"));
    return panel && panel->references().size() == 63u;
  });
  // The panel's count alone could be a change on screen; this reads the journal itself.
  EXPECT_EQ(runUntilDone(journal->read(kUser)).size(), 63u) << "one test call was removed";
}

// The panel follows the app: nothing is read while it is away, coming back reads the journal again (a test
// call journaled meanwhile shows, the selection kept), and signing out empties it for good; signing in again
// does not bring it back.
TEST_F(ReceptionistEditor, RecoveryPanelReloadsOnResumeAndEmptiesForGoodAtSignOut) {
  runUntilDone(journal->prepare(ReceptionistPreviewReference::create(
      kUser, "a1", "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f", 1767225600000)));
  openEditor();
  waitFor([&] { return showsText("Recent test calls"); });
  auto* panel =
      dynamic_cast<receptionist::ReceptionistPreviewRecoveryPanel*>(byName("inbound_agent.preview_recovery"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->references().size(), 1u);
  const std::shared_ptr<AppLifecycle> lifecycle = wired.container.read(appLifecycleProvider);
  lifecycle->set(AppLifecycleState::hidden);
  // Journaled while the app is hidden. The settle that follows gives a read that should not happen
  // the time to show itself.
  runUntilDone(journal->prepare(ReceptionistPreviewReference::create(
      kUser, "a1", "7f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f", 1767225600001)));
  settle();
  EXPECT_EQ(panel->references().size(), 1u) << "nothing is read while the app is away";
  lifecycle->set(AppLifecycleState::resumed);
  waitFor([&] { return panel->references().size() == 2u; });

  const std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  // Set to true first, so that the false after it is a real change from signed in to signed out.
  presence->set(true);
  presence->set(false);
  settle();
  // Looked up again and not taken from before, since the page may have rebuilt its panel.
  panel =
      dynamic_cast<receptionist::ReceptionistPreviewRecoveryPanel*>(byName("inbound_agent.preview_recovery"));
  ASSERT_NE(panel, nullptr) << "the editor stays; only the panel lets go";
  EXPECT_TRUE(panel->signedOut());
  EXPECT_TRUE(panel->references().empty());
  EXPECT_FALSE(showsText("Recent test calls"));
  // Signs in and then goes through the same hidden and resumed steps that made the panel read the
  // journal above. This time it must stay empty.
  presence->set(true);
  lifecycle->set(AppLifecycleState::hidden);
  lifecycle->set(AppLifecycleState::resumed);
  settle();
  EXPECT_FALSE(showsText("Recent test calls")) << "signing in again does not bring it back";
  EXPECT_EQ(runUntilDone(journal->read(kUser)).size(), 2u) << "the journal itself is kept";
}

TEST_F(ReceptionistEditor, AnUnreadableJournalCanBeClearedAfterSayingWhatIsLost) {
  // Written past the journal, straight into its storage, but under the journal's own key for this
  // user, so that the next read meets a record it does not accept. The previous value is ignored.
  runUntilDone(journalFile->transaction(
      journal->recordKey(kUser),
      [](const std::optional<std::string>&, RecordWrite& write) { write(std::string(R"({"version":2})")); }));
  openEditor();
  waitFor([&] { return showsText("Couldn’t load recent test calls. No call was started."); });
  pictures("recovery-panel-unreadable", "inbound_agent.detail", "inbound_agent.preview_recovery");
  clickName("inbound_agent.preview_recovery.reset");
  settle();
  ASSERT_TRUE(showsText("Clear recent test calls?"));
  click(*findButton(screen(), "Clear"));
  waitFor([&] { return !showsText("Recent test calls"); });
  // Reading works again and finds nothing, which shows that the bad record was cleared and not
  // just hidden.
  EXPECT_TRUE(runUntilDone(journal->read(kUser)).empty());
}

// The tools section: end_call is never offered and stays, a cleared tool leaves the list, and the connected
// tools picker opens in place of the editor from the server selections and writes both lists on Done.
TEST_F(ReceptionistEditor, ToolsAndTheConnectedToolsPickerEditTheWorkingCopy) {
  // The two stored lists disagree on purpose: srv_old in the tool selection, srv_docs in the
  // server selections. This shows which of them the picker starts from.
  stored["ToolSelection"] = {{"built_in", {"end_call", "take_message"}},
                             {"mcp", {{{"server_id", "srv_old"}, {"enabled_tool_names", {"*"}}}}}};
  stored["MCPServerSelections"] = {{{"server_id", "srv_docs"}, {"enabled_tool_names", {"*"}}}};
  service.onGet("/api/v1/me/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    const json account = {{"server_id", "srv_docs"},
                          {"name", "Handbook"},
                          {"tools", json::array({{{"name", "read_page"}}, {{"name", "search_handbook"}}})}};
    reply.json({{"accounts", json::array({account})}});
  });
  openEditor();
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(byName("inbound_agent.tool.end_call"), nullptr);
  auto* takeMessage = dynamic_cast<Gtk::CheckButton*>(byName("inbound_agent.tool.take_message"));
  auto* booking = dynamic_cast<Gtk::CheckButton*>(byName("inbound_agent.tool.book_appointment"));
  ASSERT_NE(takeMessage, nullptr);
  ASSERT_NE(booking, nullptr);
  EXPECT_TRUE(takeMessage->get_active());
  EXPECT_FALSE(booking->get_active());
  EXPECT_TRUE(showsText("Saves the message as an action item."));
  click(*takeMessage);
  click(*booking);
  settle();
  // end_call keeps its place although it has no box, the cleared tool is gone, and the newly
  // ticked one is added at the end.
  EXPECT_EQ(page->editor().agent()->toolSelection->builtIn,
            (std::vector<std::string>{"end_call", "book_appointment"}));
  pictures("editor-tools", "inbound_agent.detail", "inbound_agent.section.tools");

  auto* tile = dynamic_cast<widgets::IntegrationToolsTile*>(byName("receptionist-integration-tools-summary"));
  ASSERT_NE(tile, nullptr);
  tile->row().target().tap();
  // The picker exists before its accounts have arrived, so the wait also covers loading; the
  // choice is read right after it.
  waitFor([&] {
    auto* picker = dynamic_cast<ConnectedToolsPickerScreen*>(byName("integration-tools"));
    return picker && !picker->loading();
  });
  auto* picker = dynamic_cast<ConnectedToolsPickerScreen*>(byName("integration-tools"));
  EXPECT_EQ(picker->choice().selections().size(), 1u);
  EXPECT_EQ(picker->choice().selections().at(0).serverId, "srv_docs") << "the server selections come first";
  // The editor's widgets still exist behind the picker, so the check is whether the button is on
  // screen, not whether it can be found.
  EXPECT_FALSE(saveButton()->get_mapped()) << "the picker stands in place of the editor";
  pictures("tools-picker");
  clickName("integration-tools.done");
  waitFor([&] { return byName("integration-tools") == nullptr; });
  ASSERT_TRUE(saveButton()->get_mapped());
  const receptionist::InboundAgent& agent = *page->editor().agent();
  // Done writes the same list to both members, so srv_old is gone from the tool selection as well.
  EXPECT_EQ(agent.toolSelection->mcp, agent.mcpServerSelections);
  ASSERT_EQ(agent.mcpServerSelections.size(), 1u);
  EXPECT_EQ(agent.mcpServerSelections.at(0).serverId, "srv_docs");
  EXPECT_EQ(agent.toolSelection->builtIn, (std::vector<std::string>{"end_call", "book_appointment"}));
  EXPECT_TRUE(puts.empty()) << "nothing is sent before Save";

  clickName("inbound_agent.detail.save");
  waitFor([&] { return !puts.empty(); });
  EXPECT_EQ(puts.back()["tool_selection"]["built_in"], json({"end_call", "book_appointment"}));
  EXPECT_EQ(puts.back()["tool_selection"]["mcp"], puts.back()["mcp_server_selections"]);
}

TEST_F(ReceptionistEditor, LeavingThePickerByItsBackControlKeepsTheChoice) {
  service.onGet("/api/v1/me/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    // An explicit empty array, because empty braces would make a JSON null.
    const json account = {{"server_id", "srv_docs"}, {"name", "Handbook"}, {"tools", json::array()}};
    reply.json({{"accounts", json::array({account})}});
  });
  openEditor();
  auto* tile = dynamic_cast<widgets::IntegrationToolsTile*>(byName("receptionist-integration-tools-summary"));
  ASSERT_NE(tile, nullptr);
  tile->row().target().tap();
  waitFor([&] { return byName("integration-tools.back") != nullptr; });
  clickName("integration-tools.back");
  waitFor([&] { return byName("integration-tools") == nullptr; });
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  // Opening the picker and going back without a change must not count as an edit; otherwise the
  // page would ask about unsaved changes on leaving.
  EXPECT_FALSE(page->editor().dirty());
  EXPECT_TRUE(page->editor().agent()->mcpServerSelections.empty());
}

// The calendar's three numbers: one line in a wide window, the slot alone above the two buffers in a narrow
// one, the same fields moved (what was typed stays).
TEST_F(ReceptionistEditor, TheCalendarNumbersStandInOneLineOnlyWhenThereIsRoom) {
  openEditor();
  // The field's top edge measured inside the box that holds the three numbers, so scrolling does
  // not matter. Equal values mean the same line, and a smaller one means higher up.
  const auto top = [&](const char* id) {
    int x = 0;
    int y = 0;
    field(id)->translate_coordinates(*byName("inbound_agent.calendar.numbers"), 0, 0, x, y);
    return y;
  };
  // Typed before the window changes size, so that the value has to come through the rearrangement.
  type("calendar_before", "5");
  resize(1024, 720);
  settle();
  settle();
  EXPECT_EQ(top("calendar_slot"), top("calendar_before"));
  EXPECT_EQ(top("calendar_before"), top("calendar_after"));
  resize(420, 720);
  settle();
  settle();
  EXPECT_LT(top("calendar_slot"), top("calendar_before"));
  EXPECT_EQ(top("calendar_before"), top("calendar_after"));
  EXPECT_EQ(field("calendar_before")->text(), "5");
  pictures("editor-calendar", "inbound_agent.detail", "inbound_agent.section.calendar");
}

// Assigning a number: only ready numbers no other receptionist answers are offered (its own stays), the
// chosen one is saved with the pending edits, and with none left the user is told so and nothing is sent.
TEST_F(ReceptionistEditor, AssigningANumberOffersTheFreeNumbersAndSavesWithThePendingEdits) {
  stored["DIDPhoneE164"] = "";
  // One number for each reason: 0101 is ready but taken by a2, 0102 is ready and free, and 0103 is
  // not ready. This leaves 0102 as the one to offer.
  json numbers = {readinessNumber("+14155550101", true), readinessNumber("+14155550102", true),
                  readinessNumber("+14155550103", false)};
  service.onGet("/api/v1/me/workflows/readiness",
                [&numbers](const RecordedRequest&, FakeReply& reply) { reply.json(readiness(numbers)); });
  json others = {{{"AgentId", "a2"}, {"DIDPhoneE164", "+14155550101"}}};
  service.onGet("/api/v1/me/inbound-agents", [this, &others](const RecordedRequest&, FakeReply& reply) {
    // Works on a copy, so repeated requests do not add the edited receptionist to `others` again
    // and again.
    json agents = others;
    agents.push_back(stored);
    reply.json({{"agents", agents}});
  });
  openEditor();
  EXPECT_TRUE(showsText("Needs a phone number"));
  // An edit left pending before the number is chosen; it has to travel in the same save.
  type("business_name", "Acme Salon & Spa");
  clickName("inbound_agent.enable.assign");
  waitFor([&] { return byName("inbound_agent.assign.number.+14155550102") != nullptr; });
  EXPECT_EQ(byName("inbound_agent.assign.number.+14155550101"), nullptr) << "another receptionist answers it";
  EXPECT_EQ(byName("inbound_agent.assign.number.+14155550103"), nullptr) << "not ready for calls";
  EXPECT_TRUE(showsText("Choose a number"));
  screenshot("assign-number-sheet");
  EXPECT_TRUE(puts.empty());
  // Choosing the number saves at once, with no press of Save.
  clickName("inbound_agent.assign.number.+14155550102");
  waitFor([&] { return !puts.empty(); });
  EXPECT_EQ(puts.back()["did_phone_e164"], "+14155550102");
  EXPECT_EQ(puts.back()["business_profile"]["name"], "Acme Salon & Spa") << "the pending edits go with it";
  waitFor([&] { return byName("inbound_agent.enable.assign") == nullptr; });
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  // Unlike a press of Save, this save stays on the page, and the working copy then counts as
  // saved.
  EXPECT_FALSE(page->editor().dirty());
  EXPECT_EQ(page->editor().agent()->didPhoneE164, "+14155550102");
}

TEST_F(ReceptionistEditor, WithEveryNumberTakenNothingIsOffered) {
  stored["DIDPhoneE164"] = "";
  service.onGet("/api/v1/me/workflows/readiness", [](const RecordedRequest&, FakeReply& reply) {
    // The account's one number is ready, but the list below gives it to another receptionist, so
    // nothing is left to offer.
    reply.json(readiness({readinessNumber("+14155550101", true)}));
  });
  service.onGet("/api/v1/me/inbound-agents", [this](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"agents", {stored, {{"AgentId", "a2"}, {"DIDPhoneE164", "+14155550101"}}}}});
  });
  openEditor();
  clickName("inbound_agent.enable.assign");
  waitFor([&] { return showsText("All your numbers have a receptionist. Get another number."); });
  EXPECT_EQ(byName("inbound_agent.assign.number.+14155550101"), nullptr);
  EXPECT_TRUE(puts.empty());
  EXPECT_TRUE(byName("inbound_agent.enable.assign")->get_sensitive()) << "it can be tried again";
}

// A first run's test call from the preview card: saved first, placed with the first-run flag, recorded as
// started; a failed start is recorded as failed; each attempt makes the recovery panel look again.
TEST_F(ReceptionistEditor, AFirstRunTestCallIsSavedPlacedAndRecorded) {
  // Set up before the page is opened, so that events logged while it opens are counted too.
  LogCapture log;
  // The query in the address makes this a first run and brings up the preview card; the plain
  // address in the next test shows none.
  open("/inbound-agents/a1?first_run=1");
  waitFor([&] { return byName("inbound_agent.first_run_preview") != nullptr; });
  EXPECT_TRUE(showsText("Hear your receptionist"));
  pictures("editor-first-run");
  clickName("inbound_agent.first_run_preview.call");
  waitFor([&] { return !testCalls.empty(); });
  settle();
  EXPECT_EQ(testCalls.back(), (std::pair<std::string, bool>{"a1", true}));
  // Nothing was edited, yet the agent is sent once: the call does not depend on there being
  // changes.
  EXPECT_EQ(puts.size(), 1u) << "the working copy is saved before the call";
  EXPECT_EQ(log.count("first_run.first_result_started"), 1);
  EXPECT_EQ(log.count("first_run.first_result_failed"), 0);

  // Takes effect at the next call. The attempt is still noted, so the wait for two calls ends
  // although the second one fails.
  callFails = true;
  clickName("inbound_agent.first_run_preview.call");
  waitFor([&] { return testCalls.size() == 2u; });
  settle();
  EXPECT_EQ(log.count("first_run.first_result_failed"), 1);
  EXPECT_TRUE(byName("inbound_agent.first_run_preview.call")->get_sensitive()) << "it can be tried again";
}

TEST_F(ReceptionistEditor, AnOrdinaryTestCallRecordsNoFirstRunEvent) {
  LogCapture log;
  openEditor();
  EXPECT_EQ(byName("inbound_agent.first_run_preview"), nullptr);
  clickName("inbound_agent.detail.test");
  waitFor([&] { return !testCalls.empty(); });
  settle();
  EXPECT_EQ(testCalls.back(), (std::pair<std::string, bool>{"a1", false}));
  // Counts by the common prefix, so no first-run event of any kind may appear.
  EXPECT_EQ(log.count("first_run."), 0);
}

TEST_F(ReceptionistEditor, ToolsByKeyboardAlone) {
  openEditor();
  activate();
  auto* takeMessage = dynamic_cast<Gtk::CheckButton*>(byName("inbound_agent.tool.take_message"));
  ASSERT_NE(takeMessage, nullptr);
  takeMessage->grab_focus();
  settle();
  ASSERT_EQ(focusName(), "inbound_agent.tool.take_message");
  key(GDK_KEY_space);
  EXPECT_TRUE(takeMessage->get_active());
  key(GDK_KEY_Tab);
  EXPECT_EQ(focusName(), "inbound_agent.tool.check_availability");
  // Finds the tile again at each call, so the answer holds after the picker has come and gone.
  const auto rowHasFocus = [&] {
    auto* tile =
        dynamic_cast<widgets::IntegrationToolsTile*>(byName("receptionist-integration-tools-summary"));
    return tile && tile->row().target().is_focus();
  };
  // Seven steps lead from check_availability over the controls in between to the row. Adding or
  // removing a focusable control there changes this number.
  for (int i = 0; i < 7; ++i) key(GDK_KEY_Tab);
  EXPECT_TRUE(rowHasFocus()) << focusName();
  screenshot("editor-tools-keyboard");
  key(GDK_KEY_Return);
  waitFor([&] { return byName("integration-tools") != nullptr; });
  // Escape closes the picker and not the editor behind it, which is still there for the checks
  // that follow.
  key(GDK_KEY_Escape);
  waitFor([&] { return byName("integration-tools") == nullptr; });
  EXPECT_TRUE(rowHasFocus()) << "the focus comes back to the row";
  auto* page = dynamic_cast<receptionist::InboundAgentDetailScreen*>(byName("inbound_agent.detail"));
  ASSERT_NE(page, nullptr);
  // Nothing was stored under the tools, so the one box ticked with the space key is the whole
  // list.
  EXPECT_EQ(page->editor().agent()->toolSelection->builtIn, std::vector<std::string>{"take_message"});
}

// The base class builds the screens with a locale given at construction, so another language takes
// a fixture of its own and cannot be set inside a test.
class ReceptionistEditorRtl : public ReceptionistEditor {
 public:
  ReceptionistEditorRtl() : ReceptionistEditor("ar") {}
};

// The tools and calendar in Arabic: the boxes and the row's chevron on the right-to-left side.
TEST_F(ReceptionistEditorRtl, ArabicLaysOutTheToolsRightToLeft) {
  openEditor();
  scrollTo("inbound_agent.detail", "inbound_agent.section.business");
  screenshot("editor-business-ar");
  auto* takeMessage = byName("inbound_agent.tool.take_message");
  ASSERT_NE(takeMessage, nullptr);
  // The direction is read from a box inside the page, which shows that it reaches the section and
  // not just the window.
  EXPECT_EQ(takeMessage->get_direction(), Gtk::TEXT_DIR_RTL);
  scrollTo("inbound_agent.detail", "inbound_agent.section.tools");
  screenshot("editor-tools-ar");
  scrollTo("inbound_agent.detail", "inbound_agent.section.calendar");
  screenshot("editor-calendar-ar");
}

class ReceptionistEditorJa : public ReceptionistEditor {
 public:
  ReceptionistEditorJa() : ReceptionistEditor("ja") {}
};

TEST_F(ReceptionistEditorJa, JapaneseToolLabels) {
  openEditor();
  scrollTo("inbound_agent.detail", "inbound_agent.section.business");
  screenshot("editor-business-ja");
  // The expected label comes from the same translated texts the page uses, so the check follows
  // the translation if its wording changes.
  EXPECT_TRUE(showsText(texts->inboundAgentToolTakeMessage()));
  scrollTo("inbound_agent.detail", "inbound_agent.section.tools");
  screenshot("editor-tools-ja");
}

}  // namespace
}  // namespace velmora::testing
