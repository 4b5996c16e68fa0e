// The create-job wizard in a real window against the fake service with the demo account's templates: the
// sections and back moves, the discard question, validation that opens the section at fault, a template
// applied, recipients typed and pasted, a launch that creates the job once and opens it, the recovery panel
// of a request whose answer was lost, walked by keyboard alone once, and pictures of each step in both
// palettes, compact and wide, right to left and in Japanese (build/screenshots/job_creation/).

#include "clientcore/features/jobs/create_job_screen.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/views/connected_tools_picker.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/jobs_screens.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_pages.h"
#include "clientcore/features/jobs/widgets/create_job/recipient_chips.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/dev_service/dev_job_templates.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/test_environment.h"
#include "tests/support/themed_window.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;
using testing::clickAt;
using testing::FakeReply;
using testing::findButton;
using testing::makeTempDir;
using testing::RecordedRequest;
using testing::registerDevJobTemplates;
using testing::runUntilDone;
using testing::SignedInScreens;

// The same id signs the screens in, is served in the profile and keys the journal, so journaled()
// reads the record the wizard wrote. With a different id it would look into another account's
// entry.
constexpr const char* kUser = "user_demo";

// The submission journal the screens are wired with, on a file of its own, made before them.
struct CreateJobFakes {
  // Declared before the store, whose initialiser reads it. A test may also open a second storage
  // on this directory to write into the same database file.
  std::string dir = makeTempDir("create-job");
  std::shared_ptr<JobSubmissionStore> store =
      std::make_shared<JobSubmissionStore>(std::make_shared<SQLiteRecordStorage>(
          "job_submissions_v1.db", SQLiteRecordStorage::Options{.directory = dir}));
};

