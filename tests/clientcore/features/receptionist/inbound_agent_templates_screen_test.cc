// The templates screen in a real window against the fake service: the three sections and the presets in the
// catalog's words, the clone sheet for a first run (no number), for a ready number given by the page, and
// with a choice of numbers; a number that already has a receptionist, an account that must finish setting up,
// a failed clone, the loading, empty and failed states, the Japanese catalog's words, and pictures in both
// palettes, compact and wide, right to left and in Japanese (build/screenshots/receptionist/).

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/page_rows.h"
#include "tests/clientcore/features/receptionist/receptionist_screen_fixture.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Each test sets what the fake service will answer, opens a route, then drives the screen by
// widget name and checks both the visible text and the requests the service recorded. The fixture
// registers the routes up front, and its clone and lookup handlers read fixture fields when a
// request arrives, so a test can change the outcome halfway through. Template and readiness
// answers are fixed when they are registered, so a test registers them again to change them.
// Widgets appear asynchronously, which is why nearly every step waits for a condition before it
// acts or asserts.
constexpr const char* kTemplates = "/api/v1/me/inbound-agent-templates";

// The first entry spells its keys as TemplateId and UserId and the others as template_id and
// user_id, so a passing list shows that both spellings are read. The entries also differ in what
// they leave out: the salon and after-hours presets carry no name, so their titles must come from
// the catalog, while the last id is unknown and has to fall back on the name it was sent with.
json templates() {
  return {{"templates",
           {{{"TemplateId", "sys_inbound_generic_v1"},
             {"UserId", "SYSTEM"},
             {"Name", "Messages (stored)"},
             {"Icon", "message"},
             {"Tags", {"common_request"}}},
            {{"template_id", "sys_inbound_salon_v1"},
             {"user_id", "SYSTEM"},
             {"icon", "scissors"},
             {"tags", {"common_request"}},
             {"service_catalog",
              {{{"name", "Haircut"}, {"duration_minutes", 45}, {"price", "$65"}},
               {{"name", "Consultation"}, {"duration_minutes", 0}}}}},
            {{"template_id", "tpl_mine"},
             {"user_id", "user-1"},
             {"name", "My bakery line"},
             {"description", "Orders and opening hours"},
             {"tags", {"common_request"}}},
            {{"template_id", "sys_inbound_after_hours_v1"}, {"user_id", "SYSTEM"}, {"icon", "moon"}},
            {{"template_id", "sys_inbound_future_v9"},
             {"user_id", "SYSTEM"},
             {"name", "A preset this client does not know"},
             {"icon", "rocket"}}}}};
}

