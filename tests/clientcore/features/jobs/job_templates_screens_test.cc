// The job templates screen and the template editor in a real window against the demo account's templates
// on the fake service: both sections, opening and copying (by keyboard alone too), duplicating and deleting
// from the row menu, the empty and failed states, the editor's dirty state and save button, a refused empty
// name, a save that keeps every member the editor does not show, a built-in template saved as the user's
// own, the discard question, and pictures in both palettes, compact and wide, right to left and in Japanese
// (build/screenshots/job_creation/).

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/views/connected_tools_picker.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/jobs_screens.h"
#include "clientcore/features/jobs/templates/edit_job_template_screen.h"
#include "clientcore/features/jobs/widgets/editors/constraints_editor.h"
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/dev_service/dev_job_templates.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Runs the jobs screens in a window, signed in, over a fake service that holds the demo templates.
// Tests reach widgets by name, act through the helpers below and then check the texts shown or the
// requests the service recorded. A handler registered again in a test takes the place of the demo
// one for that path.
class JobTemplatesScreensTest : public ::testing::Test, public SignedInScreens {
 protected:
  explicit JobTemplatesScreensTest(const std::string& locale = "en")
      : SignedInScreens({.locale = locale, .screens = jobs::registerJobsScreens}) {
    // Requests are let through without a check of the sign-in, and announcements of changes go
    // nowhere, so the list follows from the screens' own requests.
    registerDevJobTemplates(service, "/api/v1",
                            {.authorize = [](const RecordedRequest&, FakeReply&) { return true; },
                             .announce = [](const std::string&) {}});
    show();
  }

  ~JobTemplatesScreensTest() override { takeDown(); }

  // Starts at /settings and pushes the location over it, so the screen is reached as a pushed one,
  // also on a second open() in the same test.
  void open(const std::string& location) {
    router->go("/settings");
    settle();
    router->push(location);
    settle();
  }
  void openList() {
    open("/job-templates");
    // Waits for the built-in section. Tests that replace the list's reply use open() with a wait
    // of their own.
    waitFor([&] { return byName("job_templates.system") != nullptr; });
  }
  // Uses the widget's own action where it has one: a button's click, a list tile's tap, a chip's
  // tap. Anything else, a chip without a tap target included, gets a click 10 pixels in from its
  // corner. A fatal failure here ends only this helper, so the calling test goes on.
  void clickName(const std::string& name) {
    Gtk::Widget* found = byName(name);
    ASSERT_NE(found, nullptr) << name;
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      button->clicked();
    } else if (auto* tile = dynamic_cast<widgets::AppListTile*>(found)) {
      tile->target().tap();
    } else if (auto* chip = dynamic_cast<widgets::AppChip*>(found); chip && chip->tapTarget()) {
      chip->tapTarget()->tap();
    } else {
      clickAt(*found, 10, 10);
    }
    settle();
  }
  // An entry of a user template's "More" menu.
  void menuItem(const std::string& templateId, const std::string& action) {
    auto* more = dynamic_cast<Gtk::MenuButton*>(byName("job_templates.more." + templateId));
    ASSERT_NE(more, nullptr);
    Gtk::Popover* menu = more->get_popover();
    ASSERT_NE(menu, nullptr);
    // The entry is looked for inside the menu button's own popover and clicked there, without
    // opening the menu first.
    auto* item = dynamic_cast<Gtk::Button*>(findByName(*menu, "job_templates." + action + "." + templateId));
    ASSERT_NE(item, nullptr);
    item->clicked();
    settle();
  }
  // Presses a dialog's button by its label. The label is in the test's language, so callers pass
  // it from texts.
  void confirm(const std::string& label) {
    waitFor([&] { return findButton(frame_.window(), label) != nullptr; });
    auto* button = dynamic_cast<Gtk::Button*>(findButton(frame_.window(), label));
    ASSERT_NE(button, nullptr) << label;
    button->clicked();
    settle();
  }
  bool hasButton(const std::string& label) { return findButton(frame_.window(), label) != nullptr; }
  // Checks the focus before each key, so a widget that already has it costs no Tab. The check
  // after the loop covers the last Tab, and the limit ends the search when the name is not in the
  // tab order.
  bool tabTo(const std::string& name, int limit = 120) {
    for (int i = 0; i < limit; ++i) {
      if (focusName() == name) return true;
      key(GDK_KEY_Tab);
    }
    return focusName() == name;
  }
  // Copies out the recorded requests of one method, in recorded order. They add up over a test:
  // after a second save the newer PUT is at index 1.
  std::vector<RecordedRequest> requests(const std::string& method) const {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : service.requests()) {
      if (r.method == method) out.push_back(r);
    }
    return out;
  }
  // Collects the text fields under a widget in child order, which is what the tests index by. A
  // hidden branch is skipped whole, so a field that appears or goes shifts the indices after it,
  // and callers collect again after such a change.
  static void collectFields(Gtk::Widget& root, std::vector<widgets::AppTextField*>& out) {
    if (!root.get_visible()) return;
    if (auto* field = dynamic_cast<widgets::AppTextField*>(&root)) {
      out.push_back(field);
      return;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
      for (Gtk::Widget* child : container->get_children()) collectFields(*child, out);
    }
  }
  // Null while no editor is found, which lets tests wait both for its opening and for its closing.
  jobs::EditJobTemplateScreen* editor() {
    return dynamic_cast<jobs::EditJobTemplateScreen*>(byName("job_template_editor"));
  }
  widgets::AppTextField* field(const std::string& name) {
    return dynamic_cast<widgets::AppTextField*>(byName("job_template_editor." + name));
  }
  // Types into a field of the editor as the user would (the whole text at once).
  void type(const std::string& name, const std::string& text) {
    widgets::AppTextField* shown = field(name);
    ASSERT_NE(shown, nullptr) << name;
    // A single-line field has an entry. One without it takes its text through the text view's
    // buffer.
    if (shown->entry()) {
      shown->entry()->set_text(text);
    } else {
      shown->textView()->get_buffer()->set_text(text);
    }
    settle();
  }
  // A missing button counts as not enabled, so tests wait for the editor before they ask.
  bool saveEnabled() {
    Gtk::Widget* save = byName("job_template_editor.save");
    return save && save->is_sensitive();
  }
  // Takes four pictures, two widths by two palettes: "templates" gives templates-wide-light,
  // templates-wide-dark, templates-compact-light and templates-compact-dark.
  void pictures(const std::string& name) {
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
    // Back to light and 1024 wide, so the steps after the pictures run in a known layout.
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 720);
    settle();
  }
  // One picture in the current palette. The window keeps the given width afterwards.
  void picture(const std::string& name, int width) {
    frame_.resize(width, 720);
    settle();
    frame_.screenshot("job_creation", name);
  }
};