// CreateJobFakes stands before SignedInScreens in the base list, so `store` exists when the
// override is built from it and is destroyed after the screens that use it.
class CreateJobScreenTest : public ::testing::Test, protected CreateJobFakes, public SignedInScreens {
 protected:
  explicit CreateJobScreenTest(const std::string& locale = "en")
      : SignedInScreens({.locale = locale,
                         .screens = registerJobsScreens,
                         .overrides = {engine::overrideWithValue(jobSubmissionStoreProvider, store)},
                         .userId = kUser}) {
    // Template requests are let through without a check of the caller, and changes are announced
    // to nobody.
    registerDevJobTemplates(service, "/api/v1",
                            {.authorize = [](const RecordedRequest&, FakeReply&) { return true; },
                             .announce = [](const std::string&) {}});
    service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
      reply.json(
          {{"user_id", kUser},
           {"name", "Dana Demo"},
           {"consents",
            {{"outbound_calling", {{"version", "2026-11-16"}, {"accepted_at", "2026-11-20T00:00:00Z"}}}}}});
    });
    service.onPost("/api/v1/me/jobs", [this](const RecordedRequest& request, FakeReply& reply) {
      const json body = json::parse(request.body);
      posted.push_back(body);
      // The id is noted before the answer may be lost. That is the case recovery exists for: the
      // service has the job while the client sees a 504.
      created.insert(body["request_id"].get<std::string>());
      if (loseAnswer) {
        // Cleared at once, so a single answer is lost and a later post would succeed.
        loseAnswer = false;
        reply.json({{"code", "gateway_timeout"}}, 504);
        return;
      }
      // The answer is derived from the request, so the id, the objective and the number of targets
      // match what was launched: two targets give total_targets 2.
      reply.json({{"job_id", "job_made"},
                  {"request_id", body["request_id"]},
                  {"status", "queued"},
                  {"objective", body["mission"]["objective"]},
                  {"total_targets", body["targets"].size()},
                  {"finished_targets", 0},
                  {"created_at", 1800000000},
                  {"updated_at", 1800000000}});
    });
    service.onGet("/api/v1/me/jobs/requests/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      // An id that was never posted is answered with 404; one whose answer was lost is found here,
      // since it was noted before the 504.
      if (!created.count(request.params.at("id"))) {
        reply.json({{"code", "job_request_not_found"}}, 404);
        return;
      }
      reply.json({{"job_id", "job_made"}, {"request_id", request.params.at("id")}});
    });
    // Shown last, once the handlers above are registered, so that requests the screens make on
    // opening find their answers.
    show();
  }

  // The window goes while `posted`, `created` and `loseAnswer` still exist, because the service's
  // handlers write to them through this object.
  ~CreateJobScreenTest() override { takeDown(); }

  void openWizard() {
    // The wizard is pushed on top of a page, so leaving it has somewhere to return to.
    router->go("/settings");
    settle();
    router->push("/job/create");
    settle();
    // The journal is read after the screen appears, and its content decides between the pages and
    // the recovery panel. Looking earlier could find neither in its final form. The null check
    // comes first because the screen may not be there yet.
    waitFor([&] { return wizard() && !wizard()->submission().loadingPending; });
  }
  // Null when no such widget is shown, so the tests also use it to tell that the wizard has
  // closed.
  CreateJobScreen* wizard() { return dynamic_cast<CreateJobScreen*>(byName("create_job")); }
  void clickName(const std::string& name) {
    Gtk::Widget* found = byName(name);
    // An ASSERT in a helper returns from the helper alone; the calling test goes on, so the name
    // is printed to show which step failed.
    ASSERT_NE(found, nullptr) << name;
    // Each kind of widget is pressed through its own control. A card or chip without a tap target
    // falls through to the last branch, a pointer click 10 pixels inside the widget.
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      button->clicked();
    } else if (auto* tile = dynamic_cast<widgets::AppListTile*>(found)) {
      tile->target().tap();
    } else if (auto* card = dynamic_cast<widgets::AppCard*>(found); card && card->tapTarget()) {
      card->tapTarget()->tap();
    } else if (auto* chip = dynamic_cast<widgets::AppChip*>(found); chip && chip->tapTarget()) {
      chip->tapTarget()->tap();
    } else {
      clickAt(*found, 10, 10);
    }
    settle();
  }
  void confirm(const std::string& label) {
    // Dialogs and menus appear after the click that opens them, so the button is awaited by its
    // label. The label is the translated text, which is why the tests that call this run in
    // English.
    waitFor([&] { return findButton(frame_.window(), label) != nullptr; });
    auto* button = dynamic_cast<Gtk::Button*>(findButton(frame_.window(), label));
    ASSERT_NE(button, nullptr) << label;
    button->clicked();
    settle();
  }
  void type(const std::string& name, const std::string& text) {
    auto* shown = dynamic_cast<widgets::AppTextField*>(byName(name));
    ASSERT_NE(shown, nullptr) << name;
    // Single-line fields have an entry and the others a text view. In both cases the whole text is
    // replaced and not appended to, so an empty string clears the field.
    if (shown->entry()) {
      shown->entry()->set_text(text);
    } else {
      shown->textView()->get_buffer()->set_text(text);
    }
    settle();
  }
  // A number typed into the recipient search and confirmed with Enter.
  void addTyped(const std::string& text) {
    // Looked up on every call, because choosing a recipient rebuilds the page and a pointer kept
    // from before would refer to a widget that is gone.
    auto* entry = dynamic_cast<Gtk::Entry*>(byName("create_job.people.search.entry"));
    ASSERT_NE(entry, nullptr);
    entry->set_text(text);
    entry->activate();
    settle();
  }
  void addContact(const std::string& id, const std::string& name, const std::vector<std::string>& numbers) {
    json phones = json::array();
    for (const std::string& number : numbers) phones.push_back({{"number", number}});
    // The contact is put straight into the cache, past the service, so the open page has to notice
    // the change by itself.
    wired.container.read(contactsCacheProvider.notifier())
        .addServerContact(ServerContact::fromJson(
            {{"contact_id", id}, {"display_name", name}, {"phone_numbers", phones}, {"source", "manual"}}));
  }
  bool callerFieldTaps() {
    auto* field = dynamic_cast<widgets::AppCard*>(byName("create_job.caller.field"));
    // False both when the field is missing and when it is shown without a tap target, so a wait on
    // it covers the whole time the numbers load.
    return field && field->tapTarget();
  }
  std::string primaryLabel() {
    auto* primary = dynamic_cast<widgets::BusyButton*>(byName("create_job.primary"));
    // An empty text means there is no primary button, so a comparison with a label fails without a
    // null pointer being read.
    return primary ? std::string(primary->labelView().get_text()) : std::string();
  }
  bool primaryEnabled() {
    Gtk::Widget* primary = byName("create_job.primary");
    return primary && primary->is_sensitive();
  }
  std::string title() {
    auto* label = dynamic_cast<Gtk::Label*>(byName("create_job.title"));
    return label ? std::string(label->get_text()) : std::string();
  }
  bool noticed(const std::string& text) {
    // The text has to match a whole toast, not a part of one.
    const std::vector<std::string> shown = frame_.toasts();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }
  // The window as the window manager would focus it, so that keys reach its focus widget.
  std::string focusName() {
    // The focus may sit on an unnamed widget inside a named control, such as the button within a
    // chip, so the search climbs to the nearest ancestor whose name starts with "create_job.". The
    // screen itself is named without the dot and does not match.
    for (Gtk::Widget* at = frame_.window().get_focus(); at; at = at->get_parent()) {
      const std::string name = at->get_name();
      if (name.rfind("create_job.", 0) == 0) return name;
    }
    return {};
  }
  bool tabTo(const std::string& name, int limit = 80) {
    // The focus is checked before each Tab, so a control that already has it costs no key, and at
    // most `limit` keys are pressed. With a limit of 1 the control must have the focus now or
    // after one Tab; the check after the loop covers that last key.
    for (int i = 0; i < limit; ++i) {
      if (focusName() == name) return true;
      key(GDK_KEY_Tab);
    }
    return focusName() == name;
  }
  // The connected-tools catalog: one account, or none, or a failure.
  void serveTools(int status, json accounts = json::array()) {
    // The status and accounts are captured by value, so each answer stays as it was given. Calling
    // this again changes what the next load receives, which is how a test turns a failure into a
    // success.
    service.onGet("/api/v1/me/mcp-tools", [status, accounts](const RecordedRequest&, FakeReply& reply) {
      reply.json(status == 200 ? json{{"accounts", accounts}} : json{{"code", "unavailable"}}, status);
    });
  }
  static json handbook() {
    return {{"server_id", "srv_docs"},
            {"name", "Handbook"},
            {"status", "connected"},
            {"tools", json::array({{{"name", "read_page"}}, {{"name", "search_handbook"}}})}};
  }
  widgets::IntegrationToolsTile* toolsTile() {
    return dynamic_cast<widgets::IntegrationToolsTile*>(byName("call-task-integration-tools"));
  }
  std::string toolsLine() {
    widgets::IntegrationToolsTile* tile = toolsTile();
    // Empty while the tile or its subtitle is missing, so it can be polled during loading.
    return tile && tile->row().subtitleView() ? std::string(tile->row().subtitleView()->get_text()) : "";
  }
  ConnectedToolsPickerScreen* picker() {
    return dynamic_cast<ConnectedToolsPickerScreen*>(byName("integration-tools"));
  }
  void openPicker() {
    ASSERT_NE(toolsTile(), nullptr);
    toolsTile()->row().target().tap();
    // Loading ends on failure as well as on success, so this wait also serves the test whose
    // catalog answers 503.
    waitFor([&] { return picker() && !picker()->loading(); });
  }
  void tapName(const std::string& name) {
    // For names that are set on the tap target itself. clickName() does not know this type and
    // would send a pointer click instead.
    auto* target = dynamic_cast<widgets::TapTarget*>(byName(name));
    ASSERT_NE(target, nullptr) << name;
    target->tap();
    settle();
  }
  void pictures(const std::string& name) {
    // Two widths and two palettes give four pictures per name, for example
    // "wizard-review-compact-dark". Each change is followed by settle(), so the picture shows the
    // finished layout.
    for (const bool compact : {false, true}) {
      frame_.resize(compact ? 420 : 1024, 720);
      settle();
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        frame_.screenshot("job_creation", name + (compact ? "-compact" : "-wide") +
                                              (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    // Back to the wide light window, so the steps after a picture run in the same layout as those
    // before it.
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 720);
    settle();
  }
  // Reads the store itself and not the screen's state, so it tells what a later start of the
  // wizard would find.
  std::optional<PendingJobSubmission> journaled() { return runUntilDone(store->read(kUser)); }

  std::vector<json> posted;
  std::set<std::string> created;
  bool loseAnswer = false;
};

TEST_F(CreateJobScreenTest, SectionsBackMovesAndTheDiscardQuestion) {
  openWizard();
  EXPECT_EQ(title(), "New call task");
  EXPECT_EQ(primaryLabel(), "Review task");
  EXPECT_NE(byName("create_job.templates"), nullptr);

  // Questions lies below the plan, so Escape has to lead back one level and not straight to the
  // hub.
  clickName("create_job.row.plan");
  EXPECT_EQ(wizard()->section(), TaskSection::plan);
  clickName("create_job.row.questions");
  EXPECT_EQ(title(), "Questions to ask");
  EXPECT_EQ(byName("create_job.templates"), nullptr) << "no header actions off the hub";
  key(GDK_KEY_Escape);
  EXPECT_EQ(wizard()->section(), TaskSection::plan);
  clickName("create_job.primary");  // "Done"
  EXPECT_EQ(wizard()->section(), TaskSection::draft);

  // A clean draft leaves without asking; one typed character asks first.
  type("create_job.objective", "x");
  EXPECT_TRUE(wizard()->dirty());
  clickName("create_job.back");
  confirm("Keep editing");
  ASSERT_NE(wizard(), nullptr);
  // Emptying the field makes the draft clean again: it is compared with what it started from, and
  // the edit itself is not remembered. That is why the next back press leaves without a question.
  type("create_job.objective", "");
  EXPECT_FALSE(wizard()->dirty());
  clickName("create_job.back");
  waitFor([&] { return wizard() == nullptr; });
}

TEST_F(CreateJobScreenTest, ValidationOpensTheSectionAtFault) {
  openWizard();
  // Pressed on an untouched draft, which lacks both recipient and objective. The people section
  // opens first, so recipients are checked before the objective; the variables come last, below.
  clickName("create_job.primary");
  EXPECT_EQ(wizard()->section(), TaskSection::people);
  EXPECT_TRUE(showsText("Add at least one recipient"));

  addTyped("+1 415 555 0100");
  ASSERT_EQ(wizard()->draft().targets.size(), 1u);
  EXPECT_EQ(wizard()->draft().targets[0].phone, "+14155550100");

  // Pasted numbers: a duplicate and an invalid entry are skipped; adding keeps only the invalid one.
  type("create_job.people.bulk", "+14155550100, 12; +14155550101");
  EXPECT_EQ(primaryLabel(), "Preview numbers");
  // The first press shows the result and the second one adds, so the list is unchanged while the
  // preview is read.
  clickName("create_job.primary");
  EXPECT_EQ(primaryLabel(), "Add numbers");
  EXPECT_TRUE(showsText("Skipped 1 duplicate"));
  clickName("create_job.primary");
  // Of three entries the first is already listed, "12" is no number and the third is new: 1 + 1 =
  // 2 targets. The invalid text stays in the field for the user to correct.
  EXPECT_EQ(wizard()->draft().targets.size(), 2u);
  EXPECT_EQ(wizard()->draft().bulkNumbers, "12");
  type("create_job.people.bulk", "");
  clickName("create_job.back");

  clickName("create_job.primary");
  EXPECT_EQ(wizard()->section(), TaskSection::draft);
  EXPECT_TRUE(showsText("Add an objective"));
  // The placeholder makes a variable named "date", and without a value it holds back the review
  // just as a missing objective does.
  type("create_job.objective", "Confirm the {{date}} delivery");
  clickName("create_job.primary");
  EXPECT_EQ(wizard()->section(), TaskSection::details);
  EXPECT_NE(byName("create_job.details.date"), nullptr);
  type("create_job.details.date", "Friday");
  clickName("create_job.back");
  clickName("create_job.primary");
  EXPECT_EQ(wizard()->section(), TaskSection::review);
  EXPECT_EQ(primaryLabel(), "Call 2 recipients");
  auto* said = dynamic_cast<Gtk::Label*>(byName("create_job.review.objective"));
  ASSERT_NE(said, nullptr);
  // The review shows the text with the values put in, while the draft keeps its placeholder.
  EXPECT_EQ(said->get_text(), "Confirm the Friday delivery");
  EXPECT_TRUE(posted.empty()) << "the first press only shows the review";
}

TEST_F(CreateJobScreenTest, RecipientsChosenFromTheContactSearch) {
  openWizard();
  clickName("create_job.row.people");
  // The empty list is awaited first, so the contacts that follow reach a page that is already
  // open.
  waitFor([&] { return showsText("No contacts yet"); });
  addContact("c-ana", "Ana María López", {"+1 415 555 0134"});
  addContact("c-bo", "Bo Chen", {"+1 650 555 0199", "+1 650 555 0100"});
  // A suggestion is named after the contact's first number without the country code: "+1 415 555
  // 0134" becomes 4155550134. The draft itself keeps the full form, +14155550134.
  waitFor([&] { return byName("create_job.people.search.suggestion.4155550134") != nullptr; });
  EXPECT_TRUE(showsText("2 numbers"));

  // One number: chosen at once, with the contact's name; the row is then marked and cannot be chosen again.
  clickName("create_job.people.search.suggestion.4155550134");
  ASSERT_EQ(wizard()->draft().targets.size(), 1u);
  EXPECT_EQ(wizard()->draft().targets[0].phone, "+14155550134");
  EXPECT_EQ(wizard()->draft().targets[0].name, "Ana María López");
  waitFor([&] { return byName("create_job.people.search.added") != nullptr; });
  clickName("create_job.people.search.suggestion.4155550134");
  EXPECT_EQ(wizard()->draft().targets.size(), 1u);
  EXPECT_FALSE(noticed("That number is already on the list")) << "the row is not offered at all";

  // Two numbers: the sheet asks which one.
  clickName("create_job.people.search.suggestion.6505550199");
  waitFor([&] { return byName("create_job.people.search.number.1") != nullptr; });
  EXPECT_TRUE(showsText("Choose a number"));
  pictures("wizard-people-numbers");
  // The numbers are counted from zero, so 1 is the second one, +1 650 555 0100.
  clickName("create_job.people.search.number.1");
  waitFor([&] { return wizard()->draft().targets.size() == 2; });
  EXPECT_EQ(wizard()->draft().targets[1].phone, "+16505550100");
  EXPECT_EQ(wizard()->draft().targets[1].name, "Bo Chen");

  // A search by name, then numbers typed: one already listed, one that is no number.
  auto* entry = dynamic_cast<Gtk::Entry*>(byName("create_job.people.search.entry"));
  ASSERT_NE(entry, nullptr);
  // Setting the text without activating the entry filters the list and adds nobody. Ana's row has
  // to go while Bo's stays.
  entry->set_text("bo");
  waitFor([&] { return byName("create_job.people.search.suggestion.4155550134") == nullptr; });
  EXPECT_NE(byName("create_job.people.search.suggestion.6505550199"), nullptr);
  entry->set_text("zz");
  waitFor([&] { return showsText("No contacts found"); });
  pictures("wizard-people-search");
  // Written differently from the contact's number, yet both come to +14155550134, so duplicates
  // are found on the normalised form and not on the text typed.
  addTyped("(415) 555-0134");
  EXPECT_TRUE(noticed("That number is already on the list"));
  // No country code starts with 0, so this is refused as a number and not as a duplicate. The list
  // still holds two recipients afterwards.
  addTyped("+0 123 4567");
  EXPECT_TRUE(noticed(texts->jobsCreateJobInvalidPhone()));
  EXPECT_EQ(wizard()->draft().targets.size(), 2u);
  addTyped("+1 212 555 0147");
  ASSERT_EQ(wizard()->draft().targets.size(), 3u);
  EXPECT_FALSE(wizard()->draft().targets[2].name) << "a typed number has no name";
  entry = dynamic_cast<Gtk::Entry*>(byName("create_job.people.search.entry"));  // the page was rebuilt
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->get_text(), "") << "a choice clears the search";
  EXPECT_FALSE(entry->is_focus()) << "and lets the keyboard go";
  auto* chip = dynamic_cast<widgets::AppChip*>(byName("create_job.people.chip.2"));
  ASSERT_NE(chip, nullptr);
  // Chips are counted from zero, so chip 2 is the third recipient, the one just typed.
  EXPECT_TRUE(chip->deleteButton()->is_focus()) << "to the new recipient, one Tab before the search";
}