// Works for any locale: the derived fixtures pass another one and keep the same routes and data,
// so only words and layout differ between them. With nothing changed by the test, the template
// list loads, no number has a receptionist and a clone succeeds.
class ReceptionistTemplates : public ReceptionistScreensTest {
 protected:
  explicit ReceptionistTemplates(const std::string& locale = "en") : ReceptionistScreensTest(locale) {
    serve(templates());
    // Records the number of every lookup, including those that answer 404, so a test can prove
    // that none was made. A null existing means the number is free and the clone may go ahead; any
    // other value is returned as the receptionist already on that number.
    service.onGet("/api/v1/me/inbound-agents/by-did/:number",
                  [this](const RecordedRequest& request, FakeReply& reply) {
                    lookedUp.push_back(request.params.at("number"));
                    if (existing.is_null())
                      return void(reply.json({{"code", "inbound_agent_not_found"}}, 404));
                    reply.json(existing);
                  });
    // Reads cloneStatus on each request, so setting it back to 200 makes the next attempt succeed
    // without registering the route again. The new agent's id is the same for every template; the
    // template that was used shows in the request path, which clones() looks up.
    service.onPost(std::string(kTemplates) + "/:id/clone",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     if (cloneStatus != 200)
                       return void(reply.json({{"message", "The service is busy."}}, cloneStatus));
                     reply.json({{"agent_id", "rcp_new"}, {"template_id", request.params.at("id")}});
                   });
    // Lets the editor load after a clone has led to it. The number is empty here even when the
    // clone carried one, so tests check the number in the recorded clone request and not in the
    // editor.
    service.onGet("/api/v1/me/inbound-agents/rcp_new", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"agent_id", "rcp_new"}, {"did_phone_e164", ""}});
    });
    service.onGet("/api/v1/me/inbound-agents/rcp_old", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"agent_id", "rcp_old"}, {"did_phone_e164", "+14155550101"}});
    });
  }
  // The handler keeps its own copies of body and status because it runs long after this call has
  // returned. Tests call this again to replace the list the constructor registered, and the page
  // sees the new answer only when it next loads.
  void serve(json body, int status = 200) {
    service.onGet(kTemplates,
                  [body, status](const RecordedRequest&, FakeReply& reply) { reply.json(body, status); });
  }
  void serveReadiness(json numbers) {
    service.onGet("/api/v1/me/workflows/readiness",
                  [numbers](const RecordedRequest&, FakeReply& reply) { reply.json(readiness(numbers)); });
  }
  // Rows are built only in and near the view, so the row must already be within reach of the
  // current scroll position; waiting does not scroll to it.
  void openRow(const std::string& id) {
    waitFor([&] { return byName("inbound_agent_templates.row." + id) != nullptr; });
    clickName("inbound_agent_templates.row." + id);
  }
  void waitForSheet() {
    waitFor([&] { return byName("inbound_agent_templates.sheet") != nullptr; });
  }
  // The ASSERT leaves only this helper when the field is missing; the calling test carries on with
  // its next step. Call it after waitForSheet(), since the field belongs to the sheet.
  void typeBusinessName(const std::string& text) {
    auto* field = dynamic_cast<widgets::AppTextField*>(byName("inbound_agent_templates.sheet.business"));
    ASSERT_NE(field, nullptr);
    field->entry()->set_text(text);
    settle();
  }
  // Counts requests as they were sent, whatever the answer was, so a clone refused with 503 is in
  // the list as well. The id goes into the path as it is, which suits the plain ids used here.
  std::vector<RecordedRequest> clones(const std::string& id) {
    return requestsTo("POST", std::string(kTemplates) + "/" + id + "/clone");
  }

  // Null by default, which the lookup handler takes as no receptionist on the number.
  json existing;
  int cloneStatus = 200;
  std::vector<std::string> lookedUp;
};

TEST_F(ReceptionistTemplates, SectionsListThePresetsInTheCatalogsWords) {
  open("/inbound-agent-templates");
  waitFor([&] { return showsText("Take messages"); });
  for (const char* text :
       {"Common call requests", "Your templates", "More starting points", "Salon and spa receptionist",
        "Book haircuts and color by service duration and stylist.", "My bakery line", "After-hours assistant",
        "A preset this client does not know"})
    EXPECT_TRUE(showsText(text)) << text;
  // The stored name must give way to the catalog's title for a preset the client knows, so finding
  // it would mean the row printed the server's text.
  EXPECT_FALSE(showsText("Messages (stored)"));
  // The user's template tagged as a common request is listed with the user's own.
  Gtk::Widget* mine = byName("inbound_agent_templates.row.tpl_mine");
  Gtk::Widget* yours = byName("inbound_agent_templates.section.yours");
  Gtk::Widget* more = byName("inbound_agent_templates.section.more");
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(yours, nullptr);
  ASSERT_NE(more, nullptr);
  // Measures the widget's top edge in the screen's coordinates, where y grows downwards, so a
  // smaller value is higher on the page. Widgets in different containers can only be compared
  // after this translation.
  const auto top = [&](Gtk::Widget& widget) {
    int x = 0, y = 0;
    widget.translate_coordinates(screen(), 0, 0, x, y);
    return y;
  };
  EXPECT_LT(top(*yours), top(*mine)) << "under the heading of the user's own";
  EXPECT_LT(top(*mine), top(*more)) << "above the next section";
  pictures("templates");
}