TEST_F(JobTemplatesScreensTest, ListsBothSectionsAndOpensACopyOfABuiltInTemplate) {
  openList();
  EXPECT_TRUE(showsText(texts->jobsMyTemplates()));
  EXPECT_TRUE(showsText(texts->jobsSystemTemplates()));
  EXPECT_TRUE(showsText("Call the dentist"));
  EXPECT_TRUE(showsText("Move my check-up to a free morning")) << "the description as subtitle";
  EXPECT_TRUE(showsText("Restaurant reservation"));
  pictures("templates");

  // A built-in row does nothing itself; its button opens the editor on a copy.
  auto* builtIn = dynamic_cast<widgets::AppListTile*>(byName("job_templates.row.tpl_sys_reservation"));
  ASSERT_NE(builtIn, nullptr);
  EXPECT_FALSE(builtIn->hasTapAction());
  clickName("job_templates.copy.tpl_sys_reservation");
  waitFor([&] { return editor() != nullptr; });
  // The copy is created on the service before the editor opens on it, so there is one POST already
  // and the editor's save would be an update.
  ASSERT_EQ(requests("POST").size(), 1u);
  EXPECT_EQ(json::parse(requests("POST")[0].body)["name"], "Copy of Restaurant reservation");
  EXPECT_TRUE(editor()->isUpdate()) << "the copy is the user's own";
  EXPECT_EQ(field("name")->text(), "Copy of Restaurant reservation");
}

TEST_F(JobTemplatesScreensTest, DuplicateAndDeleteFromTheRowMenu) {
  openList();
  menuItem("tpl_user_landlord", "duplicate");
  waitFor([&] { return showsText("Copy of Landlord repairs"); });
  EXPECT_TRUE(noticed(texts->jobsTemplateDuplicated()));

  menuItem("tpl_user_landlord", "delete");
  // The question names the template, so this also shows that the menu acted on the row it belongs
  // to.
  waitFor([&] { return showsText(texts->jobsDeleteTemplateBody("Landlord repairs")); });
  pictures("templates-delete");
  confirm(texts->jobsDeleteTemplateConfirm());
  // Gone from the list (a row waiting to be handed on to another template is not shown).
  waitFor([&] {
    Gtk::Widget* row = byName("job_templates.row.tpl_user_landlord");
    return row == nullptr || !row->get_mapped();
  });
  // The list also holds "Copy of Landlord repairs" by now. The path shows that the original was
  // deleted and not its copy.
  ASSERT_EQ(requests("DELETE").size(), 1u);
  EXPECT_EQ(requests("DELETE")[0].path, "/api/v1/me/job-templates/tpl_user_landlord");
}