// A long list of recipients builds the chips the page's view comes near, not a chip per recipient; a
// recipient added at the end is built, brought into view and takes the keyboard, as the wizard asks after
// an add.
TEST_F(CreateJobScreenTest, ManyRecipientsBuildOnlyTheChipsNearTheViewAndANewOneTakesTheFocus) {
  CreateJobDraft draft;
  std::vector<CreateJobTarget> many;
  // The numbers run from +12125551000 to +12125551999. All are different, and none equals the
  // +12125559999 added later, so that one cannot be taken for a duplicate.
  for (int i = 0; i < 1000; ++i)
    many.push_back(
        {.phone = "+1212555" + std::to_string(1000 + i), .name = "Recipient " + std::to_string(i)});
  addTargets(draft, std::move(many));
  CreateJobMarks marks;
  engine::Ref ref(wired.container);
  const RouteContext context(*router);
  Gtk::Window window;
  window.set_default_size(420, 600);
  Gtk::ScrolledWindow scroller;
  // Without horizontal scrolling the chips have to fit the window's width, and the list can grow
  // downwards only.
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL, 0);
  Gtk::Box footer;
  scroller.add(page);
  window.add(scroller);
  RecipientChips* chips = nullptr;
  // As the wizard renders its people page: the chips anew, then the focus where the add asked for it.
  const auto render = [&] {
    // The old chips leave the page before the new ones are made. The pointer is replaced in the
    // next statement, so it is not used once its widget has been removed.
    if (chips) page.remove(*chips);
    chips = Gtk::make_managed<RecipientChips>(
        CreateJobPage{.texts = texts,
                      .context = context,
                      .container = wired.container,
                      .ref = ref,
                      .draft = draft,
                      .marks = marks,
                      .open = [](TaskSection, std::optional<std::string>) {},
                      .render = [] {}});
    page.pack_start(*chips, Gtk::PACK_SHRINK);
    page.show_all();
    // The focus is asked for once the new chips are in the page and shown. The request is then
    // cleared, so a later render does not pull the keyboard back to the same chip.
    if (marks.focusAfterRender) focusWizardControl(window, page, footer, *marks.focusAfterRender);
    marks.focusAfterRender.reset();
  };
  render();
  window.show_all();
  const auto chipNamed = [&](std::size_t index) {
    // Null for a recipient whose chip is not built, which is what the expectations on the far end
    // of the list look for.
    return dynamic_cast<widgets::AppChip*>(
        testing::findByName(window, "create_job.people.chip." + std::to_string(index)));
  };
  // Which chips are near the view is known once the window has a size, so the first chip is
  // awaited before any are counted.
  waitFor([&] { return chipNamed(0) != nullptr && chipNamed(0)->get_mapped(); });
  EXPECT_GT(chips->builtChips(), 0u);
  // The bound is three blocks whatever the length of the list, so a thousand recipients cost no
  // more widgets than a few blocks of them.
  EXPECT_LE(chips->builtChips(), 3 * RecipientChips::kChipsPerBlock) << "only the chips near the view";
  EXPECT_EQ(chipNamed(999), nullptr);

  addTargets(draft, {CreateJobTarget{.phone = "+12125559999"}});
  // The list held indexes 0 to 999, so the added recipient is 1000. The mark is set before
  // render(), which reads it.
  marks.focusAfterRender = "create_job.people.chip.1000";
  render();
  // The chip lies far below the view and is not built at first, so its focus is awaited and not
  // expected straight after render().
  waitFor(
      [&] {
        widgets::AppChip* added = chipNamed(1000);
        return added && added->deleteButton() && added->deleteButton()->is_focus();
      },
      "the new recipient's chip takes the focus");
  EXPECT_TRUE(chipNamed(1000)->get_mapped());
  EXPECT_EQ(chipNamed(0), nullptr) << "the chips of the list's start are not built at its end";
  EXPECT_LE(chips->builtChips(), 3 * RecipientChips::kChipsPerBlock);
  const Glib::RefPtr<Gtk::Adjustment> adjustment = scroller.get_vadjustment();
  EXPECT_GT(adjustment->get_value(), 0) << "the page scrolled to the new chip";
  window.hide();
}