// A long catalog builds the rows the page's view comes near; a reload of the same catalog builds nothing.
TEST_F(ReceptionistTemplates, ALongCatalogBuildsTheRowsInViewAndAReloadKeepsThem) {
  json many = json::array();
  for (int i = 0; i < 300; ++i)
    many.push_back({{"template_id", "tpl_" + std::to_string(i)},
                    {"user_id", "SYSTEM"},
                    {"category", "messages"},
                    {"name", "Template " + std::to_string(i)},
                    {"icon", "message"}});
  serve({{"templates", many}});
  open("/inbound-agent-templates");
  waitFor([&] { return byName("inbound_agent_templates.row.tpl_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("inbound_agent_templates.rows"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count(), 301u) << "the section's heading and its rows";
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  EXPECT_EQ(byName("inbound_agent_templates.row.tpl_299"), nullptr);
  // The weak pointer is set to null when the row object is destroyed. That tells a kept row from a
  // rebuilt one more surely than comparing addresses, since a new widget could be given the old
  // one's address.
  gpointer first = byName("inbound_agent_templates.row.tpl_0")->gobj();
  g_object_add_weak_pointer(G_OBJECT(first), &first);
  const std::size_t made = rows->rowsMade();
  const std::size_t loads = requestsTo("GET", kTemplates).size();
  key(GDK_KEY_F5);
  // Compares with the count taken before the key press, because the first load is already
  // recorded. The wait ends once the request is seen, so settle() follows before the row is
  // checked.
  waitFor([&] { return requestsTo("GET", kTemplates).size() > loads; });
  settle();
  ASSERT_NE(first, nullptr) << "the reload kept the row";
  EXPECT_EQ(rows->rowsMade(), made);
  // The weak pointer refers to a local variable, so it must be removed before the test returns, or
  // destroying the row later would write to a dead stack slot. The ASSERT above can only return
  // early when the pointer is already null, and then there is nothing left to remove.
  g_object_remove_weak_pointer(G_OBJECT(first), &first);
}

// Rows that scroll away are handed on to the next template's row of their kind: every row shows its own
// template (name, description, accessible name, id), and a handed-on row's tap clones its own template.
TEST_F(ReceptionistTemplates, RowsHandedOnWhileScrollingShowTheirOwnTemplate) {
  json many = json::array();
  for (int i = 0; i < 240; ++i) {
    // Icon and description vary with different periods, 3 and 4, so neighbouring rows differ in
    // both and a handed-on row that kept something from its former template shows up. Template 4
    // has no description and the calendar icon; template 9 has a description and the message icon.
    json one = {{"template_id", "tpl_" + std::to_string(i)},
                {"user_id", "SYSTEM"},
                {"category", "messages"},
                {"name", "Template " + std::to_string(i)},
                {"icon", i % 3 == 0 ? "message" : "calendar"}};
    if (i % 4 != 0) one["description"] = "About " + std::to_string(i);
    many.push_back(one);
  }
  serve({{"templates", many}});
  serveReadiness(json::array({readinessNumber("+14155550101", true)}));
  // The plus sign is written as %2B because a bare plus in a query string can be read as a space.
  open("/inbound-agent-templates?did=%2B14155550101");
  waitFor([&] { return byName("inbound_agent_templates.row.tpl_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("inbound_agent_templates.rows"));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->count(), many.size() + 1);
  const auto expectOwnTemplates = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      if (index == 0) continue;  // the section's heading
      // Row 0 is the heading, so row k shows template k - 1. Row 5 shows tpl_4, which has no
      // subtitle because 4 % 4 is 0, and row 6 shows tpl_5 with "About 5". Searching inside the
      // row itself makes a row bound to the wrong template fail here.
      const std::string n = std::to_string(index - 1);
      auto* tile =
          dynamic_cast<widgets::AppListTile*>(findByName(*row, "inbound_agent_templates.row.tpl_" + n));
      ASSERT_NE(tile, nullptr) << "row " << index;
      EXPECT_EQ(tile->titleView().get_text(), "Template " + n);
      EXPECT_EQ(accessibleName(tile->target()), "Template " + n);
      const bool described = (index - 1) % 4 != 0;
      ASSERT_EQ(tile->subtitleView() != nullptr, described) << n;
      if (described) {
        EXPECT_EQ(tile->subtitleView()->get_text(), "About " + n);
      }
      EXPECT_TRUE(tile->hasTapAction());
    }
  };
  Gtk::ScrolledWindow* scroller = nullptr;
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  // Down, up and down again, so rows are handed on in both directions, and the run ends at the
  // bottom, where tpl_237 is near enough to be built for the tap below.
  for (const bool down : {true, false, true}) {
    // Moves one page at a time and leaves the loop at either end; the limit of 300 steps keeps a
    // list that never reaches its end from hanging the test. The end is worked out again on each
    // step because the list's height may change as rows are built.
    for (int step = 0; step < 300; ++step) {
      const double end = adjustment->get_upper() - adjustment->get_page_size();
      if (down ? adjustment->get_value() >= end : adjustment->get_value() <= 0) break;
      const double next = adjustment->get_value() + (down ? 1 : -1) * adjustment->get_page_size();
      adjustment->set_value(down ? std::min(next, end) : std::max(next, 0.0));
      settle();
      expectOwnTemplates();
    }
  }
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // At the end the rows are handed-on ones: a tap clones the template the row shows.
  openRow("tpl_237");
  waitForSheet();
  typeBusinessName("Acme");
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] { return !clones("tpl_237").empty(); });
  EXPECT_EQ(clones("tpl_237").size(), 1u);
}

TEST_F(ReceptionistTemplates, AFirstRunClonesWithoutANumberAndOpensTheEditorInItsPlace) {
  open("/inbound-agent-templates?first_run=1");
  openRow("sys_inbound_salon_v1");
  waitForSheet();
  EXPECT_TRUE(showsText("Services and prices"));
  EXPECT_TRUE(showsText("Haircut · 45 min · $65"));
  EXPECT_TRUE(showsText("Consultation"));
  EXPECT_TRUE(showsText("No phone number yet"));
  EXPECT_EQ(byName("inbound_agent_templates.sheet.choice"), nullptr);
  typeBusinessName("  Lumen Hair  ");
  pictures("templates-sheet");
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] { return router->location() == "/inbound-agents/rcp_new?first_run=1"; });
  ASSERT_EQ(clones("sys_inbound_salon_v1").size(), 1u);
  // Compares the whole body: the number is sent as an empty string and not left out, and the
  // business name has lost the spaces typed around it.
  EXPECT_EQ(clones("sys_inbound_salon_v1")[0].json(),
            json({{"did_phone_e164", ""}, {"business_name", "Lumen Hair"}}));
  EXPECT_TRUE(requestsTo("GET", "/api/v1/me/workflows/readiness").empty()) << "a first run checks no setup";
  EXPECT_TRUE(lookedUp.empty());
  // The editor took the templates' place: back does not return to them.
  EXPECT_EQ(byName("inbound_agent_templates"), nullptr);
}

