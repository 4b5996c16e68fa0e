// The actions screen in a real window on the app's route table against the demo account's action items
// (the development service's store on the fake service): the timeline grouped by call, the category view,
// selection with its bulk bar, a move to a category by the selection bar (the keyboard path) and by a drop
// on a category header, the search results, the item sheet and the categories editor, with pictures in both
// palettes, compact and wide, and in Arabic and Japanese (build/screenshots/actions/).

#include "clientcore/features/actions/actions_screen.h"

#include <cairomm/context.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/core/adaptive/master_detail_layout.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/views/tool_item_opener.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/actions/actions_hooks.h"
#include "clientcore/features/actions/actions_screens.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/actions/state/selected_action.h"
#include "clientcore/features/actions/widgets/drag_image.h"
#include "clientcore/features/actions/widgets/outcome_contact_meta.h"
#include "engine/async/fake_clock.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/dev_service/dev_actions.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fields_under.h"
#include "tests/support/gtk_input.h"
#include "tests/support/modal_lifetime.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

class ActionsScreenTest : public ::testing::Test, public testing::SignedInScreens {
 protected:
  explicit ActionsScreenTest(const std::string& locale = "en")
      : SignedInScreens(
            {.locale = locale,
             .screens = actions::registerActionsScreens,
             .overrides = {engine::overrideWithValue(
                               widgets::toolItemSheetsProvider,
                               actions::withActionSheet({}, [this] { return &wired.container; })),
                           // The detail pane's forms and the calendar's following of changes, as in the app.
                           engine::overrideWithValue(
                               widgets::actionItemViewsProvider,
                               featureActionItemViews([this] { return &wired.container; }))},
             .stillClock = true}) {
    store = dev_actions::registerActionEndpoints(
        service, "/api/v1", "demo", std::time(nullptr),
        [this](const RecordedRequest& request, FakeReply& reply) { return !gate || gate(request, reply); });
    show();
  }
  ~ActionsScreenTest() override { takeDown(); }