TEST_F(CreateJobScreenTest, NationalNumbersAreReadInTheProfilesCountry) {
  // Takes the place of the profile registered by the fixture, and differs from it in naming a
  // country. It is set before the wizard opens.
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"user_id", kUser}, {"name", "Dana Demo"}, {"country", "GB"}});
  });
  openWizard();
  clickName("create_job.row.people");
  // The profile as the app would have loaded it by now.
  static_cast<void>(wired.container.read(profileProvider));
  waitFor([&] { return wired.container.read(profileProvider).hasValue(); });
  addTyped("020 7946 0958");
  ASSERT_EQ(wizard()->draft().targets.size(), 1u);
  // In Britain the leading 0 is dropped behind the country code 44: 020 7946 0958 becomes
  // +442079460958. Read as an American number it would not give this.
  EXPECT_EQ(wizard()->draft().targets[0].phone, "+442079460958");
  type("create_job.people.bulk", "020 7946 0959");
  // One press for the preview and one to add, so pasted numbers are read in the same country as
  // typed ones.
  clickName("create_job.primary");
  clickName("create_job.primary");
  ASSERT_EQ(wizard()->draft().targets.size(), 2u);
  EXPECT_EQ(wizard()->draft().targets[1].phone, "+442079460959");
}

TEST_F(CreateJobScreenTest, TheCallerIdWaitsFailsRetriesAndFallsBackToAutomatic) {
  int numbersStatus = 503;
  json numbers = json::array();
  // The handler refers to the two variables above, so changing them changes the next answer
  // without registering it again.
  service.onGet("/api/v1/me/numbers", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json(numbersStatus == 200 ? json{{"registered_numbers", numbers}} : json{{"code", "unavailable"}},
               numbersStatus);
  });
  openWizard();
  clickName("create_job.row.timing");
  waitFor([&] { return byName("create_job.caller.retry") != nullptr; });
  EXPECT_TRUE(showsText("Couldn’t load your numbers"));
  // The field is visible but has no tap target until the numbers have loaded.
  EXPECT_FALSE(callerFieldTaps()) << "nothing to choose yet";
  pictures("wizard-caller-failed");

  numbersStatus = 200;
  numbers = {{{"number", "+14155550100"}, {"label", "Mobile"}, {"outbound_status", "verified"}},
             {{"number", "+14155550101"}, {"label", "Shop"}, {"outbound_status", "pending"}}};
  clickName("create_job.caller.retry");
  waitFor([&] { return callerFieldTaps(); });
  EXPECT_TRUE(showsText("Auto (recommended)"));
  clickName("create_job.caller.field");
  waitFor([&] { return byName("create_job.caller.sheet.14155550100") != nullptr; });
  // Two numbers were served and one is offered, since the other's outbound status is still
  // pending.
  EXPECT_EQ(byName("create_job.caller.sheet.14155550101"), nullptr) << "an unverified number is no choice";
  pictures("wizard-caller-sheet");
  clickName("create_job.caller.sheet.14155550100");
  waitFor([&] { return wizard()->draft().callerId.has_value(); });
  EXPECT_EQ(wizard()->draft().callerId, "+14155550100");
  // The expected text is built with the formatter the app uses, so the test checks which number is
  // shown and not how it is spaced.
  waitFor(
      [&] { return showsText("From Mobile · " + PhoneNumberService::formatForDisplayLtr("+14155550100")); });

  // The number goes elsewhere: the next load of the numbers sends the choice back to automatic.
  numbers = json::array();
  // Drops the loaded numbers so that they are asked for again, now with an empty answer. The
  // draft's choice is no longer among them and has to be cleared, or the launch would name a
  // number the account does not have.
  wired.container.invalidate(registeredNumbersProvider);
  waitFor([&] { return byName("create_job.caller.none") != nullptr && !wizard()->draft().callerId; });
  EXPECT_TRUE(showsText("No caller ID"));
  EXPECT_TRUE(showsText("Verify a number to make calls"));
  pictures("wizard-caller-none");
  clickName("create_job.caller.none");
  // The tile leads out of the wizard to the profile tab with index 2, where a number can be
  // verified.
  waitFor([&] { return router->state().location() == routes::profileTab(2); });
}