// Two numbers are ready, yet the one in the route wins and no choice is offered. The exact body
// comparison shows that a name of spaces leaves business_name out altogether, and the lookup list
// shows that the number was checked exactly once.
TEST_F(ReceptionistTemplates, AReadyNumberOfThePageIsFixedAndABlankBusinessNameIsNotSent) {
  serveReadiness(json::array({readinessNumber("+14155550101", true), readinessNumber("+14155550102", true)}));
  open("/inbound-agent-templates?did=%2B14155550101");
  openRow("sys_inbound_generic_v1");
  waitForSheet();
  EXPECT_EQ(byName("inbound_agent_templates.sheet.choice"), nullptr);
  EXPECT_TRUE(showsText(PhoneNumberService::formatForDisplayLtr("+14155550101")));
  typeBusinessName("   ");
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] { return router->location() == "/inbound-agents/rcp_new"; });
  EXPECT_EQ(lookedUp, std::vector<std::string>{"+14155550101"});
  ASSERT_EQ(clones("sys_inbound_generic_v1").size(), 1u);
  EXPECT_EQ(clones("sys_inbound_generic_v1")[0].json(), json({{"did_phone_e164", "+14155550101"}}));
}

TEST_F(ReceptionistTemplates, SeveralReadyNumbersAreAChoiceThatStartsOnAssigningLater) {
  serveReadiness(json::array({readinessNumber("+14155550101", true), readinessNumber("+14155550103", true)}));
  open("/inbound-agent-templates");
  openRow("tpl_mine");
  waitForSheet();
  auto* choice = dynamic_cast<Gtk::ComboBoxText*>(byName("inbound_agent_templates.sheet.choice"));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->get_active_text(), "Assign a number later");
  // Entries are selected by the number in E.164 form as their id, not by the text on display, and
  // the same form must reach the clone request.
  choice->set_active_id("+14155550103");
  settle();
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] { return !clones("tpl_mine").empty(); });
  EXPECT_EQ(clones("tpl_mine")[0].json()["did_phone_e164"], "+14155550103");
}