  // A shown label holds the text (outside texts are shown inside direction isolates).
  bool showsText(const std::string& text) {
    return !findAll(frame_.window(), [&](Gtk::Widget& w) {
              auto* label = dynamic_cast<Gtk::Label*>(&w);
              return label && reallyVisible(w) && label->get_text().find(text) != Glib::ustring::npos;
            }).empty();
  }
  void clickName(const std::string& name) {
    Gtk::Widget* found = byName(name);
    ASSERT_NE(found, nullptr) << name;
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      button->clicked();
    } else if (auto* target = dynamic_cast<widgets::TapTarget*>(found)) {
      target->tap();
    } else if (std::vector<widgets::TapTarget*> inner = findAllOf<widgets::TapTarget>(*found);
               !inner.empty()) {
      inner.front()->tap();
    } else {
      clickAt(*found, 10, 10);
    }
    settle();
  }
  static Gtk::Widget* byNameIn(Gtk::Widget& root, const std::string& name) { return findByName(root, name); }
  // The widget named `name`, with the list scrolled so that it stands at the top of the view: the lists build
  // their rows as the view comes near them, so the list is scrolled down from its start until it appears.
  Gtk::Widget* scrolledTo(const std::string& name) {
    auto* scroll = dynamic_cast<Gtk::ScrolledWindow*>(byName("actions.list"));
    if (!scroll) return nullptr;
    const Glib::RefPtr<Gtk::Adjustment> view = scroll->get_vadjustment();
    const auto end = [&] { return view->get_upper() - view->get_page_size(); };
    for (double at = 0;; at += view->get_page_size() / 2) {
      if (Gtk::Widget* found = byNameIn(*scroll, name)) {
        int x = 0, y = 0;
        found->translate_coordinates(*scroll, 0, 0, x, y);
        view->set_value(std::clamp(view->get_value() + y, 0.0, end()));
        settle();
        return byNameIn(*scroll, name);
      }
      if (at > end()) return nullptr;
      view->set_value(at);
      settle();
    }
  }
  actions::ActionsScreen& screen() {
    auto* found = dynamic_cast<actions::ActionsScreen*>(byName("actions.screen"));
    EXPECT_NE(found, nullptr);
    return *found;
  }
  void openActions() {
    router->go("/actions");
    waitFor([&] { return showsText("Send the Friday menu to Jonas"); });
  }
  void pictures(const std::string& name) {
    for (const bool compact : {false, true}) {
      frame_.resize(compact ? 420 : 1024, 720);
      settle();
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        frame_.screenshot("actions", name + (compact ? "-compact" : "-wide") +
                                         (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 720);
    settle();
  }
  void picture(const std::string& name) { frame_.screenshot("actions", name); }

  // Sees each request to the demo store first; false answers it with what the gate put in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> gate;
  std::shared_ptr<dev_actions::ActionStore> store;
};

TEST_F(ActionsScreenTest, theTimelineGroupsItemsByCallAndFoldsThePast) {
  openActions();
  EXPECT_TRUE(showsText("Team stand-up")) << "the series shows once";
  EXPECT_TRUE(showsText("Call three caterers for quotes")) << "the job's row";
  EXPECT_FALSE(showsText("Email Priya the signed contract")) << "completed actions are folded away";
  ASSERT_NE(byName("actions.section.completed"), nullptr);
  clickName("actions.section.completed");
  ASSERT_NE(scrolledTo("actions.section.completed"), nullptr);
  waitFor([&] { return showsText("Email Priya the signed contract"); });
  clickName("actions.section.completed");
  pictures("timeline");
}

// A call's header names its number in the one display form of numbers, whole even where the pane leaves
// the list little room: the time beside it gives way.
TEST_F(ActionsScreenTest, aCallsHeaderShowsItsWholeNumberInTheOneDisplayForm) {
  openActions();
  const std::string shown = PhoneNumberService::formatForDisplayLtr("+13125550123");
  ASSERT_EQ(shown, "\u2066+1 312-555-0123\u2069");
  waitFor([&] { return showsText(shown); });
  EXPECT_FALSE(showsText(PhoneNumberService::ltrIsolate("+13125550123"))) << "never as the service stores it";
  EXPECT_FALSE(showsText("+13125550123"));
  for (const int width : {1024, 420}) {
    frame_.resize(width, 720);
    settle();
    auto* number = dynamic_cast<Gtk::Label*>(findByText(frame_.window(), shown));
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(pango_layout_is_ellipsized(number->get_layout()->gobj())) << width;
  }
  frame_.resize(1024, 720);
  settle();
}

TEST_F(ActionsScreenTest, theCategoryViewSelectionAndAMoveByKeyboardAndByDrop) {
  openActions();
  screen().selectView(actions::ActionsViewMode::categorized);
  waitFor([&] { return byName("actions.category.Work") != nullptr; });
  EXPECT_NE(byName("actions.category.Home"), nullptr);
  pictures("categorized");

  screen().enterSelectMode();
  waitFor([&] { return byName("actions.selection_bar") != nullptr; });
  screen().toggleSelected("ac-01-demo");
  screen().toggleSelected("ac-03-demo");
  waitFor([&] { return showsText("2 selected"); });
  pictures("selection");

  // The selection bar's Move and the picker's row: the move without a pointer.
  runUntilDone(wired.container.future(categoriesProvider));
  clickName("actions.selection.move");
  waitFor([&] { return byName("actions.category_picker.Follow-ups") != nullptr; }, "the picker");
  clickName("actions.category_picker.Follow-ups");
  waitFor([&] { return requestsTo("POST", "/api/v1/me/actions/bulk-category").size() == 1; }, "the move");
  const json moved = json::parse(requestsTo("POST", "/api/v1/me/actions/bulk-category").back().body);
  EXPECT_EQ(moved.at("category"), "Follow-ups");
  EXPECT_EQ(moved.at("action_ids"), (json{"ac-01-demo", "ac-03-demo"}));
  waitFor([&] { return showsText("Select items"); }, "the emptied selection");

  // A drop of one row on a category header moves it with the selected rows.
  Gtk::Widget* header = byName("actions.category.Work");
  ASSERT_NE(header, nullptr);
  EXPECT_NE(gtk_drag_dest_get_target_list(header->gobj()), nullptr) << "the header takes dropped rows";
  Gtk::Widget* row = scrolledTo("actions.item.ac-02-demo");
  ASSERT_NE(row, nullptr);
  EXPECT_NE(gtk_drag_source_get_target_list(row->gobj()), nullptr) << "rows can be dragged in selection mode";
  screen().toggleSelected("ac-04-demo");
  screen().dropOnCategory("ac-02-demo", "Home");
  waitFor([&] { return requestsTo("POST", "/api/v1/me/actions/bulk-category").size() == 2; }, "the drop");
  const json dropped = json::parse(requestsTo("POST", "/api/v1/me/actions/bulk-category").back().body);
  EXPECT_EQ(dropped.at("category"), "Home");
  EXPECT_EQ(dropped.at("action_ids"), (json{"ac-04-demo", "ac-02-demo"}));
  clickName("actions.selection.done");
  EXPECT_EQ(byName("actions.selection_bar"), nullptr);
}

// The colour of the drag image's pixel (x, y) of its layout, alpha first (the surface is premultiplied).
std::uint32_t pixelOf(const actions::DragImage& image, double x, double y) {
  const Cairo::RefPtr<Cairo::ImageSurface>& surface = image.surface;
  surface->flush();
  const int px = static_cast<int>(x + image.margin), py = static_cast<int>(y + image.margin);
  return reinterpret_cast<const std::uint32_t*>(surface->get_data() + py * surface->get_stride())[px];
}

bool near(std::uint32_t pixel, theme::Argb color) {
  const auto channel = [](std::uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  return channel(pixel, 24) == 255 && std::abs(channel(pixel, 16) - color.red()) <= 2 &&
         std::abs(channel(pixel, 8) - color.green()) <= 2 && std::abs(channel(pixel, 0) - color.blue()) <= 2;
}

// Writes the drag image over the window's background to build/screenshots/actions/<name>.png.
void dragPicture(const actions::DragImage& image, const theme::AppColors& colors, const std::string& name) {
  const Cairo::RefPtr<Cairo::ImageSurface> shown = Cairo::ImageSurface::create(
      Cairo::FORMAT_ARGB32, image.surface->get_width() + 40, image.surface->get_height() + 40);
  const Cairo::RefPtr<Cairo::Context> cr = Cairo::Context::create(shown);
  cr->set_source_rgb(colors.background.r(), colors.background.g(), colors.background.b());
  cr->paint();
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(image.surface->cobj(), &dx, &dy);
  cairo_surface_set_device_offset(image.surface->cobj(), 0, 0);
  cr->set_source(image.surface, 20, 20);
  cr->paint();
  cairo_surface_set_device_offset(image.surface->cobj(), dx, dy);
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  const std::filesystem::path folder =
      (build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) / "screenshots" /
      "actions";
  std::filesystem::create_directories(folder);
  shown->write_to_png((folder / (name + ".png")).string());
}

TEST_F(ActionsScreenTest, aDraggedRowShowsItsImageAndTheDropTargetsScrollNearTheWindowsEdges) {
  openActions();
  screen().selectView(actions::ActionsViewMode::categorized);
  waitFor([&] { return byName("actions.category.Work") != nullptr; });
  screen().enterSelectMode();
  screen().toggleSelected("ac-01-demo");
  screen().toggleSelected("ac-03-demo");
  waitFor([&] { return showsText("2 selected"); });

  // The image: the row on its card, the badge at the top-start corner, the count at the top-end one.
  Gtk::Widget* row = scrolledTo("actions.item.ac-01-demo");
  ASSERT_NE(row, nullptr);
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    const theme::AppColors& colors = theme::AppTheme::colorsOf(*row);
    const actions::DragImage two = actions::drawDragImage(*row, *texts, 2, 40, 20);
    ASSERT_TRUE(two.layout.countPill.has_value());
    const actions::Rect pill = *two.layout.countPill;
    EXPECT_GT(pill.x, two.layout.card.x + two.layout.card.width / 2) << "the count stands at the end";
    EXPECT_TRUE(near(pixelOf(two, pill.x + 4, pill.y + pill.height / 2), colors.tint)) << "the pill's fill";
    EXPECT_TRUE(near(pixelOf(two, two.layout.badge.x + 4, two.layout.badge.y + 16), colors.tint))
        << "the badge's fill";
    EXPECT_TRUE(near(pixelOf(two, two.layout.card.x + two.layout.card.width - 30, two.layout.card.y + 30),
                     colors.surface))
        << "the card in the surface colour";
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(two.surface->cobj(), &dx, &dy);
    EXPECT_EQ(dx, -(two.margin + two.layout.card.x + 40)) << "held where the row was grabbed";
    EXPECT_EQ(dy, -(two.margin + two.layout.card.y + 20));
    const actions::DragImage one = actions::drawDragImage(*row, *texts, 1, 40, 20);
    EXPECT_FALSE(one.layout.countPill.has_value());
    EXPECT_EQ(pixelOf(one, one.layout.width - 6, 4) >> 24, 0u) << "no count for one item";
    dragPicture(two, colors,
                std::string("drag-image-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);

  // A real drag from the selected row: it turns the list into the drop targets, and the drag's context
  // still ends it once the row that began it is gone.
  frame_.resize(1024, 420);
  settle();
  GtkTargetList* targets = gtk_drag_source_get_target_list(row->gobj());
  ASSERT_NE(targets, nullptr);
  GdkDragContext* drag =
      gtk_drag_begin_with_coordinates(row->gobj(), targets, GDK_ACTION_MOVE, 1, nullptr, 40, 20);
  ASSERT_NE(drag, nullptr);
  gpointer source = row->gobj();
  g_object_add_weak_pointer(G_OBJECT(row->gobj()), &source);
  waitFor([&] { return screen().dragging() && byName("actions.item.ac-02-demo") == nullptr; }, "the targets");
  // The dragged row leaves the screen but lives on, so that the drop can ask it for its data.
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(gtk_widget_in_destruction(GTK_WIDGET(source)));
  EXPECT_NE(screen().heldDuringDrag(), nullptr);
  EXPECT_NE(byName("actions.category.Follow-ups"), nullptr);
  picture("dragging-wide-light");

  // Near the top the drop targets scroll up to their start and wait there; between the zones they stop;
  // near the bottom they scroll down to their end.
  const Glib::RefPtr<Gtk::Adjustment> view =
      findAllOf<Gtk::ScrolledWindow>(screen()).front()->get_vadjustment();
  const double end = view->get_upper() - view->get_page_size();
  ASSERT_GT(end, 40) << "the drop targets are longer than the window";
  view->set_value(end);
  screen().dragUpdate(10);
  EXPECT_TRUE(screen().autoScrolling());
  waitFor([&] { return view->get_value() == 0; }, "the start");
  EXPECT_TRUE(screen().autoScrolling()) << "it waits at the start while the pointer stays";
  screen().dragUpdate(200);
  EXPECT_FALSE(screen().autoScrolling());
  screen().dragUpdate(415);
  waitFor([&] { return view->get_value() == end; }, "the end");

  // The user cancels (Escape): the screen follows the drag's own end, since the row is gone.
  g_signal_emit_by_name(drag, "cancel", GDK_DRAG_CANCEL_USER_CANCELLED);
  gtk_drag_cancel(drag);
  EXPECT_FALSE(screen().dragging());
  EXPECT_FALSE(screen().autoScrolling());
  waitFor([&] { return scrolledTo("actions.item.ac-02-demo") != nullptr; }, "the rows back");
  waitFor([&] { return screen().heldDuringDrag() == nullptr; }, "the dragged row let go");
  // The drag's own bookkeeping may still hold the row for a moment.
  if (source) g_object_remove_weak_pointer(G_OBJECT(source), &source);
  EXPECT_EQ(screen().selectedIds(), (std::vector<std::string>{"ac-01-demo", "ac-03-demo"}))
      << "a cancelled drag keeps the selection";
  frame_.resize(1024, 720);
}

TEST_F(ActionsScreenTest, aSearchReplacesTheListsAndTheSheetAndTheEditorOpen) {
  openActions();
  wired.container.read(actions::actionsSearchProvider.notifier()).setExpanded(true);
  wired.container.read(actions::actionsSearchProvider.notifier()).setFullTextQuery("friday");
  clock.advance(std::chrono::milliseconds(300));
  waitFor([&] {
    return byName("actions.search_results") != nullptr && showsText("Send the Friday menu to Jonas");
  });
  EXPECT_FALSE(showsText("Team stand-up"));
  pictures("search");
  wired.container.read(actions::actionsSearchProvider.notifier()).clearSearch();
  waitFor([&] { return showsText("Team stand-up"); });

  // A wide window shows the first item beside the list by itself, and a tapped one in its place.
  waitFor([&] { return wired.container.read(actions::selectedActionProvider).has_value(); },
          "the first item");
  clickName("actions.item.ac-04-demo");
  waitFor([&] { return byName("action-detail-ac-04-demo") != nullptr; }, "the pane");
  EXPECT_FALSE(byName("actions.sheet.save")->get_sensitive()) << "nothing changed yet";
  EXPECT_EQ(byName("actions.sheet.cancel"), nullptr) << "the pane's close button stands for it";
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    frame_.screenshot("actions",
                      std::string("pane-wide-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);
  // Closed by the user: nothing is selected for them again until they tap an item.
  std::vector<Gtk::Widget*> layouts = findAll(frame_.window(), [](Gtk::Widget& w) {
    return dynamic_cast<adaptive::MasterDetailLayout*>(&w) != nullptr && reallyVisible(w);
  });
  ASSERT_FALSE(layouts.empty());
  dynamic_cast<adaptive::MasterDetailLayout*>(layouts.front())->closeButton().clicked();
  waitFor([&] { return byName("action-detail-ac-04-demo") == nullptr; }, "the pane closed");
  settle();
  EXPECT_FALSE(wired.container.read(actions::selectedActionProvider).has_value());

  // Narrow: the sheet.
  frame_.resize(700, 720);
  settle();
  clickName("actions.item.ac-04-demo");
  waitFor([&] { return byName("actions.sheet.cancel") != nullptr; }, "the sheet");
  pictures("sheet");
  clickName("actions.sheet.cancel");
  waitFor([&] { return byName("actions.sheet") == nullptr; });
  frame_.resize(1024, 720);
  settle();

  router->push("/actions/edit-categories");
  waitFor([&] { return byName("actions.categories.row.Personal errands") != nullptr; });
  EXPECT_TRUE(showsText("Uncategorized")) << "the sentinel reads in the user's words";
  pictures("categories");
}

// The sheet's save is the lists' own work: a sheet closed while the service has not answered yet still gets
// the new title into the lists, or its refusal told on the screen beneath.
TEST_F(ActionsScreenTest, aSaveOutlivesItsClosedSheet) {
  struct Case {
    const char* name;
    int refusal;
    const char* title;
    const char* shown;  // what the list shows once the save has ended
  };
  const Case cases[] = {
      {"accepted", 0, "Send the Friday menu to Jonas and Mia", "Send the Friday menu to Jonas and Mia"},
      {"refused", 400, "Send nothing", "Send the Friday menu to Jonas and Mia"},
  };
  int refusal = 0;
  testing::HeldReply save;
  gate = [&refusal, save](const RecordedRequest& request, FakeReply& reply) {
    if (request.method != "PUT" || request.path != "/api/v1/me/actions/ac-01-demo") return true;
    // Held until the sheet is closed.
    save.hold(reply);
    if (!refusal) return true;
    reply.json({{"error", "invalid_action"}}, refusal);
    return false;
  };
  frame_.resize(700, 720);
  openActions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refusal = c.refusal;
    const std::size_t sent = requestsTo("PUT", "/api/v1/me/actions/ac-01-demo").size();
    const std::size_t toasts = frame_.toasts().size();
    clickName("actions.item.ac-01-demo");
    waitFor([&] { return byName("actions.sheet.save") != nullptr; }, "the sheet");
    auto* title = dynamic_cast<widgets::AppTextField*>(byName("actions.sheet.title"));
    ASSERT_NE(title, nullptr);
    title->controller().setText(c.title);
    settle();
    clickName("actions.sheet.save");
    waitFor([&] { return save.arrived(); }, "the save");
    EXPECT_EQ(requestsTo("PUT", "/api/v1/me/actions/ac-01-demo").size(), sent + 1);
    router->rootNavigator().closeAll();
    waitFor([&] { return byName("actions.sheet") == nullptr; }, "the sheet closed");
    save.answer();
    if (c.refusal) {
      waitFor([&] { return frame_.toasts().size() > toasts; }, "the refusal told");
    } else {
      waitFor([&] { return showsText(c.shown); }, "the list");
    }
    EXPECT_TRUE(showsText(c.shown));
    EXPECT_FALSE(showsText("Send nothing"));
  }
}

// The item sheet closed while it waits for its save ends that wait and is freed; the lists' reload that the
// save asks for is the lists' own work, not the sheet's.
TEST_F(ActionsScreenTest, aClosedSheetStartsNoMoreWorkAndIsFreed) {
  testing::HeldReply save;
  gate = [save](const RecordedRequest& request, FakeReply& reply) {
    if (request.method == "PUT") save.hold(reply);
    return true;
  };
  frame_.resize(700, 720);
  openActions();
  int saves = 0;
  const testing::ModalLifetimeCase cases[] = {
      {"action item sheet waiting for its save",
       "actions.sheet",
       [&] {
         const std::size_t sent = requestsTo("PUT", "/api/v1/me/actions/ac-01-demo").size();
         clickName("actions.item.ac-01-demo");
         waitFor([&] { return byName("actions.sheet.save") != nullptr; }, "the sheet");
         dynamic_cast<widgets::AppTextField*>(byName("actions.sheet.title"))
             ->controller()
             .setText("Send the Friday menu to Jonas, take " + std::to_string(++saves));
         settle();
         clickName("actions.sheet.save");
         waitFor([&] { return save.arrived(); }, "the save");
         EXPECT_EQ(requestsTo("PUT", "/api/v1/me/actions/ac-01-demo").size(), sent + 1);
       },
       [this, save] {
         router->rootNavigator().closeAll();
         save.answer();  // the answer comes after the close
       },
       {"/api/v1/me/actions", "/api/v1/me/actions/categorized"}},
  };
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

// A bulk delete is the lists' own work: the screen left while the service has not answered yet still gets the
// deleted items out of the lists.
TEST_F(ActionsScreenTest, aBulkDeleteLandsAfterTheScreenWent) {
  testing::HeldReply deletion;
  gate = [deletion](const RecordedRequest& request, FakeReply& reply) {
    // Held until the screen went.
    if (request.path == "/api/v1/me/actions/bulk-delete") deletion.hold(reply);
    return true;
  };
  openActions();
  const auto inFeed = [&](const std::string& id) {
    const ActionsFeedState& feed = wired.container.read(actionsFeedProvider.notifier()).state();
    return std::any_of(feed.items.begin(), feed.items.end(),
                       [&](const ActionResponse& item) { return item.id == id; });
  };
  ASSERT_TRUE(inFeed("ac-01-demo"));
  screen().enterSelectMode();
  waitFor([&] { return byName("actions.selection_bar") != nullptr; });
  screen().toggleSelected("ac-01-demo");
  settle();
  clickName("actions.selection.delete");
  Gtk::Widget* confirm = nullptr;
  waitFor(
      [&] { return (confirm = findButton(frame_.window(), texts->actionsBulkDeleteConfirm(1))) != nullptr; },
      "the question");
  ASSERT_NE(dynamic_cast<Gtk::Button*>(confirm), nullptr);
  dynamic_cast<Gtk::Button*>(confirm)->clicked();
  waitFor([&] { return deletion.arrived(); }, "the delete");
  // Out of the tabs: the Activity tab and its screen go.
  router->go("/settings");
  waitFor([&] { return byName("actions.screen") == nullptr; }, "the screen gone");
  deletion.answer();
  waitFor([&] { return !inFeed("ac-01-demo"); }, "the deleted item out of the feed");
  EXPECT_TRUE(inFeed("ac-02-demo")) << "only the selected item goes";
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/actions/bulk-delete").size(), 1u);
}

TEST_F(ActionsScreenTest, aLiveItemAtTheHeadLeavesTheRowUnderTheReaderInPlace) {
  openActions();
  frame_.resize(1024, 480);
  settle();
  std::vector<Gtk::Widget*> scrolls = findAll(frame_.window(), [](Gtk::Widget& w) {
    auto* scroll = dynamic_cast<Gtk::ScrolledWindow*>(&w);
    return scroll && reallyVisible(w) && findByName(w, "actions.item.ac-04-demo") != nullptr;
  });
  ASSERT_FALSE(scrolls.empty());
  auto* scroll = dynamic_cast<Gtk::ScrolledWindow*>(scrolls.back());
  const auto topOf = [&](const std::string& name) {
    int x = 0;
    int y = 0;
    Gtk::Widget* row = byName(name);
    return row && row->translate_coordinates(*scroll, 0, 0, x, y) ? y : -100000;
  };
  scroll->get_vadjustment()->set_value(160);
  settle();
  // The first row that is fully in view.
  std::string watched;
  for (Gtk::Widget* row : findAll(*scroll, [](Gtk::Widget& w) {
         const std::string name = w.get_name();
         return name.rfind("actions.item.", 0) == 0 && name.find('.', 13) == std::string::npos;
       })) {
    if (topOf(row->get_name()) > 0) {
      watched = row->get_name();
      break;
    }
  }
  ASSERT_FALSE(watched.empty());
  const int before = topOf(watched);

  json added{{"type", "action"},    {"id", "ac-live"},    {"title", "Call back the florist"},
             {"status", "pending"}, {"category", "Work"}, {"created_at", "2030-01-01T10:00:00Z"}};
  wired.container.read(actionsFeedProvider.notifier())
      .addItem(ActionResponse::fromJson(engine::JsonReader(added)));
  waitFor([&] { return byName("actions.item.ac-live") != nullptr; }, "the live item");
  settle();
  settle();
  EXPECT_LT(topOf("actions.item.ac-live"), topOf(watched)) << "the new item is above the watched row";
  EXPECT_NEAR(topOf(watched), before, 1) << watched << " stays where the reader had it";
  frame_.resize(1024, 720);
  settle();
}

// A change to the lists builds the tiles it touches and moves the others into the new list: a live item
// leaves every other tile as it was, an edited item gets a tile of its own again.
TEST_F(ActionsScreenTest, aChangeBuildsOnlyTheTilesItTouches) {
  openActions();
  Gtk::Widget* parking = byName("actions.item.ac-04-demo");
  Gtk::Widget* plumber = byName("actions.item.ac-03-demo");
  ASSERT_NE(parking, nullptr);
  ASSERT_NE(plumber, nullptr);
  gpointer parkingAlive = parking->gobj();
  gpointer plumberAlive = plumber->gobj();
  g_object_add_weak_pointer(G_OBJECT(parking->gobj()), &parkingAlive);
  g_object_add_weak_pointer(G_OBJECT(plumber->gobj()), &plumberAlive);

  json added{{"type", "action"},    {"id", "ac-live"},    {"title", "Call back the florist"},
             {"status", "pending"}, {"category", "Work"}, {"created_at", "2030-01-01T10:00:00Z"}};
  ActionsFeedNotifier& feed = wired.container.read(actionsFeedProvider.notifier());
  feed.addItem(ActionResponse::fromJson(engine::JsonReader(added)));
  waitFor([&] { return byName("actions.item.ac-live") != nullptr; }, "the live item");
  ASSERT_NE(parkingAlive, nullptr) << "an unchanged tile is kept";
  ASSERT_NE(plumberAlive, nullptr);
  EXPECT_EQ(byName("actions.item.ac-04-demo"), parking);
  EXPECT_TRUE(reallyVisible(*parking)) << "and shown in the new list";

  std::optional<ActionResponse> renamed;
  for (const ActionResponse& item : feed.state().items)
    if (item.id == "ac-04-demo") renamed = item;
  ASSERT_TRUE(renamed);
  renamed->title = "Renew the parking permit before Friday";
  feed.upsertItem(*renamed);
  // The live item pushed the edited one down, out of the rows built near the view.
  waitFor(
      [&] {
        return scrolledTo("actions.item.ac-04-demo") && showsText("Renew the parking permit before Friday");
      },
      "the edited item");
  EXPECT_EQ(parkingAlive, nullptr) << "the edited item's tile is built again";
  EXPECT_NE(byName("actions.item.ac-04-demo"), nullptr);
  ASSERT_NE(plumberAlive, nullptr);
  EXPECT_EQ(byName("actions.item.ac-03-demo"), plumber);
  g_object_remove_weak_pointer(G_OBJECT(plumber->gobj()), &plumberAlive);
}

// A long timeline builds the rows in and near the view, not the whole list; scrolled to its end, the rows of
// its start are gone again.
TEST_F(ActionsScreenTest, aLongListBuildsOnlyTheRowsNearTheView) {
  json items = json::array();
  for (int i = 0; i < 300; ++i)
    items.push_back({{"type", "action"},
                     {"id", "ac-long-" + std::to_string(i)},
                     {"title", "Follow up on request " + std::to_string(i)},
                     {"status", "pending"},
                     {"category", "Work"},
                     {"created_at", "2030-01-01T10:00:00Z"}});
  gate = [items](const RecordedRequest& request, FakeReply& reply) {
    if (request.method != "GET" || request.path != "/api/v1/me/actions") return true;
    reply.json({{"items", items}, {"nextCursor", nullptr}});
    return false;
  };
  router->go("/actions");
  waitFor([&] { return byName("actions.item.ac-long-0") != nullptr; }, "the first rows");
  const auto built = [&] {
    return findAll(screen(),
                   [](Gtk::Widget& w) {
                     const std::string name = w.get_name();
                     return name.starts_with("actions.item.ac-long-") &&
                            name.find('.', 13) == std::string::npos;
                   })
        .size();
  };
  EXPECT_LT(built(), 40u) << "only the rows near the view";
  ASSERT_NE(scrolledTo("actions.item.ac-long-299"), nullptr)
      << "the last row, once the list is scrolled to it";
  EXPECT_EQ(byName("actions.item.ac-long-0"), nullptr) << "the first rows went once far from view";
  EXPECT_LT(built(), 40u);
}

// A render builds the list again (its sections put back in their places): the next page being asked for
// changes nothing the timeline shows, and renders nothing until it came; once it came, a run's header that
// reads the same is kept.
TEST_F(ActionsScreenTest, theNextPageRendersTheListOnceItCame) {
  const auto page = [](int from, int count) {
    json items = json::array();
    for (int i = from; i < from + count; ++i)
      items.push_back({{"type", "action"},
                       {"id", "ac-page-" + std::to_string(i)},
                       {"title", "Follow up on request " + std::to_string(i)},
                       {"status", "pending"},
                       {"category", "Work"},
                       {"created_at", "2030-01-01T10:00:00Z"}});
    return items;
  };
  auto held = std::make_shared<std::shared_ptr<FakeStream>>();
  gate = [page, held](const RecordedRequest& request, FakeReply& reply) {
    if (request.method != "GET" || request.path != "/api/v1/me/actions") return true;
    if (request.rawQuery.find("cursor=") == std::string::npos) {
      reply.json({{"items", page(0, 20)}, {"nextCursor", "next"}});
    } else {
      // The second page's answer waits for the test.
      *held = reply.stream("application/json");
    }
    return false;
  };
  router->go("/actions");
  waitFor([&] { return byName("actions.item.ac-page-0") != nullptr; }, "the first page");
  settle();
  std::vector<Gtk::Widget*> slots = screen().get_children();
  ASSERT_FALSE(slots.empty());
  auto* headerSlot = dynamic_cast<Gtk::Box*>(slots.front());
  ASSERT_NE(headerSlot, nullptr);
  ASSERT_FALSE(headerSlot->get_children().empty());
  gpointer header = headerSlot->get_children().front()->gobj();
  g_object_add_weak_pointer(G_OBJECT(header), &header);
  // The run's header: the widget before the run's section in the timeline's column.
  Gtk::Widget* section = byName("actions.item.ac-page-0");
  while (section && !dynamic_cast<widgets::PageRows*>(section)) section = section->get_parent();
  ASSERT_NE(section, nullptr);
  const std::vector<Gtk::Widget*> column = section->get_parent()->get_children();
  const auto at = std::find(column.begin(), column.end(), section);
  ASSERT_NE(at, column.begin());
  gpointer runHeader = (*std::prev(at))->gobj();
  g_object_add_weak_pointer(G_OBJECT(runHeader), &runHeader);

  wired.container.read(actionsFeedProvider.notifier()).loadMore();
  waitFor([&] { return *held && (*held)->idle(); }, "the second page asked for");
  settle();
  EXPECT_NE(header, nullptr) << "nothing rendered while the page is on its way";

  (*held)->push(json{{"items", page(20, 5)}, {"nextCursor", nullptr}}.dump());
  (*held)->end();
  waitFor([&] { return scrolledTo("actions.item.ac-page-24") != nullptr; }, "the second page's rows");
  EXPECT_NE(runHeader, nullptr) << "the run's header, which reads the same, is kept";
  if (header) g_object_remove_weak_pointer(G_OBJECT(header), &header);
  if (runHeader) g_object_remove_weak_pointer(G_OBJECT(runHeader), &runHeader);
}

// A page that only adds to the timeline leaves what it shows in place: the column and the sections of the
// first page stay the same widgets and stay mapped (a section taken out and put back is unmapped and mapped
// again, and a screen reader hears every row of it go and come), also the run the page continues.
TEST_F(ActionsScreenTest, aPageThatAddsToTheTimelineKeepsItsSectionsInPlace) {
  const auto page = [](int from, int count) {
    json items = json::array();
    for (int i = from; i < from + count; ++i)
      items.push_back({{"type", "action"},
                       {"id", "ac-page-" + std::to_string(i)},
                       {"title", "Follow up on request " + std::to_string(i)},
                       {"status", "pending"},
                       {"category", "Work"},
                       {"call_sid", "CA-" + std::to_string(i / 10)},
                       {"created_at", "2030-01-01T10:00:00Z"}});
    return items;
  };
  auto held = std::make_shared<std::shared_ptr<FakeStream>>();
  gate = [page, held](const RecordedRequest& request, FakeReply& reply) {
    if (request.method != "GET" || request.path != "/api/v1/me/actions") return true;
    if (request.rawQuery.find("cursor=") == std::string::npos) {
      reply.json({{"items", page(0, 15)}, {"nextCursor", "next"}});
    } else {
      *held = reply.stream("application/json");
    }
    return false;
  };
  router->go("/actions");
  waitFor([&] { return byName("actions.item.ac-page-0") != nullptr; }, "the first page");
  settle();
  const auto sectionOf = [&](const std::string& id) -> Gtk::Widget* {
    Gtk::Widget* widget = byName(id);
    while (widget && !dynamic_cast<widgets::PageRows*>(widget)) widget = widget->get_parent();
    return widget;
  };
  // The first call's run, and the second's, which the next page continues.
  Gtk::Widget* first = sectionOf("actions.item.ac-page-0");
  Gtk::Widget* continued = sectionOf("actions.item.ac-page-10");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(continued, nullptr);
  ASSERT_NE(first, continued);
  gpointer kept[] = {first->gobj(), continued->gobj(), first->get_parent()->gobj()};
  for (gpointer& widget : kept) g_object_add_weak_pointer(G_OBJECT(widget), &widget);
  int unmapped = 0;
  for (Gtk::Widget* section : {first, continued})
    section->signal_unmap().connect([&unmapped] { ++unmapped; });

  wired.container.read(actionsFeedProvider.notifier()).loadMore();
  waitFor([&] { return *held && (*held)->idle(); }, "the second page asked for");
  (*held)->push(json{{"items", page(15, 15)}, {"nextCursor", nullptr}}.dump());
  (*held)->end();
  waitFor([&] { return scrolledTo("actions.item.ac-page-29") != nullptr; }, "the second page's rows");
  settle();
  ASSERT_NE(kept[0], nullptr) << "the first run's section is kept";
  ASSERT_NE(kept[1], nullptr) << "the continued run's section is kept";
  ASSERT_NE(kept[2], nullptr) << "the timeline's column is kept";
  EXPECT_EQ(unmapped, 0) << "the sections shown were taken out and put back";
  EXPECT_TRUE(first->get_mapped());
  EXPECT_TRUE(continued->get_mapped());
  EXPECT_EQ(first->get_parent()->gobj(), kept[2]);
  ASSERT_NE(scrolledTo("actions.item.ac-page-19"), nullptr);
  EXPECT_EQ(sectionOf("actions.item.ac-page-19"), continued) << "the page's rows of the run join its section";
  for (gpointer& widget : kept)
    if (widget) g_object_remove_weak_pointer(G_OBJECT(widget), &widget);
}

TEST_F(ActionsScreenTest, anActorsNumberReadsAsTheSavedContactsName) {
  openActions();
  wired.container.read(actions::selectedActionProvider.notifier()).set(std::nullopt);
  screen().selectView(actions::ActionsViewMode::categorized);
  waitFor([&] { return showsText("Ask Sam about the London trip"); }, "the categories");
  EXPECT_FALSE(showsText("Sam Carter"));
  // Until then the number shows in the one display form of numbers, not as the service stores it, in a
  // number text that lays it out left to right.
  Gtk::Widget* number = findByText(frame_.window(), PhoneNumberService::formatForDisplay("+442079460321"));
  ASSERT_NE(number, nullptr);
  EXPECT_TRUE(reallyVisible(*number));
  EXPECT_NE(dynamic_cast<widgets::PhoneNumberText*>(number), nullptr);
  EXPECT_FALSE(showsText("+442079460321"));
  EXPECT_FALSE(showsText(PhoneNumberService::ltrIsolate("+442079460321")));
  wired.container.read(contactsCacheProvider.notifier())
      .addServerContact(
          ServerContact::fromJson({{"contact_id", "c-sam"},
                                   {"display_name", "Sam Carter"},
                                   {"phone_numbers", json::array({{{"number", "+442079460321"}}})},
                                   {"source", "manual"}}));
  waitFor([&] { return showsText("Sam Carter"); }, "the contact's name");
  // The row's line of who it is about follows the cache in place: the contact's initials in a 16-px avatar.
  bool samShown = false;
  for (actions::OutcomeContactMeta* meta : findAllOf<actions::OutcomeContactMeta>(frame_.window())) {
    if (meta->displayText() != "Sam Carter") continue;
    samShown = true;
    EXPECT_EQ(meta->avatar().diameter(), 16);
    EXPECT_EQ(meta->avatar().initials(), "SC");
  }
  EXPECT_TRUE(samShown);

  // The item's form names the contact too, and its picker lists the known contacts that way.
  clickName("actions.item.ac-07-demo");
  waitFor([&] { return byName("actions.sheet.contact") != nullptr; }, "the form");
  EXPECT_NE(findByText(*byName("actions.sheet.contact"), "Sam Carter"), nullptr);
  clickName("actions.sheet.contact");
  waitFor([&] { return byName("actions.contact_picker.+442079460321") != nullptr; }, "the picker");
  Gtk::Widget* sam = byName("actions.contact_picker.+442079460321");
  EXPECT_NE(findByText(*sam, "Sam Carter"), nullptr);
  EXPECT_NE(findByText(*sam, PhoneNumberService::ltrIsolate("+44 20 7946 0321")), nullptr);
  EXPECT_NE(byName("actions.contact_picker.Personal"), nullptr) << "the personal one among them";
  picture("contact-picker-wide-light");
}

TEST_F(ActionsScreenTest, anActionOpenedFromATranscriptRowReachesItsSheet) {
  openActions();
  ToolItem item{.entity = "action", .id = "ac-02-demo", .title = "Confirm the deposit for the table"};
  item.record = {{"type", "action"},
                 {"id", "ac-02-demo"},
                 {"title", "Confirm the deposit for the table"},
                 {"category", "Work"},
                 {"created_at", "2024-03-01T10:00:00Z"}};
  const widgets::ToolItemNavigation navigation{&router->rootNavigator(),
                                               [this](const std::string& to, std::any) { router->push(to); }};
  engine::AliveToken alive;
  engine::spawn(widgets::openToolItem(wired.container.ref(), texts, screen(), navigation, item), alive,
                "tool item");
  waitFor([&] { return byName("actions.sheet") != nullptr && showsText("Edit action item"); }, "the sheet");
  clickName("actions.sheet.cancel");
  waitFor([&] { return byName("actions.sheet") == nullptr; }, "the sheet closed");
}

TEST_F(ActionsScreenTest, theFilterSheetNarrowsTheListsAndARecurringDeleteAsksItsScope) {
  openActions();
  clickName("activity.filter");
  waitFor([&] { return byName("actions.filter.due.0") != nullptr; }, "the filter sheet");
  picture("filter-wide-light");
  clickName("actions.filter.due.0");
  waitFor([&] { return wired.container.read(actionsFilterProvider).dueDate == DueDateFilter::overdue; },
          "the filter");
  waitFor([&] { return showsText("Book the plumber for the kitchen sink") && !showsText("Team stand-up"); },
          "the overdue items alone");
  EXPECT_FALSE(showsText("Send the Friday menu to Jonas"));
  wired.container.read(actionsFilterProvider.notifier()).set(ActionsFilter{});
  waitFor([&] { return showsText("Team stand-up"); }, "the whole feed again");

  // The series header's Delete asks which occurrences go: from a header, this one or all.
  Gtk::Widget* series = byName("actions.series.st-00-demo");
  ASSERT_NE(series, nullptr);
  series->grab_focus();
  key(GDK_KEY_Delete);
  waitFor([&] { return byName("recurrence.scope.all") != nullptr; }, "the scope question");
  EXPECT_EQ(byName("recurrence.scope.this_and_future"), nullptr) << "a series header offers two scopes";
  picture("scope-wide-light");
  clickName("recurrence.scope.all");
  waitFor([&] { return !requestsTo("DELETE", "/api/v1/me/events/st-00-demo").empty(); }, "the delete");
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/events/st-00-demo").back().query,
            (engine::http::QueryParameters{{"delete_scope", "all"}}));
  waitFor([&] { return !showsText("Team stand-up"); }, "the series gone");
}

// A new account's list is the first-use guide: the workflow the user chose at onboarding first, each row
// leading to its start.
TEST_F(ActionsScreenTest, anEmptyListGuidesToTheWorkflowsInTheOrderTheUserPreferred) {
  service.onGet("/api/v1/me/actions", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"items", json::array()}, {"next_cursor", nullptr}});
  });
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"user_id", "u1"}, {"preferred_capabilities", {"meeting_recorder"}}});
  });
  router->go("/actions");
  waitFor([&] { return byName("actions.empty.ai_receptionist") != nullptr; }, "the guide's rows");
  std::vector<std::string> order;
  for (Gtk::Widget* row : findAll(*byName("actions.empty"), [](Gtk::Widget& w) {
         return std::string(w.get_name()).rfind("actions.empty.", 0) == 0;
       }))
    order.push_back(row->get_name());
  EXPECT_EQ(order, (std::vector<std::string>{"actions.empty.meeting_recorder",
                                             "actions.empty.ai_receptionist", "actions.empty.ai_assistant"}));
  EXPECT_TRUE(showsText("No outcomes yet"));
  pictures("first-use-guide");
  clickName("actions.empty.ai_receptionist");
  waitFor([&] { return router->state().location() == "/inbound-agent-templates"; }, "the templates");
}