// The plan's connected-tools row names what the draft may use, opens the picker in place of the wizard, and
// what "Done" keeps is what the launch sends; the picker's back control keeps the choice as it was.
TEST_F(CreateJobScreenTest, TheConnectedToolsRowChoosesWhatTheCallsMayUse) {
  // Served before the wizard opens, so the first load of the catalog finds the account.
  serveTools(200, json::array({handbook()}));
  openWizard();
  // The objective and the recipient are filled in first, so that the launch at the end is not held
  // up by validation.
  type("create_job.objective", "Ask about the boiler");
  clickName("create_job.row.people");
  addTyped("+14155550100");
  clickName("create_job.back");
  clickName("create_job.row.plan");
  waitFor([&] { return toolsLine() == texts->integrationToolsNone(); });

  openPicker();
  // The button is still found but is not mapped: the wizard is hidden and not destroyed, so its
  // draft survives the visit to the picker.
  EXPECT_FALSE(byName("create_job.primary")->get_mapped()) << "the picker stands in place of the wizard";
  clickName("integration-tools-srv_docs");
  // The tap on the account's entry comes first because its modes are reached through it. "All" is
  // kept as the single entry "*", not as the two tool names the account has now.
  tapName("integration-tools-mode-srv_docs-all");
  pictures("wizard-plan-tools-picker");
  clickName("integration-tools.done");
  waitFor([&] { return picker() == nullptr && toolsTile() != nullptr; });
  ASSERT_EQ(wizard()->draft().mcpServerSelections.size(), 1u);
  EXPECT_EQ(wizard()->draft().mcpServerSelections[0].serverId, "srv_docs");
  EXPECT_EQ(wizard()->draft().mcpServerSelections[0].enabledToolNames, std::vector<std::string>{"*"});
  EXPECT_EQ(wizard()->section(), TaskSection::plan);
  // The row gets its words from the catalog as well as from the draft, so it is awaited and not
  // read at once.
  waitFor([&] {
    return toolsLine() ==
           texts->profileNumbersStatusPair("Handbook", texts->inboundAgentMcpToolsAllAllowed());
  });
  EXPECT_TRUE(wizard()->dirty());
  pictures("wizard-plan-tools");

  // Turned off, then left by the back control: nothing changes.
  openPicker();
  clickName("integration-tools-srv_docs");
  tapName("integration-tools-mode-srv_docs-off");
  // The change to "off" lives in the picker until Done is pressed. Escape drops it, so the draft
  // keeps the one selection made before.
  key(GDK_KEY_Escape);
  waitFor([&] { return picker() == nullptr && toolsTile() != nullptr; });
  EXPECT_EQ(wizard()->section(), TaskSection::plan) << "Escape leaves the picker, not the plan";
  EXPECT_EQ(wizard()->draft().mcpServerSelections.size(), 1u);

  clickName("create_job.primary");  // "Done"
  // From the hub this press opens the review, as nothing is missing; the one after it launches.
  clickName("create_job.primary");
  ASSERT_EQ(wizard()->section(), TaskSection::review);
  clickName("create_job.primary");
  waitFor([&] { return !posted.empty(); });
  // The selection goes out as the draft holds it, with "*" for the tools and not a list of names.
  EXPECT_EQ(posted[0]["mcp_server_selections"],
            json::array({{{"server_id", "srv_docs"}, {"enabled_tool_names", {"*"}}}}));
}