TEST_F(ReceptionistTemplates, ANumberThatHasAReceptionistOpensItAndClonesNothing) {
  serveReadiness(json::array({readinessNumber("+14155550101", true)}));
  // Set before the page opens, but read only when the number is looked up. The create button then
  // leads to rcp_old, and the empty clone list proves that the lookup stopped the clone.
  existing = {{"agent_id", "rcp_old"}, {"did_phone_e164", "+14155550101"}};
  open("/inbound-agent-templates?preview=1");
  openRow("sys_inbound_after_hours_v1");
  waitForSheet();
  // A preview offers no number, so this one comes from the choice of a ready page.
  EXPECT_TRUE(showsText("No phone number yet"));
  clickName("inbound_agent_templates.sheet.cancel");
  EXPECT_TRUE(clones("sys_inbound_after_hours_v1").empty());

  open("/inbound-agent-templates");
  openRow("sys_inbound_after_hours_v1");
  waitForSheet();
  EXPECT_TRUE(showsText(PhoneNumberService::formatForDisplayLtr("+14155550101"))) << "the only ready number";
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] { return router->location() == "/inbound-agents/rcp_old"; });
  EXPECT_TRUE(clones("sys_inbound_after_hours_v1").empty());
}

// The route names a number that the readiness answer marks as not ready. Tapping a template must
// then lead to the setup page with a notice, without the sheet being left open.
TEST_F(ReceptionistTemplates, AnAccountWithoutAReadyNumberIsSentToSetUp) {
  serveReadiness(json::array({readinessNumber("+14155550101", false)}));
  open("/inbound-agent-templates?did=%2B14155550101");
  openRow("sys_inbound_generic_v1");
  waitFor([&] { return router->location() == "/build/ai_receptionist"; });
  const std::vector<std::string> shown = told();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Finish setup to create a receptionist."), shown.end());
  EXPECT_EQ(byName("inbound_agent_templates.sheet"), nullptr);
}

TEST_F(ReceptionistTemplates, AFailedCloneIsToldAndTheUserStaysToTryAgain) {
  cloneStatus = 503;
  open("/inbound-agent-templates?first_run=1");
  openRow("tpl_mine");
  waitForSheet();
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] {
    for (const std::string& notice : told()) {
      // Looks for part of the text, so the notice may say more around it. The apostrophe is the
      // typographic one and has to match the catalog's character exactly.
      if (notice.find("Couldn’t create the receptionist") != std::string::npos) return true;
    }
    return false;
  });
  EXPECT_EQ(router->location(), "/inbound-agent-templates?first_run=1");
  cloneStatus = 200;
  openRow("tpl_mine");
  waitForSheet();
  clickName("inbound_agent_templates.sheet.create");
  waitFor([&] { return router->location() == "/inbound-agents/rcp_new?first_run=1"; });
  // Both attempts count: the one answered with 503 and the one that succeeded. More than two would
  // mean that the client had repeated a clone by itself.
  EXPECT_EQ(clones("tpl_mine").size(), 2u);
}

