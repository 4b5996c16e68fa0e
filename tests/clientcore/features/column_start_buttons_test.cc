// The text buttons that stand alone in a column of the features' parts (the undo of a scheduled plan change,
// the step that stops an overlapping plan, an attempt's way to its conversation, a list editor's add) start
// what they show, their label or the icon before it, where the column's texts start, in both directions of
// writing; each picture goes to build/screenshots/column-edges/.

#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"
#include "clientcore/features/billing/widgets/pending_change_card.h"
#include "clientcore/features/jobs/widgets/editors/inline_list_editor.h"
#include "clientcore/features/jobs/widgets/job_result_views.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/column_edges.h"
#include "tests/support/gtk_input.h"

namespace velmora {
namespace {

using testing::PageTestWindow;

// A part as a page shows it, and its text button.
struct Built {
  Gtk::Widget* part = nullptr;
  Gtk::Button* button = nullptr;
};

struct Case {
  const char* name;
  std::function<Built(PageTestWindow&)> build;
};

Gtk::Button* named(Gtk::Widget& root, const std::string& name) {
  return dynamic_cast<Gtk::Button*>(testing::findByName(root, name));
}

// A list editor's row of text, for a list that starts with one item.
class TextRow : public jobs::InlineListRow<std::string> {
 public:
  TextRow() { pack_start(label_, Gtk::PACK_SHRINK); }
  void take(const std::string& item) override { label_.set_text(item); }

 private:
  Gtk::Label label_;
};

std::vector<Case> cases() {
  return {
      {"pending change undo",
       [](PageTestWindow& window) {
         ProfileSubscription subscription;
         subscription.planId = "pro";
         subscription.platform = "stripe";
         subscription.pendingPlanId = "starter";
         auto* card = Gtk::make_managed<billing::PendingChangeCard>(window.texts(), subscription,
                                                                    billing::PendingChangeCardOptions{});
         return Built{card, named(*card, "billing.pending_change.undo")};
       }},
      {"overlapping plan step",
       [](PageTestWindow& window) {
         const OverlappingPlan stripe{
             .provider = BillingProvider::stripe, .planId = "pro", .action = OverlapAction::cancel};
         const OverlappingPlan apple{.provider = BillingProvider::apple,
                                     .chainId = "a",
                                     .planId = "plus",
                                     .action = OverlapAction::storeManage};
         auto* card = Gtk::make_managed<billing::OverlappingPlansNotice>(
             window.texts(), std::vector<OverlappingPlan>{stripe, apple}, billing::OverlappingPlansOptions{});
         return Built{card, named(*card, "billing.overlapping_plans.stripe.action")};
       }},
      {"attempt conversation",
       [](PageTestWindow& window) {
         JobTarget target;
         target.targetId = "t1";
         target.phone = "+13125550186";
         target.attempts = std::vector<JobAttempt>{
             JobAttempt{.attemptNumber = 1, .disposition = "answered", .conversationId = "c1"}};
         Gtk::Widget* timeline =
             jobs::makeAttemptsTimeline(window.texts(), target, [](const std::string&) {});
         return Built{timeline, named(*timeline, "jobs.attempt.1.conversation")};
       }},
      {"list editor add",
       [](PageTestWindow& window) {
         auto* editor = Gtk::make_managed<jobs::InlineListEditor<std::string>>(
             window.texts(),
             jobs::InlineListEditorOptions<std::string>{
                 .items = {"When can you come?"},
                 .texts = {.label = "Questions", .showLabel = true, .addLabel = "Add a question"},
                 .itemBuilder = [](const std::string&, std::function<void(std::string)>) {
                   return Gtk::make_managed<TextRow>();
                 }});
         return Built{editor, &editor->addButton()};
       }},
  };
}

TEST(ColumnStartButtons, TheFeaturesStandaloneTextButtonsStartWhereTheirColumnsTextsStart) {
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    const bool ltr = direction == Gtk::TEXT_DIR_LTR;
    const Gtk::TextDirection before = Gtk::Widget::get_default_direction();
    Gtk::Widget::set_default_direction(direction);
    for (const Case& c : cases()) {
      SCOPED_TRACE(std::string(c.name) + (ltr ? " ltr" : " rtl"));
      PageTestWindow window(600, 700);
      // A page's column: 16 px from the window's edges.
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      column->set_margin_start(16);
      column->set_margin_end(16);
      const Built built = c.build(window);
      ASSERT_NE(built.part, nullptr);
      ASSERT_NE(built.button, nullptr);
      column->pack_start(*built.part, Gtk::PACK_SHRINK);
      window.show(column);
      ASSERT_TRUE(built.button->get_mapped());
      Gtk::Widget* content = built.button->get_child();
      ASSERT_NE(content, nullptr);
      Gtk::Box* own = testing::columnOf(*built.button);
      ASSERT_NE(own, nullptr);
      Gtk::Widget* text = testing::firstOtherPart(*own, *built.button);
      ASSERT_NE(text, nullptr) << "the button's column shows something else";
      EXPECT_EQ(testing::startInColumn(*content, *own), testing::startInColumn(*text, *own))
          << "what the button shows starts where its column's first part does";
      EXPECT_EQ(testing::startInColumn(*text, *own), 0);
      // The face reaches into the gutter and stays inside the page's 16 px.
      EXPECT_LT(testing::startInColumn(*built.button, *own), 0);
      EXPECT_GE(testing::startInColumn(*built.button, *column), -16);
      std::string picture = c.name;
      std::replace(picture.begin(), picture.end(), ' ', '-');
      testing::writeScreenshot(window.window(), "column-edges", picture + (ltr ? "-ltr" : "-rtl"));
    }
    Gtk::Widget::set_default_direction(before);
  }
}

}  // namespace
}  // namespace velmora