// Without a connected account the picker says so and offers to add one; a catalog that fails to load
// shows the error with Retry, and Done stays off, so no choice is made from nothing.
TEST_F(CreateJobScreenTest, ThePickerSaysWhenNothingIsConnectedOrTheCatalogFails) {
  serveTools(200);
  openWizard();
  clickName("create_job.row.plan");
  openPicker();
  EXPECT_NE(byName("integration-tools.empty"), nullptr);
  EXPECT_TRUE(showsText(texts->inboundAgentMcpToolsEmpty()));
  pictures("wizard-plan-tools-empty");
  clickName("integration-tools.back");
  waitFor([&] { return picker() == nullptr && toolsTile() != nullptr; });
  EXPECT_TRUE(wizard()->draft().mcpServerSelections.empty());
  // Opening the picker and leaving it is no change, so the wizard could be left without a
  // question.
  EXPECT_FALSE(wizard()->dirty());

  // Opening the picker again asks for the catalog again, so the failure is seen although an
  // earlier load succeeded.
  serveTools(503);
  openPicker();
  EXPECT_TRUE(showsText(texts->inboundAgentMcpToolsLoadError()));
  EXPECT_FALSE(byName("integration-tools.done")->is_sensitive());
  // The good answer is in place before Retry is pressed, so the next load can succeed without the
  // picker being reopened.
  serveTools(200, json::array({handbook()}));
  ASSERT_NE(findButton(frame_.window(), texts->commonRetry()), nullptr);
  dynamic_cast<Gtk::Button*>(findButton(frame_.window(), texts->commonRetry()))->clicked();
  waitFor(
      [&] { return picker() && !picker()->loading() && byName("integration-tools-srv_docs") != nullptr; });
  EXPECT_TRUE(byName("integration-tools.done")->is_sensitive());
}

TEST_F(CreateJobScreenTest, TheEstimateIsAskedForAgainAfterAChangeOfAccount) {
  service.onGet("/api/v1/me/subscriptions", [](const RecordedRequest&, FakeReply& reply) {
    // An account without subscriptions that has 500 credits at hand and none reserved.
    reply.json({{"subscriptions", json::array()},
                {"billing_wallet", {{"available_credits", 500}, {"reserved_credits", 0}, {"revision", 3}}}});
  });
  openWizard();
  type("create_job.objective", "Ask about the boiler");
  clickName("create_job.row.people");
  addTyped("+14155550100");
  clickName("create_job.back");
  clickName("create_job.primary");
  ASSERT_EQ(wizard()->section(), TaskSection::review);
  waitFor([&] { return byName("create_job.estimate.ask") != nullptr; });
  // The estimate is fetched on request: opening the review alone shows the question and no quote.
  clickName("create_job.estimate.ask");
  waitFor([&] { return byName("create_job.estimate.quote") != nullptr; });
  EXPECT_EQ(byName("create_job.estimate.ask"), nullptr);

  const std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  // Signed out and in again with no turn of the main loop between, so the change has to be noticed
  // although the account is present both before and after.
  presence->set(false);
  presence->set(true);
  waitFor([&] { return byName("create_job.estimate.ask") != nullptr; });
  EXPECT_EQ(byName("create_job.estimate.quote"), nullptr) << "nothing is quoted before the new account asks";
}