TEST_F(ReceptionistTemplates, EmptyAndFailedStatesOfferARetry) {
  serve({{"templates", json::array()}});
  open("/inbound-agent-templates");
  waitFor([&] { return showsText("No templates available"); });
  pictures("templates-empty");
  // A list of another shape is no list: the page fails, not the one template.
  serve({{"templates", "a"}});
  key(GDK_KEY_F5);
  waitFor([&] { return showsText("Couldn’t load templates"); });
  EXPECT_FALSE(showsText("No templates available"));
  pictures("templates-error");
  // Goes from the failed state back to a full list with the same key, which shows that the error
  // is cleared by a good answer and does not need the page to be opened again.
  serve(templates());
  key(GDK_KEY_F5);
  waitFor([&] { return showsText("Take messages"); });
  EXPECT_FALSE(showsText("Couldn’t load templates"));
}

class ReceptionistTemplatesRtl : public ReceptionistTemplates {
 public:
  ReceptionistTemplatesRtl() : ReceptionistTemplates("ar") {}
};

// Waits for the title from the loaded catalog, so the layout is checked only once the list is on
// screen. The salon row is opened because its sheet also has services with durations and prices to
// lay out.
TEST_F(ReceptionistTemplatesRtl, ArabicLaysOutRightToLeft) {
  open("/inbound-agent-templates?first_run=1");
  waitFor([&] { return showsText(texts->inboundAgentPresetMessageTitle()); });
  expectRightToLeft("inbound_agent_templates.row.sys_inbound_salon_v1");
  screenshot("templates-ar");
  openRow("sys_inbound_salon_v1");
  waitForSheet();
  screenshot("templates-sheet-ar");
}

class ReceptionistTemplatesJa : public ReceptionistTemplates {
 public:
  ReceptionistTemplatesJa() : ReceptionistTemplates("ja") {}
};

// The sections and the presets the catalog knows in Japanese; what the user named keeps its name.
TEST_F(ReceptionistTemplatesJa, JapaneseTexts) {
  open("/inbound-agent-templates");
  waitFor([&] { return showsText(texts->inboundAgentPresetMessageTitle()); });
  // Takes the catalog's accessors and not literal words, so a changed translation needs no change
  // here.
  expectTheCatalogsWords(
      {&AppLocalizations::inboundAgentCommonRequests, &AppLocalizations::jobsMyTemplates,
       &AppLocalizations::inboundAgentMoreTemplates, &AppLocalizations::inboundAgentPresetMessageTitle,
       &AppLocalizations::inboundAgentPresetSalonTitle, &AppLocalizations::inboundAgentPresetSalonDescription,
       &AppLocalizations::inboundAgentPresetAfterHoursTitle});
  EXPECT_TRUE(showsText("My bakery line"));
  EXPECT_FALSE(showsText("Messages (stored)"));
  screenshot("templates-ja");
}

TEST_F(ReceptionistTemplates, TemplateIconsByExactNameWithTheDocumentAsFallback) {
  // Pins the size of the icon table, so adding or removing an icon means changing this number too.
  EXPECT_EQ(kJobTemplateIcons().size(), 33u);
  EXPECT_EQ(iconForTemplate("utensils"), widgets::Glyph::forkKnife);
  EXPECT_EQ(iconForTemplate("file-invoice"), widgets::Glyph::fileText);
  // No name, an empty name, a wrong capital and an unknown name all end at the document glyph.
  // "Utensils" fails where "utensils" matched above, so the lookup is case-sensitive.
  for (const std::optional<std::string_view> name :
       {std::optional<std::string_view>(), std::optional<std::string_view>(""),
        std::optional<std::string_view>("Utensils"), std::optional<std::string_view>("rocket")})
    EXPECT_EQ(iconForTemplate(name), widgets::Glyph::fileText);
  EXPECT_EQ(jobTemplateIconLabel(*texts, "landmark"), "Bank");
  EXPECT_EQ(jobTemplateIconLabel(*texts, "passport"), "Icon");
  EXPECT_EQ(jobTemplateIconLabel(*texts, "rocket"), "Icon");
}

}  // namespace
}  // namespace velmora::testing
