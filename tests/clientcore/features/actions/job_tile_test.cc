// The call-task card of the activity feed in a real window: what it shows for each kind of item (status,
// recipients before and after the first call, category, the contact, muted once the task ended), that a
// click opens it, and that every way of deleting (the context menu, the Delete key, the action assistive
// technology offers) asks first and deletes only when confirmed.
#include "clientcore/features/actions/widgets/job_tile.h"

#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/menuitem.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::testing {
namespace {

using actions::JobTile;
using actions::JobTileOptions;

// Builds the feed item that the tests here give to JobTile; type and id stay fixed, so cases
// differ in status, counts, category, actor and title. The default leaves the category empty and
// the actor unset but fills in a title, so an untitled item has to pass "" explicitly as the sixth
// argument.
ActionResponse jobItem(std::optional<std::string> status, std::int64_t total, std::int64_t completed,
                       std::string category = "", std::optional<std::string> actor = std::nullopt,
                       std::string title = "Call three caterers for quotes") {
  ActionResponse item;
  item.type = "job";
  item.id = "jb-1";
  item.title = std::move(title);
  item.status = std::move(status);
  item.totalTargets = total;
  item.completedTargets = completed;
  item.category = std::move(category);
  item.actor = std::move(actor);
  return item;
}

// Looked up on the first call and kept in a function-local static, so the tiles built with it
// share one English catalogue. Pictures looks up its own catalogue because it changes the locale.
std::shared_ptr<const AppLocalizations> texts() {
  static const std::shared_ptr<const AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return en;
}

// Text counts as shown only if its widget is found and also really visible; a label that is in the
// tree but hidden counts as not shown. The `hidden` expectations therefore hold for both absent
// and invisible text.
bool shows(Gtk::Widget& root, const std::string& text) {
  Gtk::Widget* found = findByText(root, text);
  return found && reallyVisible(*found);
}

// The button of the open dialog whose label is `label`.
Gtk::Button* dialogButton(PageTestWindow& window, const std::string& label) {
  // Without an open dialog the answer is nullptr, not a failure, so the caller can poll this
  // function until the dialog has come up.
  Gtk::Widget* layer = window.topModal();
  if (!layer) return nullptr;
  // The match may be a label inside the button, so the search climbs from it to the nearest
  // Gtk::Button. Text that sits in no button ends the climb at the null parent.
  for (Gtk::Widget* at = findByText(*layer, label); at; at = at->get_parent()) {
    if (auto* button = dynamic_cast<Gtk::Button*>(at)) return button;
  }
  return nullptr;
}

// The expected strings come from window.texts() while the tile draws from texts(), so both have to
// be English for the comparisons to mean anything.
TEST(JobTile, WhatItShowsForEachKindOfItem) {
  PageTestWindow window(800, 600);
  const AppLocalizations& t = window.texts();
  struct Case {
    const char* what;
    ActionResponse item;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
    bool muted;
  };
  // The rows pin down which count appears. With 1 of 3 finished it is the progress; with 0 of 3 a
  // queued item shows the recipient count but a running one the progress; a single recipient gets
  // neither. A category displaces the actor, which shows when the category is empty. Muting
  // follows the status and not the counts: "archived" with 2 of 2 finished stays unmuted.
  const std::vector<Case> cases{
      {"running, progress after the first call",
       jobItem("in_progress", 3, 1, "Work", "Personal"),
       {t.jobStatusInProgress(), t.jobsHomeProgress(1, 3), "Work"},
       {"Personal"},
       false},
      {"queued, nothing finished: the recipients",
       jobItem("queued", 3, 0),
       {t.jobStatusQueued(), t.jobsDetailRecipientCount(3)},
       {t.jobsHomeProgress(0, 3)},
       false},
      {"calling, nothing finished: the progress",
       jobItem("in_progress", 3, 0),
       {t.jobsHomeProgress(0, 3)},
       {t.jobsDetailRecipientCount(3)},
       false},
      {"one recipient: no count",
       jobItem("completed", 1, 1, "", "Dana Whitfield"),
       {t.jobStatusCompleted(), "Dana Whitfield"},
       {t.jobsHomeProgress(1, 1), t.jobsDetailRecipientCount(1)},
       true},
      {"no status: a draft", jobItem(std::nullopt, 0, 0), {t.jobStatusDraft()}, {}, false},
      {"a status the client does not know", jobItem("archived", 2, 2), {t.jobStatusUnknown()}, {}, false},
      {"cancelled, untitled",
       jobItem("cancelled", 0, 0, "", std::nullopt, ""),
       {t.jobStatusCancelled(), t.jobDetailScreenJobDefaultTitle()},
       {},
       true},
  };
  for (const Case& c : cases) {
    auto& tile = window.show(Gtk::make_managed<JobTile>(texts(), c.item, JobTileOptions{}));
    for (const std::string& text : c.shown) EXPECT_TRUE(shows(tile, text)) << c.what << ": " << text;
    for (const std::string& text : c.hidden) EXPECT_FALSE(shows(tile, text)) << c.what << ": " << text;
    // Found by automation id and not by text, because an untitled item displays the default title
    // instead of its own.
    Gtk::Widget* title = widgets::findByAutomationId(tile, "job.tile.title");
    ASSERT_NE(title, nullptr) << c.what;
    EXPECT_EQ(title->get_style_context()->has_class(std::string(theme::css::kTextSecondary)), c.muted)
        << c.what;
    // The accessible name sits on the inner target, and an empty title has to be announced as the
    // default title, not as an empty name.
    EXPECT_EQ(accessibleName(tile.target()),
              c.item.title.empty() ? t.jobDetailScreenJobDefaultTitle() : c.item.title)
        << c.what;
  }
}

// A single tile goes through all the ways in turn, so the counters add up across them and a
// deletion that ran twice or too early shows up in the next comparison.
TEST(JobTile, AClickOpensItAndEveryWayOfDeletingAsksFirst) {
  PageTestWindow window(800, 600);
  const AppLocalizations& t = window.texts();
  int opened = 0;
  int deleted = 0;
  auto& tile =
      window.show(Gtk::make_managed<JobTile>(texts(), jobItem("completed", 3, 3),
                                             JobTileOptions{.onTap = [&] { ++opened; },
                                                            .onDelete = [&] { ++deleted; },
                                                            .navigator = &window.router().rootNavigator()}));
  tile.target().tap();
  EXPECT_EQ(opened, 1);
  window.activate();
  // Focus is taken again before each press, since the dialog of the previous way may have moved it
  // and the key would then not reach the tile.
  const auto key = [&](guint keyval) {
    tile.target().grab_focus();
    pressKey(window.window(), keyval);
    window.settle();
  };

  // The accessible object belongs to the widget and is borrowed here without a reference, so it is
  // valid only while the tile lives; one of the ways below uses it again.
  AtkObject* node = gtk_widget_get_accessible(GTK_WIDGET(tile.target().gobj()));
  ASSERT_TRUE(ATK_IS_ACTION(node));
  // Asserted and not merely expected, because the names at index 0 and 1 are read next and the
  // action at index 1 is triggered later.
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(node)), 2);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(node), 0), "click");
  EXPECT_EQ(std::string(atk_action_get_name(ATK_ACTION(node), 1)), t.jobsDetailDeleteCampaign());

  // `start` only sets the deletion going; `confirm` decides which dialog button the loop presses
  // afterwards.
  struct Way {
    const char* what;
    std::function<void()> start;
    bool confirm;
  };
  const std::vector<Way> ways{
      {"the Delete key, cancelled", [&] { key(GDK_KEY_Delete); }, false},
      {"the Delete key, confirmed", [&] { key(GDK_KEY_Delete); }, true},
      {"assistive technology's action", [&] { atk_action_do_action(ATK_ACTION(node), 1); }, true},
      {"the context menu",
       [&] {
         key(GDK_KEY_Menu);
         window.settle();
         Gtk::MenuItem* item = nullptr;
         // A GTK menu pops up in a toplevel of its own, so the entry is looked for in every
         // toplevel and the first match is kept.
         for (Gtk::Window* shown : Gtk::Window::list_toplevels()) {
           if (!item)
             item = dynamic_cast<Gtk::MenuItem*>(widgets::findByAutomationId(*shown, "job.tile.delete"));
         }
         // A failed assertion leaves only this lambda, not the test; the wait for the dialog in
         // the loop below then reports the way as failed.
         ASSERT_NE(item, nullptr);
         item->activate();
       },
       true},
  };
  int expected = 0;
  for (const Way& way : ways) {
    way.start();
    // The dialog comes up through the main loop, so the loop runs until its delete button can be
    // found.
    ASSERT_TRUE(runMainLoopUntil([&] {
      return dialogButton(window, t.jobsDetailDeleteCampaign()) != nullptr;
    })) << way.what;
    EXPECT_TRUE(shows(*window.topModal(), t.jobsJobdetailscreenDeleteJob())) << way.what;
    EXPECT_TRUE(shows(*window.topModal(), t.jobsDetailDeleteConfirmBody())) << way.what;
    EXPECT_EQ(deleted, expected) << way.what << ": nothing deleted while it asks";
    Gtk::Button* answer = dialogButton(window, way.confirm ? t.jobsDetailDeleteCampaign() : t.commonCancel());
    ASSERT_NE(answer, nullptr) << way.what;
    answer->clicked();
    // Raised only for a confirmed way, so after the four ways the expected count is 0, 1, 2 and 3.
    if (way.confirm) ++expected;
    ASSERT_TRUE(runMainLoopUntil([&] { return window.topModal() == nullptr; })) << way.what;
    // Closing the dialog and running the handler need not fall in the same turn of the main loop,
    // so the loop settles before the count is compared.
    window.settle();
    EXPECT_EQ(deleted, expected) << way.what;
  }
}