// A long list builds the rows the page's view comes near; a reload that brings one more template keeps the
// rows of the others.
TEST_F(JobTemplatesScreensTest, ALongListBuildsTheRowsInViewAndAReloadKeepsTheRowsItLeaves) {
  json templates = json::array();
  for (int i = 0; i < 300; ++i)
    templates.push_back({{"template_id", "tpl_" + std::to_string(i)},
                         {"name", "Template " + std::to_string(i)},
                         {"is_system", false},
                         {"icon", "package"},
                         {"created_at", 1735689600},
                         {"mission_template", {{"objective", "Call " + std::to_string(i)}}}});
  // The handler holds the array by reference, so the template pushed further down is in the answer
  // to the refresh.
  service.onGet("/api/v1/me/job-templates", [&templates](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"templates", templates}});
  });
  open("/job-templates");
  waitFor([&] { return byName("job_templates.row.tpl_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("job_templates.rows"));
  ASSERT_NE(rows, nullptr);
  // 300 templates and one heading make 301. None is built-in, so the second section adds no rows.
  EXPECT_EQ(rows->count(), 301u) << "the section's heading and its rows";
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  EXPECT_EQ(byName("job_templates.row.tpl_299"), nullptr);
  std::vector<gpointer> kept{byName("job_templates.row.tpl_0")->gobj(),
                             byName("job_templates.row.tpl_3")->gobj()};
  // GLib sets these pointers to null when a row is destroyed. Comparing addresses alone could take
  // a new row at a reused address for the old one. The vector must not grow while its elements are
  // registered.
  for (gpointer& alive : kept) g_object_add_weak_pointer(G_OBJECT(alive), &alive);
  const std::size_t made = rows->rowsMade();

  templates.push_back(
      {{"template_id", "tpl_new"}, {"name", "A new one"}, {"is_system", false}, {"created_at", 1735689600}});
  clickName("job_templates.refresh");
  // One more template gives 302 rows.
  waitFor([&] { return rows->count() == 302u; });
  settle();
  for (gpointer& alive : kept) {
    ASSERT_NE(alive, nullptr) << "a row the reload left as it was is kept";
    // Unregistered before the vector goes out of scope, as GLib would otherwise write to its freed
    // memory when the row is destroyed later.
    g_object_remove_weak_pointer(G_OBJECT(alive), &alive);
  }
  EXPECT_EQ(byName("job_templates.row.tpl_0")->gobj(), kept[0]);
  EXPECT_EQ(rows->rowsMade(), made) << "the new row and the one it moved are out of view";
}

// Rows that scroll away are handed on to the next template's row of their kind: every row shows its own
// template (name, description, names, ids), and a handed-on row's tap and buttons act on its own template.
TEST_F(JobTemplatesScreensTest, RowsHandedOnWhileScrollingShowTheirOwnTemplate) {
  // Of the 240 templates every fourth is built-in, which gives 60 built-in and 180 user ones. The
  // description is missing at every fifth and the icon changes at every third, so neighbouring
  // rows differ and a leftover from a row's previous template shows up.
  json templates = json::array();
  std::vector<std::string> users;
  std::vector<std::string> systems;
  for (int i = 0; i < 240; ++i) {
    const std::string id = "tpl_" + std::to_string(i);
    json one = {
        {"template_id", id},        {"name", "Template " + std::to_string(i)},
        {"is_system", i % 4 == 0},  {"icon", i % 3 == 0 ? "package" : "phone"},
        {"created_at", 1735689600}, {"mission_template", {{"objective", "Call " + std::to_string(i)}}}};
    // Without a description the row must have no subtitle, though the template has an objective. A
    // row handed on from a described template has to drop its old one.
    if (i % 5 != 0) one["description"] = "About " + std::to_string(i);
    templates.push_back(one);
    (i % 4 == 0 ? systems : users).push_back(id);
  }
  service.onGet("/api/v1/me/job-templates", [&templates](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"templates", templates}});
  });
  open("/job-templates");
  waitFor([&] { return byName("job_templates.row.tpl_1") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("job_templates.rows"));
  ASSERT_NE(rows, nullptr);
  // 240 templates and two headings, 242 rows.
  ASSERT_EQ(rows->count(), templates.size() + 2);
  // The rows in order: the user's heading and templates, then the built-in heading and templates.
  std::vector<std::string> order{""};
  // The empty string stands for a heading. Index 0 is the user's heading, 1 to 180 are user
  // templates, 181 is the built-in heading and 182 to 241 are built-in templates.
  order.insert(order.end(), users.begin(), users.end());
  order.push_back("");
  order.insert(order.end(), systems.begin(), systems.end());
  // Checks the rows built at the moment against what their ids say. For tpl_17 the number is 17:
  // 17 % 4 is 1, so it is a user template with a tap and a "More" button, and 17 % 5 is 2, so its
  // subtitle is "About 17".
  const auto expectOwnTemplates = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      if (order[index].empty()) continue;
      const std::string& id = order[index];
      const std::string n = id.substr(4);
      const bool system = std::stoi(n) % 4 == 0;
      auto* tile = dynamic_cast<widgets::AppListTile*>(findByName(*row, "job_templates.row." + id));
      ASSERT_NE(tile, nullptr) << "row " << index << " shows " << id;
      EXPECT_EQ(tile->titleView().get_text(), "Template " + n);
      EXPECT_EQ(accessibleName(tile->target()), "Template " + n);
      const bool described = std::stoi(n) % 5 != 0;
      ASSERT_EQ(tile->subtitleView() != nullptr, described) << id;
      if (described) {
        EXPECT_EQ(tile->subtitleView()->get_text(), "About " + n);
      }
      EXPECT_EQ(tile->hasTapAction(), !system) << id;
      EXPECT_NE(findByName(*row, std::string(system ? "job_templates.copy." : "job_templates.more.") + id),
                nullptr);
    }
  };
  Gtk::ScrolledWindow* scroller = nullptr;
  // The scrolling belongs to a widget above the rows, so the parents are climbed to the nearest
  // scrolled window.
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  // Down and then up again, as rows are handed on at either end of the view.
  for (const bool down : {true, false}) {
    for (int step = 0; step < 300; ++step) {
      // Read again at each step, so a change in the content's height as rows are built is
      // followed. The step count bounds the loop in case the end is not reached.
      const double end = adjustment->get_upper() - adjustment->get_page_size();
      if (down ? adjustment->get_value() >= end : adjustment->get_value() <= 0) break;
      const double next = adjustment->get_value() + (down ? 1 : -1) * adjustment->get_page_size();
      // Moves by one page and stops exactly at the end or the top, which the check above then sees
      // as done.
      adjustment->set_value(down ? std::min(next, end) : std::max(next, 0.0));
      settle();
      expectOwnTemplates();
    }
  }
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";

  // Far down, rows are handed-on ones: a user template's tap opens its own template, a built-in one's button
  // copies its own.
  rows->scrollToRow(users.size() - 2);
  settle();
  expectOwnTemplates();
  const std::string user = users[users.size() - 3];
  clickName("job_templates.row." + user);
  waitFor([&] { return editor() != nullptr; });
  EXPECT_EQ(field("name")->text(), "Template " + user.substr(4));
  router->pop();
  settle();
  waitFor([&] { return byName("job_templates.rows") != nullptr; });
  // Looked up again after the editor has closed rather than relying on the earlier pointer.
  rows = dynamic_cast<widgets::PageRows*>(byName("job_templates.rows"));
  rows->scrollToRow(order.size() - 1);
  settle();
  // The last but one built-in template, tpl_232. It is at row 240, next to the last row, 241,
  // which was just scrolled to.
  const std::string builtIn = systems[systems.size() - 2];
  clickName("job_templates.copy." + builtIn);
  // The copy starts by reading the template it copies.
  const auto readsIt = [&] {
    // The test replaced the reply for the list and not the one for a single template, so it checks
    // which template is asked for and not what comes of the copy.
    const std::vector<RecordedRequest> reads = requests("GET");
    return std::any_of(reads.begin(), reads.end(), [&](const RecordedRequest& r) {
      return r.path == "/api/v1/me/job-templates/" + builtIn;
    });
  };
  waitFor(readsIt);
  EXPECT_TRUE(readsIt());
}