class ActionsScreenInArabic : public ActionsScreenTest {
 protected:
  ActionsScreenInArabic() : ActionsScreenTest("ar") {}
};
class ActionsScreenInJapanese : public ActionsScreenTest {
 protected:
  ActionsScreenInJapanese() : ActionsScreenTest("ja") {}
};

TEST_F(ActionsScreenInArabic, theTimelineReadsRightToLeft) {
  openActions();
  picture("timeline-ar-wide-light");
  screen().selectView(actions::ActionsViewMode::categorized);
  waitFor([&] { return byName("actions.category.Work") != nullptr; });
  picture("categorized-ar-wide-light");

  // Right to left the badge takes the right-hand corner and the count the left-hand one.
  screen().enterSelectMode();
  screen().toggleSelected("ac-01-demo");
  screen().toggleSelected("ac-03-demo");
  settle();
  Gtk::Widget* row = scrolledTo("actions.item.ac-01-demo");
  ASSERT_NE(row, nullptr);
  const actions::DragImage image = actions::drawDragImage(*row, *texts, 2, 40, 20);
  ASSERT_TRUE(image.layout.countPill.has_value());
  EXPECT_LT(image.layout.countPill->x, image.layout.badge.x);
  dragPicture(image, theme::AppTheme::colorsOf(*row), "drag-image-ar-light");
}