TEST_F(CreateJobScreenTest, TheDraftIsSavedAsANewTemplateThenUpdatesIt) {
  openWizard();
  clickName("create_job.templates");
  waitFor([&] { return byName("create_job.templates.row.tpl_sys_reservation") != nullptr; });
  clickName("create_job.templates.row.tpl_sys_reservation");
  // The sheet is opened twice, each time from the header's menu. confirm() serves for the menu
  // entry too, because it looks a button up by its label.
  const auto openSheet = [&] {
    auto* header = dynamic_cast<widgets::AppPageHeader*>(byName("create_job.header"));
    ASSERT_NE(header, nullptr);
    header->openOverflowMenu();
    settle();
    confirm("Save as template");
    waitFor([&] { return byName("save_template.save") != nullptr; });
  };
  openSheet();
  EXPECT_EQ(byName("save_template.replace"), nullptr) << "a built-in template is not replaced";
  auto* name = dynamic_cast<widgets::AppTextField*>(byName("save_template.name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->entry()->get_text(), "") << "nor named after";
  auto* category = dynamic_cast<widgets::AppChip*>(byName("save_template.category.reservations"));
  ASSERT_NE(category, nullptr);
  EXPECT_TRUE(category->selected()) << "its category is offered";
  // Without a name nothing is sent, which the count of one POST further down confirms.
  clickName("save_template.save");
  EXPECT_TRUE(showsText("Enter a template name"));
  type("save_template.name", "T");
  EXPECT_FALSE(showsText("Enter a template name")) << "typing removes the error";
  // The spaces at both ends are removed before the save, so "Friday tables" is what the service
  // receives.
  type("save_template.name", "  Friday tables ");
  type("save_template.description", "For the team");
  // Takes the place of the category offered from the built-in template, and the body sent below
  // names this one.
  clickName("save_template.category.business");
  pictures("wizard-save-template");
  clickName("save_template.save");
  waitFor([&] { return noticed("Template saved"); });
  const auto sent = [&](const std::string& method) {
    std::vector<json> bodies;
    for (const RecordedRequest& one : service.requests()) {
      // Matching the start of the path covers both the creation at the collection and the update
      // under a template's id.
      if (one.method == method && one.path.rfind("/api/v1/me/job-templates", 0) == 0)
        bodies.push_back(json::parse(one.body));
    }
    return bodies;
  };
  ASSERT_EQ(sent("POST").size(), 1u);
  EXPECT_EQ(sent("POST")[0]["name"], "Friday tables");
  EXPECT_EQ(sent("POST")[0]["description"], "For the team");
  EXPECT_EQ(sent("POST")[0]["category"], "business");
  ASSERT_TRUE(wizard()->draft().selectedTemplate);
  // Kept for the second save, which has to address exactly this template.
  const std::string id = wizard()->draft().selectedTemplate->templateId;
  EXPECT_NE(id, "tpl_sys_reservation") << "the draft now refers to the stored template";
  // What was saved becomes the state the draft is compared with, so nothing counts as unsaved.
  EXPECT_FALSE(wizard()->dirty());

  // Saved again: the user's own template may be updated under its id.
  openSheet();
  ASSERT_NE(byName("save_template.replace"), nullptr);
  EXPECT_TRUE(showsText("Update “Friday tables”"));
  name = dynamic_cast<widgets::AppTextField*>(byName("save_template.name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->entry()->get_text(), "Friday tables");
  // Choosing to update sends nothing yet; Save then issues a PUT where it would otherwise create a
  // second template.
  clickName("save_template.replace");
  clickName("save_template.save");
  waitFor([&] { return !sent("PUT").empty(); });
  bool updated = false;
  for (const RecordedRequest& one : service.requests())
    updated = updated || (one.method == "PUT" && one.path == "/api/v1/me/job-templates/" + id);
  // Checked on the full path, since sent() matches just its beginning and would accept an update
  // of another template.
  EXPECT_TRUE(updated);
  EXPECT_EQ(sent("POST").size(), 1u) << "no second template";
}

TEST_F(CreateJobScreenTest, TheGoalBriefShowsTheVariablesAsChipsThatLeadToTheirValues) {
  openWizard();
  EXPECT_EQ(byName("create_job.brief"), nullptr) << "without a template the objective is a field";
  EXPECT_EQ(byName("create_job.context"), nullptr) << "the context starts folded";
  clickName("create_job.context.fold");
  ASSERT_NE(byName("create_job.context"), nullptr);
  clickName("create_job.templates");
  waitFor([&] { return byName("create_job.templates.row.tpl_sys_reservation") != nullptr; });
  clickName("create_job.templates.row.tpl_sys_reservation");
  ASSERT_NE(byName("create_job.brief"), nullptr);
  EXPECT_EQ(byName("create_job.objective"), nullptr);
  auto* chip = dynamic_cast<widgets::AppChip*>(byName("create_job.brief.chip.party_size"));
  ASSERT_NE(chip, nullptr);
  // Until it has a value the chip's tooltip asks for one; once filled in, the tooltip is the
  // variable's name alone.
  const std::string waiting = chip->get_tooltip_text();
  EXPECT_NE(waiting.find("Enter a value"), std::string::npos) << waiting;
  pictures("wizard-brief");

  clickName("create_job.brief.chip.party_size");
  ASSERT_EQ(wizard()->section(), TaskSection::details);
  ASSERT_NE(byName("create_job.details.party_size"), nullptr);
  type("create_job.details.party_size", "4");
  clickName("create_job.back");
  // Looked up again, because the page was rebuilt on the way back from the details.
  chip = dynamic_cast<widgets::AppChip*>(byName("create_job.brief.chip.party_size"));
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(showsText("4")) << "a chip with a value shows the value";
  EXPECT_EQ(chip->get_tooltip_text(), "Party size");

  // Editing swaps the brief for the plain field, and finishing swaps it back as long as some text
  // is left.
  clickName("create_job.brief.edit");
  ASSERT_NE(byName("create_job.objective"), nullptr);
  ASSERT_NE(byName("create_job.objective.done"), nullptr);
  clickName("create_job.objective.done");
  EXPECT_NE(byName("create_job.brief"), nullptr);
  // An objective emptied while editing shows the field, not the brief, with its error.
  clickName("create_job.brief.edit");
  // Two spaces count as an empty objective, so there is no text to show as a brief.
  type("create_job.objective", "  ");
  clickName("create_job.objective.done");
  EXPECT_EQ(byName("create_job.brief"), nullptr);
  // A recipient is needed first. Without one the primary button would open the people section, and
  // the objective's error would not be reached.
  clickName("create_job.row.people");
  addTyped("+14155550100");
  clickName("create_job.back");
  clickName("create_job.primary");
  EXPECT_TRUE(showsText("Add an objective"));
  EXPECT_NE(byName("create_job.objective"), nullptr);
}

TEST_F(CreateJobScreenTest, ATemplateIsAppliedAndTheJobIsCreatedOnce) {
  openWizard();
  clickName("create_job.templates");
  waitFor([&] { return byName("create_job.templates.row.tpl_sys_reservation") != nullptr; });
  pictures("wizard-templates");
  clickName("create_job.templates.row.tpl_sys_reservation");
  EXPECT_EQ(wizard()->section(), TaskSection::draft);
  // The template's text is taken over with its placeholders, each of which needs a value in the
  // details before the review opens.
  EXPECT_EQ(wizard()->draft().objective, "Book a table for {{party_size}} at {{preferred_time}}");
  EXPECT_FALSE(wizard()->dirty()) << "a template applied is the new seed";
  EXPECT_TRUE(showsText("Restaurant reservation"));

  clickName("create_job.row.people");
  addTyped("+14155550100");
  pictures("wizard-people");
  clickName("create_job.back");
  clickName("create_job.row.details");
  type("create_job.details.party_size", "4");
  type("create_job.details.preferred_time", "Friday 7 PM");
  pictures("wizard-details");
  clickName("create_job.back");
  pictures("wizard-draft");
  clickName("create_job.row.timing");
  pictures("wizard-timing");
  clickName("create_job.back");
  clickName("create_job.row.style");
  clickName("create_job.style.tone.warm");
  EXPECT_EQ(wizard()->draft().tone, "warm");
  pictures("wizard-style");
  clickName("create_job.back");
  clickName("create_job.primary");
  ASSERT_EQ(wizard()->section(), TaskSection::review);
  EXPECT_EQ(primaryLabel(), "Call recipient");
  pictures("wizard-review");

  clickName("create_job.primary");
  // Both are awaited: the post is recorded before its answer has been handled, and the wizard
  // closes after that.
  waitFor([&] { return !posted.empty() && wizard() == nullptr; });
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["template_id"], "tpl_sys_reservation");
  EXPECT_EQ(posted[0]["mission"]["tone"], "warm");
  // The values travel beside the mission as a map of their own, keyed by the placeholders' names.
  EXPECT_EQ(posted[0]["job_variables"], json({{"party_size", "4"}, {"preferred_time", "Friday 7 PM"}}));
  EXPECT_TRUE(noticed("Call task created"));
  EXPECT_EQ(router->state().location(), "/job/job_made");
  // The journal entry is gone once the answer is in, so the next wizard opens on its pages and not
  // on the recovery panel.
  EXPECT_FALSE(journaled());
  // The new task reaches the activity feed and the category views too.
  const auto asked = [&](const std::string& path) {
    return std::any_of(service.requests().begin(), service.requests().end(),
                       [&](const RecordedRequest& one) { return one.method == "GET" && one.path == path; });
  };
  // The requests are awaited because they follow the launch and may still be under way when the
  // job's page opens.
  waitFor([&] { return asked("/api/v1/me/actions") && asked("/api/v1/me/actions/categorized"); });
}

TEST_F(CreateJobScreenTest, ALostAnswerShowsTheRecoveryWhichFindsTheJob) {
  loseAnswer = true;
  openWizard();
  type("create_job.objective", "Ask about the boiler");
  clickName("create_job.row.people");
  addTyped("+14155550100");
  clickName("create_job.back");
  // The first press opens the review and the second one launches.
  clickName("create_job.primary");
  clickName("create_job.primary");
  // The post is counted as soon as it arrives, so the second condition waits until the client has
  // dealt with the 504.
  waitFor([&] { return posted.size() == 1 && !wizard()->submission().submitting; });
  EXPECT_NE(wizard(), nullptr) << "a failed launch stays on its pages";
  // A lost answer leaves open whether the job exists, so the request stays in the journal.
  // Dropping it here could lead to a second job for the same calls.
  EXPECT_TRUE(journaled());

  // Opened again: the journaled request replaces the pages until its status is checked.
  router->go("/settings");
  settle();
  openWizard();
  EXPECT_NE(byName("create_job.recovery"), nullptr);
  EXPECT_EQ(byName("create_job.primary"), nullptr) << "no bottom bar while recovery is required";
  EXPECT_EQ(byName("create_job.templates"), nullptr);
  EXPECT_TRUE(showsText("Ask about the boiler"));
  pictures("wizard-recovery");
  // The check asks for the job by the journaled request id. The service noted that id before it
  // lost the answer, so it replies with job_made and the wizard can open it.
  clickName("create_job.recovery.check");
  waitFor([&] { return wizard() == nullptr; });
  EXPECT_EQ(posted.size(), 1u) << "found by its request id, not sent again";
  EXPECT_EQ(router->state().location(), "/job/job_made");
  EXPECT_FALSE(journaled());
}

TEST_F(CreateJobScreenTest, ARequestThatCannotBeReadMayBeDiscarded) {
  // Writes text that is not JSON under the account's key, through a second storage on the same
  // file. This happens before the wizard opens, so its first read meets the broken entry.
  runUntilDone(
      std::make_shared<SQLiteRecordStorage>("job_submissions_v1.db",
                                            SQLiteRecordStorage::Options{.directory = dir})
          ->transaction(jobSubmissionAccountKey(kUser),
                        [](const std::optional<std::string>&, RecordWrite& write) { write("{broken"); }));
  openWizard();
  ASSERT_NE(byName("create_job.recovery"), nullptr);
  EXPECT_TRUE(showsText(texts->jobsSubmissionStorageUnavailable()));
  EXPECT_NE(byName("create_job.recovery.load"), nullptr);
  EXPECT_NE(byName("create_job.recovery.unknown"), nullptr);
  pictures("wizard-recovery-unreadable");
  // Discarding asks for confirmation, because it removes the only trace of a request that may have
  // gone out. The wizard then stays open and shows its first page.
  clickName("create_job.recovery.discard");
  confirm("Discard");
  waitFor([&] { return byName("create_job.recovery") == nullptr; });
  EXPECT_EQ(wizard()->section(), TaskSection::draft);
  EXPECT_FALSE(journaled());
}

TEST_F(CreateJobScreenTest, WalkedAndLaunchedByKeyboardAlone) {
  openWizard();
  // The window has to be active before keys are sent, or they would not reach its focus widget.
  activate();
  ASSERT_TRUE(tabTo("create_job.objective"));
  // One key per character, as a keyboard sends them. The text is plain ASCII, so each char is also
  // its Unicode value.
  for (const char c : std::string("Book a table")) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  ASSERT_TRUE(tabTo("create_job.row.people"));
  key(GDK_KEY_Return);
  ASSERT_EQ(wizard()->section(), TaskSection::people);
  ASSERT_TRUE(tabTo("create_job.people.search.entry"));
  for (const char c : std::string("+14155550100")) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  key(GDK_KEY_Return);
  ASSERT_EQ(wizard()->draft().targets.size(), 1u);
  // The added recipient's chip holds the focus at this point, and a limit of 1 allows a single Tab
  // from there to the search.
  ASSERT_TRUE(tabTo("create_job.people.search.entry", 1)) << "the next recipient is one Tab away";
  // Escape leads from the people section to the hub, the same way as the back control.
  key(GDK_KEY_Escape);
  ASSERT_EQ(wizard()->section(), TaskSection::draft);
  ASSERT_TRUE(tabTo("create_job.primary"));
  key(GDK_KEY_Return);
  ASSERT_EQ(wizard()->section(), TaskSection::review);
  // The focus is sought again because the review has been drawn since the last press.
  ASSERT_TRUE(tabTo("create_job.primary"));
  key(GDK_KEY_Return);
  waitFor([&] { return wizard() == nullptr; });
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["mission"]["objective"], "Book a table");
}

class CreateJobScreenRtlTest : public CreateJobScreenTest {
 protected:
  // Runs the fixture in a language written right to left; the widget names do not depend on the
  // language, so the helpers that go by name work unchanged.
  CreateJobScreenRtlTest() : CreateJobScreenTest("ar") {}
};

TEST_F(CreateJobScreenRtlTest, TheHubRightToLeft) {
  openWizard();
  type("create_job.objective", "احجز طاولة");
  expectRightToLeft("create_job");
  frame_.screenshot("job_creation", "wizard-draft-ar");
  // The draft has an objective but no recipient, so the primary button opens the people section,
  // and the next picture shows that page.
  clickName("create_job.primary");
  frame_.screenshot("job_creation", "wizard-people-ar");
}

class CreateJobScreenJaTest : public CreateJobScreenTest {
 protected:
  CreateJobScreenJaTest() : CreateJobScreenTest("ja") {}
};

TEST_F(CreateJobScreenJaTest, TheHubInJapanese) {
  openWizard();
  // Typed in Japanese, so the picture shows the user's text and the labels in the same script.
  type("create_job.objective", "テーブルを予約する");
  frame_.screenshot("job_creation", "wizard-draft-ja");
}

}  // namespace
}  // namespace velmora::jobs