TEST_F(JobTemplatesScreensTest, EmptyAndFailedLists) {
  // An empty array is a successful answer, so the page shows its empty state and no error.
  service.onGet("/api/v1/me/job-templates", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"templates", json::array()}});
  });
  open("/job-templates");
  waitFor([&] { return byName("job_templates.empty") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsTemplatesEmptyTitle()));
  EXPECT_TRUE(showsText(texts->jobsTemplatesEmptyBody()));
  pictures("templates-empty");

  service.onGet("/api/v1/me/job-templates", [](const RecordedRequest&, FakeReply& reply) {
    // Nothing is listed at this point, so the failed refresh has no rows to keep and the page
    // shows the error.
    reply.json({{"code", "unavailable"}}, 503);
  });
  clickName("job_templates.refresh");
  waitFor([&] { return byName("job_templates.error") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsTemplatesLoadErrorTitle()));
}

TEST_F(JobTemplatesScreensTest, EditingAUserTemplateKeepsWhatTheFormDoesNotShow) {
  openList();
  clickName("job_templates.row.tpl_user_dentist");
  waitFor([&] { return editor() != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsEditTemplate()));
  EXPECT_TRUE(showsText(texts->jobsCreateSaveTemplate()));
  EXPECT_FALSE(saveEnabled()) << "nothing changed yet";
  pictures("template-editor");

  // The save button follows a comparison with the template as opened and not whether a field was
  // touched: typing the old description back disables it again.
  type("description", "Something else");
  EXPECT_TRUE(saveEnabled());
  type("description", "Move my check-up to a free morning");
  EXPECT_FALSE(saveEnabled()) << "changed back";

  // The text names weekday before week, yet week stays first in the saved dynamic_info_keys and
  // weekday comes after it.
  type("objective", "Move the check-up to {{weekday}} morning in the week of {{week}}");
  clickName("job_template_editor.tone.friendly");
  clickName("job_form.icon.heart");
  EXPECT_TRUE(saveEnabled());
  clickName("job_template_editor.save");
  // A successful save closes the editor, so the list's return marks the end of the save.
  waitFor([&] { return byName("job_templates.system") != nullptr; });
  ASSERT_EQ(requests("PUT").size(), 1u);
  const json sent = json::parse(requests("PUT")[0].body);
  EXPECT_EQ(requests("PUT")[0].path, "/api/v1/me/job-templates/tpl_user_dentist");
  EXPECT_EQ(sent["icon"], "heart");
  EXPECT_EQ(sent["mission_template"]["tone"], "friendly");
  EXPECT_EQ(sent["mission_template"]["dynamic_info_keys"], json({"week", "weekday", "user_name"}));
  // Members the form does not show go back as they came.
  EXPECT_EQ(sent["mission_template"]["questions"][0]["follow_up"], "Any before 9?");
  EXPECT_EQ(sent["scheduling_defaults"]["retry_policy"]["retry_delay_minutes"], 60);
  EXPECT_EQ(sent["tags"], json({"health"}));
  EXPECT_EQ(sent["category"], "medical");
  EXPECT_EQ(sent["ai_model"], "");
  EXPECT_EQ(sent["mcp_server_selections"], json::array());
  // The id travels in the path, and the built-in flag is left out of the body.
  EXPECT_FALSE(sent.contains("is_system") || sent.contains("template_id") || sent.contains("variables"));
  // The plan's members come back whole, those without a control too.
  EXPECT_EQ(sent["mission_template"]["data_to_collect"][0]["ask_directly"], true);
  EXPECT_EQ(sent["mission_template"]["data_to_collect"][0]["extraction_hints"]["synonyms"],
            json({"slot", "appointment"}));
  EXPECT_EQ(sent["success_criteria_template"]["primary"], "A morning slot is booked");
  EXPECT_EQ(sent["success_criteria_template"]["possible_outcomes"][0]["is_success"], true);
  EXPECT_EQ(sent["constraints_template"]["verification_required"]["verify_speaking_to"], "the front desk");
  EXPECT_EQ(sent["constraints_template"]["max_duration_seconds"], 300);
}

