/*
 * Builds the call plan page in one pass: a card of rows that lead to the plan's sections, then a
 * card with the tools tile. The page has no fields of its own; the wizard is read during
 * construction, so changed counts show once the page is built again. Navigation is left to
 * wizardSectionRow() and the tools picker to the callback.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_plan_page.h"

#include <string>
#include <vector>

#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"

namespace velmora::jobs {

CreateJobPlanPage::CreateJobPlanPage(const CreateJobPage& wizard, std::function<void()> pickTools)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  const AppLocalizations& t = *wizard.texts;
  const CreateJobDraft& draft = wizard.draft;
  const auto count = [](std::size_t n) { return std::to_string(n); };
  // A section with no entries still gets its row, with the count "0". The limits row passes no
  // count.
  std::vector<Gtk::Widget*> rows = {
      wizardSectionRow(wizard, t.jobsTemplateQuestionsTitle(), count(draft.questions.size()),
                       widgets::Glyph::question, TaskSection::questions, "questions"),
      wizardSectionRow(wizard, t.jobsTemplateDataFieldsTitle(), count(draft.dataFields.size()),
                       widgets::Glyph::clipboardText, TaskSection::data, "data"),
      wizardSectionRow(wizard, t.jobsTemplateOutcomesTitle(), count(draft.outcomes.size()),
                       widgets::Glyph::checkSquare, TaskSection::outcomes, "outcomes"),
      wizardSectionRow(wizard, t.jobsTabConstraints(), std::nullopt, widgets::Glyph::shield,
                       TaskSection::limits, "limits")};
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  auto* tools = Gtk::make_managed<widgets::IntegrationToolsTile>(
      wizard.ref, wizard.texts,
      widgets::IntegrationToolsTileOptions{.choice = draft.mcpServerSelections,
                                           .onTap = std::move(pickTools)});
  // focusWizardControl() can be given this id; it then moves from the tile to the tile's inner
  // row.
  widgets::setAutomationId(*tools, "call-task-integration-tools");
  // The vector type is spelled out because make_managed() forwards its arguments and cannot deduce
  // a type from a bare braced list.
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{tools}), Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
