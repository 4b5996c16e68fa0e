/*
 * Builds the recipients page from top to bottom in its constructor: the count, the chips, the
 * search with its error, the paste field and the preview of the paste. The page keeps a copy of
 * the wizard handle, whose draft and marks are shared with the other pages, so it holds no
 * recipient data of its own. Choices leave through the `select` callback. What the user types sits
 * in controllers owned by the marks, not in the fields built here.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_people_page.h"

#include <utility>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/recipient_search_field.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/jobs/widgets/create_job/recipient_chips.h"

namespace velmora::jobs {

// The order of the calls is the order on screen, since each helper packs its widgets at the end of
// this box.
CreateJobPeoplePage::CreateJobPeoplePage(const CreateJobPage& wizard, Select select)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), wizard_(wizard) {
  const AppLocalizations& t = *wizard_.texts;
  pack_start(
      *wizardFormLabel(t.jobsDetailRecipientCount(static_cast<std::int64_t>(wizard_.draft.targets.size()))),
      Gtk::PACK_SHRINK);
  recipientChips();
  searchAndPaste(std::move(select));
  // The preview is optional: without one the page ends at the paste field.
  if (wizard_.marks.preview) pastePreview(*wizard_.marks.preview);
}

void CreateJobPeoplePage::recipientChips() {
  // Without recipients there is no chip container either, so a lookup of "create_job.people.chips"
  // finds nothing.
  if (wizard_.draft.targets.empty()) return;
  pack_start(*Gtk::make_managed<RecipientChips>(wizard_), Gtk::PACK_SHRINK);
}

void CreateJobPeoplePage::searchAndPaste(Select select) {
  // Contacts and recent calls and texts, or a typed number; a choice closes nothing, clears the search and
  // takes the keyboard out of it.
  const AppLocalizations& t = *wizard_.texts;
  // The controller comes from the marks, so the typed number is not lost when a render replaces
  // this page. Autofocus is off because focusWizardControl() decides where the focus lands.
  auto* search = Gtk::make_managed<RecipientSearchField>(
      wizard_.texts, wizard_.context, wizard_.container,
      RecipientSearchFieldOptions{.onSelected = std::move(select),
                                  .purpose = RecipientPurpose::job,
                                  .chosen =
                                      [&draft = wizard_.draft] {
                                        // Built anew on each call from the draft, held by
                                        // reference, so the search sees the recipients as they are
                                        // then and not as they were when the page was built.
                                        std::vector<std::string> phones;
                                        for (const CreateJobTarget& one : draft.targets)
                                          phones.push_back(one.phone);
                                        return phones;
                                      },
                                  .controller = wizard_.marks.number,
                                  .automationId = "create_job.people.search",
                                  .autofocus = false});
  pack_start(*search, Gtk::PACK_SHRINK);
  // Sits between the search and the paste field, so the message stands right under the input it
  // belongs to.
  if (wizard_.marks.recipientError) {
    auto* error =
        wizardText(*wizard_.marks.recipientError, theme::TextRole::bodySmall, theme::css::kDangerText);
    widgets::setAutomationId(*error, "create_job.people.error");
    pack_start(*error, Gtk::PACK_SHRINK);
  }
  // No change callback is given: the pasted text is reached through the controller in the marks.
  auto* bulk = Gtk::make_managed<widgets::AppTextField>(
      wizard_.texts, widgets::AppTextFieldOptions{.label = t.jobsBulkImportFieldLabel(),
                                                  .controller = wizard_.marks.bulk,
                                                  .hint = t.jobsBulkImportPlaceholder(),
                                                  .helper = t.jobsBulkImportHint(),
                                                  .keyboardType = widgets::KeyboardType::multiline,
                                                  .maxLines = 6,
                                                  .minLines = 3});
  widgets::setAutomationId(*bulk, "create_job.people.bulk");
  pack_start(*bulk, Gtk::PACK_SHRINK);
}

// Packs up to three parts in order: the duplicate count, the refused numbers and the accepted
// ones. Each is left out when it has nothing to show, so an empty preview adds no widgets.
void CreateJobPeoplePage::pastePreview(const BulkNumbersPreview& preview) {
  const AppLocalizations& t = *wizard_.texts;
  std::vector<Gtk::Widget*> rows;
  for (const BulkNumbersPreview::Skipped& one : preview.skipped) {
    // Duplicates get no row, because the count line below stands for them. Of five skipped entries
    // with two marked duplicate, three become rows.
    if (one.duplicate) continue;
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::warningCircle,
                                       .iconColor = widgets::ThemeColor::role(&theme::AppColors::danger),
                                       .title = PhoneNumberService::formatForDisplayLtr(one.input),
                                       .subtitle = one.reason});
    rows.push_back(tile);
  }
  if (const std::int64_t duplicates = preview.duplicateCount(); duplicates > 0)
    pack_start(*wizardFormLabel(t.jobsBulkImportDuplicateCount(duplicates)), Gtk::PACK_SHRINK);
  // The rows were built before the duplicate line but are packed after it, so the count comes
  // first on screen.
  if (!rows.empty()) pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  if (preview.accepted.empty()) return;
  pack_start(*wizardFormLabel(t.jobsDetailRecipientCount(static_cast<std::int64_t>(preview.accepted.size()))),
             Gtk::PACK_SHRINK);
  std::string list;
  for (const std::string& phone : preview.accepted) {
    // The separator goes before each number but the first: two accepted numbers give one line
    // break and none at the end.
    if (!list.empty()) list += "\n";
    list += PhoneNumberService::formatForDisplayLtr(phone);
  }
  auto* accepted = wizardText(list, theme::TextRole::bodyMedium, theme::css::kTextSecondary);
  widgets::setAutomationId(*accepted, "create_job.people.accepted");
  pack_start(*accepted, Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