TEST_F(JobTemplatesScreensTest, ThePlanEditorsChangeWhatIsSaved) {
  openList();
  clickName("job_templates.row.tpl_user_dentist");
  waitFor([&] { return editor() != nullptr; });
  auto* questions = dynamic_cast<jobs::QuestionsEditor*>(byName("job_form.questions"));
  auto* outcomes = dynamic_cast<jobs::OutcomesEditor*>(byName("job_form.outcomes"));
  auto* data = dynamic_cast<jobs::DataFieldsEditor*>(byName("job_form.data_fields"));
  auto* limits = dynamic_cast<jobs::ConstraintsEditor*>(byName("job_template_editor.limits"));
  ASSERT_TRUE(questions && outcomes && data && limits);
  // One question to begin with, so the added one is row 1 and the count below is 2.
  ASSERT_EQ(questions->rowCount(), 1u);

  // A new question whose follow-up names {{city}}: the key is known at once and saved after the declared one.
  questions->addButton().clicked();
  settle();
  ASSERT_EQ(questions->rowCount(), 2u);
  std::vector<widgets::AppTextField*> fields;
  collectFields(questions->rowContent(1), fields);
  // A question row has four fields. The test fills 0, the question, and 2, the follow-up, and
  // leaves the others blank.
  ASSERT_EQ(fields.size(), 4u);
  // The spaces around the text are deliberate: the saved question has to come out without them.
  fields[0]->entry()->set_text("  Is {{city}} fine?  ");
  fields[2]->entry()->set_text("Which {{city}} office?");
  settle();
  // The first row moves below the second; its texts travel with it.
  questions->moveDownButton(0).clicked();
  settle();
  // Collected again after the move, since the fields gathered before belong to the order before
  // it.
  std::vector<widgets::AppTextField*> moved;
  collectFields(questions->rowContent(1), moved);
  EXPECT_EQ(moved[0]->text(), "Which mornings are free?");

  // An outcome removed, a data field of choices, a topic not to share, no time limit.
  outcomes->removeButton(1).clicked();
  data->addButton().clicked();
  settle();
  std::vector<widgets::AppTextField*> dataFields;
  collectFields(data->rowContent(1), dataFields);
  dataFields[0]->entry()->set_text("colour");
  auto* type = dynamic_cast<Gtk::ComboBoxText*>(findByName(data->rowContent(1), "job_form.data_field.type"));
  ASSERT_NE(type, nullptr);
  type->set_active_id("enum");
  settle();
  // Choosing "enum" changes which fields the row shows, so the list is emptied and collected
  // again. The values are then the third field.
  dataFields.clear();
  collectFields(data->rowContent(1), dataFields);
  ASSERT_EQ(dataFields.size(), 3u);
  // Split at commas, trimmed and with the empty parts dropped, this gives red, green and blue. The
  // doubled and the trailing comma add no value.
  dataFields[2]->entry()->set_text("red, green,, blue ,");
  limits->doNotShare().field().entry()->set_text("My address");
  // Setting the text does not yet make a topic. addTyped() turns it into an entry, which is saved
  // after the one already there.
  limits->doNotShare().addTyped();
  // Zero stands for no limit. The save leaves max_duration_seconds out instead of sending 0.
  limits->setDuration(0);
  settle();
  int x = 0;
  int y = 0;
  // Finds where the questions start within the scrolled column. That offset less 40 pixels puts
  // them just below the top of the view for the pictures.
  questions->translate_coordinates(editor()->column(), 0, 0, x, y);
  editor()->scroller().get_vadjustment()->set_value(y - 40);
  settle();
  pictures("template-editor-plan");
  outcomes->translate_coordinates(editor()->column(), 0, 0, x, y);
  editor()->scroller().get_vadjustment()->set_value(y - 40);
  settle();
  pictures("template-editor-outcomes");
  limits->translate_coordinates(editor()->column(), 0, 0, x, y);
  editor()->scroller().get_vadjustment()->set_value(y - 300);
  settle();
  pictures("template-editor-limits");

  clickName("job_template_editor.save");
  waitFor([&] { return requests("PUT").size() == 1; });
  const json sent = json::parse(requests("PUT")[0].body);
  const json& mission = sent["mission_template"];
  EXPECT_EQ(mission["dynamic_info_keys"], json({"week", "user_name", "city"}));
  ASSERT_EQ(mission["questions"].size(), 2u);
  EXPECT_EQ(mission["questions"][0]["question"], "Is {{city}} fine?");
  EXPECT_EQ(mission["questions"][0]["follow_up"], "Which {{city}} office?");
  // A field left blank is omitted from the question and not sent as empty text.
  EXPECT_FALSE(mission["questions"][0].contains("purpose"));
  EXPECT_EQ(mission["questions"][1]["question"], "Which mornings are free?");
  EXPECT_EQ(sent["success_criteria_template"]["possible_outcomes"].size(), 1u);
  // Compares the whole object, so the label field left blank and any other unset member must be
  // absent as well.
  EXPECT_EQ(mission["data_to_collect"][1],
            json({{"key", "colour"}, {"type", "enum"}, {"enum_values", {"red", "green", "blue"}}}));
  EXPECT_EQ(sent["constraints_template"]["do_not_share"], json({"My insurance number", "My address"}));
  EXPECT_FALSE(sent["constraints_template"].contains("max_duration_seconds"));
  // Taking the time limit away leaves the other constraints as they were.
  EXPECT_EQ(sent["constraints_template"]["verification_required"]["verify_speaking_to"], "the front desk");
}