TEST_F(ActionsScreenInJapanese, theTimelineInJapanese) {
  openActions();
  picture("timeline-ja-wide-light");
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

// The quick-actions button never covers a field of the detail pane's forms, an event's or an item's,
// wherever the form is scrolled to; with no form beside the list it shows again.
TEST_F(ActionsScreenTest, theQuickActionsButtonKeepsOffTheDetailForms) {
  openActions();
  const auto fab = [&] { return byName("quick-actions.fab"); };
  for (const std::string id : {"ev-03-demo", "ac-04-demo"}) {
    SCOPED_TRACE(id);
    waitFor([&] { return byName("actions.item." + id) != nullptr; }, "the row");
    clickName("actions.item." + id);
    const std::string pane = (id.starts_with("ev-") ? "event-detail-" : "action-detail-") + id;
    waitFor([&] { return byName(pane) != nullptr; }, "the pane");
    settle();
    auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(byName(pane));
    ASSERT_NE(scroller, nullptr);
    Glib::RefPtr<Gtk::Adjustment> v = scroller->get_vadjustment();
    for (double at = v->get_lower();; at += 40) {
      v->set_value(std::min(at, v->get_upper() - v->get_page_size()));
      settle();
      EXPECT_EQ(fieldsUnder(frame_.window(), fab()), "") << "scrolled to " << v->get_value();
      if (at >= v->get_upper() - v->get_page_size()) break;
    }
    v->set_value(v->get_lower());
    settle();
    frame_.screenshot("actions", "pane-quick-actions-" + id);
  }
  std::vector<Gtk::Widget*> layouts = findAll(frame_.window(), [](Gtk::Widget& w) {
    return dynamic_cast<adaptive::MasterDetailLayout*>(&w) != nullptr && reallyVisible(w);
  });
  ASSERT_FALSE(layouts.empty());
  dynamic_cast<adaptive::MasterDetailLayout*>(layouts.front())->closeButton().clicked();
  waitFor([&] { return fab() && reallyVisible(*fab()); }, "the button without a form");
}

}  // namespace
}  // namespace velmora::testing