// Pictures of a few tiles (build/screenshots/jobs/): light and dark, compact and wide, Arabic and Japanese.
TEST(JobTile, Pictures) {
  for (const char* locale : {"en", "ar", "ja"}) {
    // Set before the window and its tiles are built. It is not tied to a window, so it is put back
    // to English after the loop for tests that run later in the same process.
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    const std::shared_ptr<const AppLocalizations> shown =
        i18n::lookupAppLocalizations(i18n::parseLocaleTag(locale));
    PageTestWindow window(1024, 520);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    for (const ActionResponse& item :
         {jobItem("in_progress", 3, 1, "Work", "+14155550123"), jobItem("queued", 12, 0, "Clients"),
          jobItem("completed", 1, 1, "", "Dana Whitfield", "Confirm Saturday's colour appointments"),
          jobItem(std::nullopt, 0, 0, "", std::nullopt, "")}) {
      column->pack_start(*Gtk::make_managed<JobTile>(shown, item, JobTileOptions{.onTap = [] {}}),
                         Gtk::PACK_SHRINK);
    }
    column->set_margin_start(16);
    column->set_margin_end(16);
    column->set_margin_top(16);
    window.show(column);
    const std::string tag = std::string(locale) == "en" ? "" : std::string("-") + locale;
    for (const bool compact : {false, true}) {
      // Only English is drawn compact as well: four pictures for it and two each for Arabic and
      // Japanese, eight in all, with names such as job-tile-ar-wide-dark.
      if (!tag.empty() && compact) continue;
      window.resize(compact ? 420 : 1024, 520);
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        window.theme().setMode(mode);
        window.settle();
        writeScreenshot(window.window(), "jobs",
                        "job-tile" + tag + (compact ? "-compact" : "-wide") +
                            (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
  }
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
}

// The options are empty, so there is no tap handler either, yet one accessible action remains; it
// is the delete handler that adds the second.
TEST(JobTile, WithoutADeleteHandlerItOffersNoDeletion) {
  PageTestWindow window(800, 600);
  auto& tile = window.show(Gtk::make_managed<JobTile>(texts(), jobItem("queued", 2, 0), JobTileOptions{}));
  AtkObject* node = gtk_widget_get_accessible(GTK_WIDGET(tile.target().gobj()));
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(node)), 1);
  window.activate();
  tile.target().grab_focus();
  pressKey(window.window(), GDK_KEY_Delete);
  // A dialog would open through the main loop, so without settling first the check below could
  // pass too early.
  window.settle();
  EXPECT_EQ(window.topModal(), nullptr);
}

}  // namespace
}  // namespace velmora::testing
