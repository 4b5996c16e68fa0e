/*
 * Turns one section of the call plan into a card of plain rows. The constructor picks the draft's
 * list by section and feeds each entry to one lambda, which fills in the variables and collects
 * the tile; the card is made once all rows are known. The draft is read only during construction,
 * so later changes show when the page is next built.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_list_page.h"

#include <string>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"

namespace velmora::jobs {

// The wizard is used here and not kept, since no row has a handler that would need it later.
CreateJobListPage::CreateJobListPage(const CreateJobPage& wizard, TaskSection section)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  const AppLocalizations& t = *wizard.texts;
  const CreateJobDraft& draft = wizard.draft;
  const TextMap values = withRecipientValues(draft, draft.variableValues);
  std::vector<Gtk::Widget*> rows;
  // Only the title has its variables replaced; a subtitle is shown as it was passed in.
  const auto row = [&](const std::string& title, std::optional<std::string> subtitle) {
    rows.push_back(Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = substituteVariables(title, values),
                                       .subtitle = std::move(subtitle),
                                       .subtitleMaxLines = 3}));
  };
  switch (section) {
    case TaskSection::questions:
      for (const JobQuestion& one : draft.questions) row(one.question, one.purpose);
      break;
    case TaskSection::data:
      for (const JobDataField& one : draft.dataFields) {
        // The label made from the key stands in when the field has no description.
        row(one.description.value_or(keyLabel(draft.selectedTemplate, one.key)),
            one.type ? std::optional(jobDataFieldTypeLabel(t, *one.type)) : std::nullopt);
      }
      break;
    case TaskSection::outcomes:
      for (const JobOutcome& one : draft.outcomes) {
        row(one.description.value_or(keyLabel(draft.selectedTemplate, one.outcome)), one.nextAction);
      }
      break;
    // Every section other than the three above shows the limits.
    default: {
      const JobConstraints& limits = draft.constraints;
      // An absent list counts as an empty one. Both kinds of limit go into the same card without a
      // heading between them, what not to share first.
      for (const std::string& one : limits.doNotShare.value_or(std::vector<std::string>{}))
        row(one, std::nullopt);
      for (const std::string& one : limits.doNotDiscuss.value_or(std::vector<std::string>{}))
        row(one, std::nullopt);
      break;
    }
  }
  // Without entries there would be an empty card, so the section's title takes its place.
  if (rows.empty()) {
    pack_start(*wizardText(sectionTitle(t, section), theme::TextRole::bodyMedium, theme::css::kTextSecondary),
               Gtk::PACK_SHRINK);
    return;
  }
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
             Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