TEST_F(JobTemplatesScreensTest, ANewTemplateNeedsANameAndABuiltInOneIsSavedAsTheUsersOwn) {
  open("/job-templates/new");
  waitFor([&] { return editor() != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsNewTemplate()));
  EXPECT_TRUE(saveEnabled()) << "a new template can always be created";
  clickName("job_template_editor.save");
  EXPECT_TRUE(showsText(texts->jobsTemplateNameRequired()));
  // The empty name is refused in the form, before anything is sent.
  EXPECT_TRUE(requests("POST").empty());
  pictures("template-editor-new");

  // An edit location reached without the template opens as a new one.
  open("/job-templates/edit/tpl_user_dentist");
  waitFor([&] { return editor() != nullptr; });
  // The id in the location is not enough for an update: without a template passed along, the
  // editor would create one.
  EXPECT_FALSE(editor()->isUpdate());
  EXPECT_TRUE(showsText(texts->jobsCreateTemplate()));

  // A built-in template passed along is created anew as the user's.
  JobTemplate builtIn;
  builtIn.templateId = "tpl_sys_delivery";
  builtIn.name = "Delivery follow-up";
  builtIn.isSystem = true;
  builtIn.category = "business";
  router->go("/settings");
  settle();
  // The template goes along as the route's extra argument, which is what the location alone lacked
  // above.
  router->push("/job-templates/edit/tpl_sys_delivery", builtIn);
  settle();
  // The name is awaited too, because an editor alone could still be the one opened before.
  waitFor([&] { return editor() != nullptr && field("name")->text() == "Delivery follow-up"; });
  EXPECT_TRUE(showsText(texts->jobsEditTemplate()));
  // The title says "edit" while the save creates: for a built-in template the two are decided
  // separately.
  EXPECT_FALSE(editor()->isUpdate());
  clickName("job_template_editor.save");
  waitFor([&] { return requests("POST").size() == 1; });
  const json sent = json::parse(requests("POST")[0].body);
  EXPECT_EQ(sent["name"], "Delivery follow-up");
  EXPECT_EQ(sent["category"], "business");
  EXPECT_FALSE(sent.contains("is_system"));
  EXPECT_TRUE(requests("PUT").empty()) << "the built-in template is unchanged";
}

