/*
 * Reads the providers once and turns their values into four setup steps, shown as tiles in a card
 * below the empty state. Three steps are marked done from those values; the fourth starts a call
 * with the number found at the same time. Nothing here listens for later changes, so the column
 * shows the state at building until the caller builds it again.
 */
#include "clientcore/features/conversations/widgets/dashboard_checklist.h"

#include <gtkmm/box.h>

#include <functional>
#include <vector>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/softphone_call.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/conversations/state/contact_check.h"
#include "clientcore/features/conversations/widgets/conversation_feed_row.h"

namespace velmora::conversations {

using theme::TextRole;

Gtk::Widget* dashboardChecklist(const ChecklistContext& context) {
  const AppLocalizations& t = *context.texts;
  // The callbacks below capture the router, container and host themselves and not `context`, which
  // needs to live only through this call. Those three objects must outlive the column.
  engine::Ref& ref = context.ref;
  engine::Router& router = context.router;
  Gtk::Widget& host = context.host;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_margin_start(16);
  column->set_margin_end(16);
  column->set_margin_bottom(24);
  widgets::setAutomationId(*column, "dashboard.checklist");
  column->pack_start(*Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
                         .title = t.activityEmptyTitle(),
                         .message = t.activityEmptyMessage(),
                         .actionLabel = t.activityEmptyOpenBuild(),
                         .onAction = [&router] { router.go(routes::build.str()); }}),
                     Gtk::PACK_SHRINK);
  auto* heading = Gtk::make_managed<widgets::AppSectionHeader>(t.activitySetupTitle());
  widgets::markHeading(heading->titleView());
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  const auto subscriptions = ref.read(subscriptionsProvider);
  const auto registered = ref.read(registeredNumbersProvider);
  const auto aiNumbers = ref.read(aiNumbersProvider);
  // Without a value, the first test fails and the step counts as not done; it also keeps the
  // second from dereferencing nothing. The line below guards its list the same way.
  const bool plan = subscriptions.valueOrNull() && subscriptions.valueOrNull()->hasEntitledPaidPlan();
  const bool number = registered.valueOrNull() && !registered.valueOrNull()->registeredNumbers.empty();
  // Stays empty when the AI numbers have no value or include no default one; the last step's tap
  // tests for that.
  std::string dialIn;
  if (const AINumbersData* numbers = aiNumbers.valueOrNull())
    if (const auto entry = numbers->defaultNumber()) dialIn = entry->number;
  const engine::AsyncValue<bool> contactCheck = ref.read(contactCheckProvider);
  // Two separate questions: whether the check has a value, and whether that value is true. A check
  // that ended in false is present but must not mark the step done.
  const bool saved = contactCheck.valueOrNull() && *contactCheck.valueOrNull();
  struct Step {
    widgets::Glyph icon;
    std::string title;
    bool done;
    std::function<void()> tap;
  };
  // The last step's `done` is a constant false, since none of the values read above tells whether
  // a call was made; it keeps its chevron and its action.
  const std::vector<Step> steps = {
      {widgets::Glyph::creditCard, t.workflowChoosePlan(), plan, [&router] { router.go("/profile?tab=1"); }},
      {widgets::Glyph::phone, t.dashboardScreenStepRegisterNumberTitle(), number,
       [&router] { router.go("/profile?tab=2"); }},
      {widgets::Glyph::addressBook, t.dashboardScreenStepAddAiContactTitle(), saved,
       [&router] { router.go("/profile?tab=0"); }},
      {widgets::Glyph::headset, t.dashboardScreenStepStartTalkingTitle(), false,
       [&host, &container = context.container, texts = context.texts, dialIn] {
         // `dialIn` was copied when the list was built, so a number that arrives later is used
         // only by a newly built list. The captured shared pointer keeps the texts alive for this
         // message.
         if (dialIn.empty()) {
           widgets::AppNotificationOverlay::show(host,
                                                 texts->dashboardDashboardscreenNoAiNumberAvailableYet());
           return;
         }
         // No program on this desktop takes a tel: link: the app's own softphone dials the assistant.
         widgets::callWithSoftphone(host, container, *texts, dialIn);
       }},
  };
  std::vector<Gtk::Widget*> rows;
  for (const Step& step : steps) {
    // Stays null for an open step. Together with `chevron` below, a tile shows either the done
    // mark or the chevron, not both.
    Gtk::Widget* trailing = nullptr;
    if (step.done) {
      auto* doneRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      Gtk::Image* mark = widgets::makeGlyph(widgets::Glyph::check, 16);
      theme::setCssClass(*mark, theme::css::kSuccessText);
      doneRow->pack_start(*mark, Gtk::PACK_SHRINK);
      doneRow->pack_start(
          *feedLine(t.activitySetupStepDone(), TextRole::labelMedium, theme::css::kSuccessText),
          Gtk::PACK_SHRINK);
      trailing = doneRow;
    }
    // The tap is passed for done steps too, so a finished step still opens its page, for example
    // to change the plan.
    rows.push_back(
        Gtk::make_managed<widgets::AppListTile>(t, widgets::AppListTileOptions{.icon = step.icon,
                                                                               .title = step.title,
                                                                               .trailing = trailing,
                                                                               .chevron = !step.done,
                                                                               .onTap = step.tap}));
  }
  column->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  return column;
}

}  // namespace velmora::conversations