// The editor's connected-tools row starts from the template's choice and names it from the live catalog;
// the picker stands in place of the form, what its "Done" keeps makes the form dirty and is what the save
// sends, a choice emptied again goes out as an empty list, and leaving by the back control changes nothing.
TEST_F(JobTemplatesScreensTest, TheConnectedToolsRowChangesWhatIsSaved) {
  // Two accounts: a connected one with two tools, and one waiting to be reconnected that lists no
  // tools.
  service.onGet("/api/v1/me/mcp-tools", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"accounts",
          json::array({{{"server_id", "mcp_demo_docs"},
                        {"name", "Handbook"},
                        {"status", "connected"},
                        {"tools", json::array({{{"name", "read_page"}}, {{"name", "search_handbook"}}})}},
                       {{"server_id", "srv_crm"}, {"name", "CRM"}, {"status", "reconnect"}}})}});
  });
  // These look the widgets up at each call, since the test opens the editor twice and the picker
  // comes and goes.
  const auto tile = [&] {
    return dynamic_cast<widgets::IntegrationToolsTile*>(byName("template-integration-tools"));
  };
  // The text under the row's title, or empty text while the tile or its subtitle is missing, so it
  // can be polled in a wait.
  const auto line = [&] {
    return tile() && tile()->row().subtitleView() ? std::string(tile()->row().subtitleView()->get_text())
                                                  : "";
  };
  const auto picker = [&] { return dynamic_cast<ConnectedToolsPickerScreen*>(byName("integration-tools")); };
  const auto openPicker = [&] {
    tile()->row().target().tap();
    // Waits for the catalog as well, because the accounts tapped next are shown from it.
    waitFor([&] { return picker() && !picker()->loading(); });
  };
  const auto tap = [&](const std::string& name) {
    auto* target = dynamic_cast<widgets::TapTarget*>(byName(name));
    ASSERT_NE(target, nullptr) << name;
    target->tap();
    settle();
  };
  openList();
  clickName("job_templates.row.tpl_user_landlord");
  waitFor([&] { return editor() != nullptr && tile() != nullptr; });
  // The template's choice allows one of the account's two tools. The name "Handbook" comes from
  // the catalog, so the line is awaited and not checked at once.
  waitFor(
      [&] { return line() == texts->profileNumbersStatusPair("Handbook", texts->mcpServerToolCount(1)); });
  EXPECT_FALSE(saveEnabled());

  openPicker();
  EXPECT_FALSE(byName("job_template_editor.save")->get_mapped()) << "the picker stands in place of the form";
  ASSERT_EQ(picker()->choice().selections().size(), 1u);
  // The account is opened first, then its mode is chosen.
  clickName("integration-tools-mcp_demo_docs");
  tap("integration-tools-mode-mcp_demo_docs-off");
  clickName("integration-tools.back");
  waitFor([&] { return picker() == nullptr; });
  EXPECT_FALSE(saveEnabled()) << "leaving by the back control keeps the choice";
  // The draft is checked besides the button, as it is what a save would send.
  EXPECT_EQ(editor()->draft().mcpServerSelections.size(), 1u);

  openPicker();
  clickName("integration-tools-mcp_demo_docs");
  // Allowing all tools is saved as the single entry "*" and not as a list of the two names.
  tap("integration-tools-mode-mcp_demo_docs-all");
  picture("template-editor-tools-picker-wide", 1024);
  clickName("integration-tools.done");
  waitFor([&] { return picker() == nullptr; });
  EXPECT_TRUE(saveEnabled());
  EXPECT_TRUE(tile()->row().target().has_focus()) << "the keyboard comes back to the row";
  EXPECT_EQ(line(), texts->profileNumbersStatusPair("Handbook", texts->inboundAgentMcpToolsAllAllowed()));
  int x = 0;
  int y = 0;
  tile()->translate_coordinates(editor()->column(), 0, 0, x, y);
  editor()->scroller().get_vadjustment()->set_value(y - 200);
  settle();
  pictures("template-editor-tools");
  clickName("job_template_editor.save");
  waitFor([&] { return requests("PUT").size() == 1; });
  EXPECT_EQ(json::parse(requests("PUT")[0].body)["mcp_server_selections"],
            json::array({{{"server_id", "mcp_demo_docs"}, {"enabled_tool_names", {"*"}}}}));

  // Every tool turned off again: the update clears the choice on the service.
  waitFor([&] { return byName("job_templates.system") != nullptr; });
  clickName("job_templates.row.tpl_user_landlord");
  waitFor([&] { return editor() != nullptr && tile() != nullptr; });
  openPicker();
  clickName("integration-tools-mcp_demo_docs");
  tap("integration-tools-mode-mcp_demo_docs-off");
  clickName("integration-tools.done");
  waitFor([&] { return picker() == nullptr; });
  EXPECT_EQ(line(), texts->integrationToolsNone());
  clickName("job_template_editor.save");
  // The first save's PUT is still recorded, so the second save is the one at index 1.
  waitFor([&] { return requests("PUT").size() == 2; });
  EXPECT_EQ(json::parse(requests("PUT")[1].body)["mcp_server_selections"], json::array());
}

TEST_F(JobTemplatesScreensTest, LeavingWithChangesAsksFirst) {
  openList();
  clickName("job_templates.row.tpl_user_landlord");
  waitFor([&] { return editor() != nullptr; });
  type("context", "Flat 3");
  clickName("job_template_editor.back");
  waitFor([&] { return hasButton(texts->commonKeepEditing()); });
  EXPECT_TRUE(showsText(texts->jobsTemplateDiscardBody()));
  confirm(texts->commonKeepEditing());
  EXPECT_NE(editor(), nullptr) << "still editing";
  // Keeping on editing must leave the change unsaved and the guard in place, so the back control
  // asks a second time.
  clickName("job_template_editor.back");
  confirm(texts->commonDiscard());
  waitFor([&] { return editor() == nullptr && byName("job_templates.system") != nullptr; });
  // Discarding sends nothing to the service.
  EXPECT_TRUE(requests("PUT").empty());
}

TEST_F(JobTemplatesScreensTest, OpenAndSaveByKeyboardAlone) {
  openList();
  // The window is activated before the first key, as tabTo() goes by the focused widget.
  activate();
  ASSERT_TRUE(tabTo("job_templates.row.tpl_user_landlord"));
  key(GDK_KEY_Return);
  waitFor([&] { return editor() != nullptr; });
  // The tone is reached by Tab and chosen with Return, which is also the change that enables the
  // save button.
  ASSERT_TRUE(tabTo("job_template_editor.tone.casual"));
  key(GDK_KEY_Return);
  ASSERT_TRUE(tabTo("job_template_editor.save"));
  key(GDK_KEY_Return);
  waitFor([&] { return requests("PUT").size() == 1; });
  EXPECT_EQ(json::parse(requests("PUT")[0].body)["mission_template"]["tone"], "casual");
}

// Runs the same fixture with the parameter as its locale. The TEST_F cases of the base class are
// not repeated here. Only this class's TEST_P cases run per locale.
class JobTemplatesScreensLocaleTest : public JobTemplatesScreensTest,
                                      public ::testing::WithParamInterface<const char*> {
 protected:
  JobTemplatesScreensLocaleTest() : JobTemplatesScreensTest(GetParam()) {}
};

TEST_P(JobTemplatesScreensLocaleTest, ListAndEditorPictures) {
  // The locale goes into the file names, as in templates-ar-wide, so the languages do not
  // overwrite each other's pictures.
  const std::string tag = GetParam();
  openList();
  EXPECT_TRUE(showsText(texts->jobsSystemTemplates()));
  picture("templates-" + tag + "-wide", 1024);
  picture("templates-" + tag + "-compact", 420);
  // Widget names and the demo ids do not depend on the language, so the same lookups work in
  // Arabic and Japanese.
  clickName("job_templates.row.tpl_user_dentist");
  waitFor([&] { return editor() != nullptr; });
  picture("template-editor-" + tag + "-wide", 1024);
  picture("template-editor-" + tag + "-compact", 420);
}

INSTANTIATE_TEST_SUITE_P(Locales, JobTemplatesScreensLocaleTest, ::testing::Values("ar", "ja"));

}  // namespace
}  // namespace velmora::testing
