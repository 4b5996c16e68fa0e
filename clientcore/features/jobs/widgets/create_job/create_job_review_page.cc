/*
 * Builds the summary shown before launch from the draft. The constructor first merges the variable
 * values, then hands the same map to the objective and the instructions, so both show the same
 * filled-in text. The cost estimate comes last and works as a chain of early returns, each packing
 * what fits the current state. Asking for a quote sets a flag in the shared marks and renders
 * again; the rebuilt page finds the flag and goes on to the quote.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_review_page.h"

#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/call_quote_preview.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {

CreateJobReviewPage::CreateJobReviewPage(const CreateJobPage& wizard, CreateJobReviewPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), wizard_(wizard) {
  const CreateJobDraft& draft = wizard_.draft;
  // A copy, so that merging a recipient's values leaves the draft untouched.
  TextMap values = draft.variableValues;
  if (const CreateJobTarget* shown = previewTarget(draft)) {
    // The recipient's values win over the shared ones: with `name` as "A" in the draft and "B" for
    // the recipient, the page shows "B". When previewTarget() gives none, the shared values stand
    // alone.
    for (auto& [key, value] : targetValues(draft, *shown)) values[key] = value;
  }
  objectiveAndPlan(values);
  instructions(values);
  costEstimate(options);
}

void CreateJobReviewPage::objectiveAndPlan(const TextMap& values) {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  auto* objective = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  objective->pack_start(*wizardFormLabel(t.jobsCreateJobObjective()), Gtk::PACK_SHRINK);
  // Trimmed before substitution, so spaces at the ends of a filled-in value are not cut by this
  // step.
  auto* said = wizardText(substituteVariables(utils::trimmedCopy(draft.objective), values),
                          theme::TextRole::titleMedium);
  widgets::setAutomationId(*said, "create_job.review.objective");
  objective->pack_start(*said, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::AppCard>(*objective), Gtk::PACK_SHRINK);

  // A single recipient is shown by label. Several, or none at all, are shown as a count.
  const std::string who = draft.targets.size() == 1
                              ? wizardRecipientLabel(draft.targets.front())
                              : t.jobsDetailRecipientCount(static_cast<std::int64_t>(draft.targets.size()));
  const std::string when = draft.scheduledAt
                               ? i18n::formatDateTime(widgets::formatScopeOf(t), wallTime(*draft.scheduledAt))
                               : t.jobsCreatejobscreenCallNow();
  // Timing and caller ID are two rows that lead to the same section, since both are set on the
  // timing page; their ids differ so that each row can be found.
  std::vector<Gtk::Widget*> rows = {
      wizardSectionRow(wizard_, t.jobsCreateJobAddContact(), who, widgets::Glyph::users, TaskSection::people,
                       "review.people"),
      wizardSectionRow(wizard_, t.jobsCreatejobscreenWhenToCallLabel(), when, widgets::Glyph::clock,
                       TaskSection::timing, "review.timing"),
      wizardSectionRow(wizard_, t.jobsCreatejobscreenCallerIdLabel(),
                       draft.callerId ? PhoneNumberService::formatForDisplayLtr(*draft.callerId)
                                      : t.jobsCreatejobscreenCallerIdAuto(),
                       widgets::Glyph::phoneOutgoing, TaskSection::timing, "review.caller")};
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
}

void CreateJobReviewPage::instructions(const TextMap& values) {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  std::vector<Gtk::Widget*> instructions;
  // Collects one tile per non-empty list and packs nothing itself, so the heading can be left out
  // when no tile results. Two items become one subtitle with a line break between them, each with
  // its variables filled in.
  const auto lines = [&](const std::string& title, const std::vector<std::string>& items, const char* id) {
    if (items.empty()) return;
    std::string joined;
    for (const std::string& item : items) {
      if (!joined.empty()) joined += "\n";
      joined += substituteVariables(item, values);
    }
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = title, .subtitle = joined, .subtitleMaxLines = 12});
    widgets::setAutomationId(*tile, std::string("create_job.review.") + id);
    instructions.push_back(tile);
  };
  std::vector<std::string> questions;
  for (const JobQuestion& one : draft.questions) questions.push_back(one.question);
  std::vector<std::string> data;
  for (const JobDataField& one : draft.dataFields) {
    // The key's label stands in when the description is absent. A description that is present but
    // empty is kept as it is.
    data.push_back(one.description.value_or(keyLabel(draft.selectedTemplate, one.key)));
  }
  std::vector<std::string> outcomes;
  for (const JobOutcome& one : draft.outcomes) {
    outcomes.push_back(one.description.value_or(keyLabel(draft.selectedTemplate, one.outcome)));
  }
  lines(t.jobsTabQuestions(), questions, "questions");
  lines(t.jobsTabData(), data, "data");
  lines(t.jobsTabOutcomes(), outcomes, "outcomes");
  // Limits are not spelled out here; the row leads to their section.
  if (hasConstraints(draft)) {
    instructions.push_back(wizardSectionRow(wizard_, t.jobsTabConstraints(), std::nullopt,
                                            widgets::Glyph::shield, TaskSection::limits, "review.limits"));
  }
  // Returns before the heading is packed, so no title stands over an empty card.
  if (instructions.empty()) return;
  pack_start(*wizardFormLabel(t.jobsCallInstructions()), Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(instructions, widgets::kDividerIndentPlain),
             Gtk::PACK_SHRINK);
}

// The checks run from cheapest to most costly, and later steps lean on earlier ones: there is a
// recipient after the first, and account data with a wallet after the target check.
void CreateJobReviewPage::costEstimate(const CreateJobReviewPageOptions& options) {
  const AppLocalizations& t = *wizard_.texts;
  const CreateJobDraft& draft = wizard_.draft;
  pack_start(*wizardFormLabel(t.jobsCostEstimateTitle()), Gtk::PACK_SHRINK);
  const auto note = [&](const std::string& text, const char* id) {
    auto* label = wizardText(text, theme::TextRole::bodySmall, theme::css::kTextSecondary);
    widgets::setAutomationId(*label, std::string("create_job.estimate.") + id);
    pack_start(*label, Gtk::PACK_SHRINK);
  };
  // An objective of nothing but spaces counts as missing. This check also makes the
  // `targets.front()` further down valid.
  if (draft.targets.empty() || utils::trimmedCopy(draft.objective).empty()) {
    note(t.jobsCostEstimateNeedsInput(), "needs_input");
    return;
  }
  const engine::AsyncValue<SubscriptionsData> account = wizard_.ref.read(subscriptionsProvider);
  const SubscriptionsData* data = account.valueOrNull();
  // Only a first load without data or error ends here. Data already at hand is used even while a
  // reload runs, and a failed load without data goes on to the "unavailable" note.
  if (!data && account.isLoading() && !account.hasError()) {
    auto* reserved = Gtk::make_managed<Gtk::Box>();
    // An empty box 36 pixels high holds the place, so the page does not claim that the estimate is
    // unavailable while the answer is still open.
    reserved->set_size_request(-1, 36);
    pack_start(*reserved, Gtk::PACK_SHRINK);
    return;
  }
  // quoteTarget() is called just when there is a wallet. An empty `target` thus means no data, no
  // wallet or a draft that makes no request, and all three get the same note.
  const std::optional<CallQuoteTarget> target =
      data && data->billingWallet ? options.quoteTarget() : std::optional<CallQuoteTarget>();
  if (!target) {
    note(t.jobsCostEstimateUnavailable(), "unavailable");
    return;
  }
  // Building the preview spends a quote, so it waits for the user's click. Nothing on this page
  // clears the flag again.
  if (!wizard_.marks.quoteRequested) {
    auto* ask =
        wizardTextButton(t.prepaidQuoteJobCheck(), widgets::Glyph::calculator, "create_job.estimate.ask");
    // The closure holds a copy of the wizard handle, not the page, which is replaced by the
    // render. The flag still reaches the next page because the marks are shared between copies,
    // and it must be set before render() for that page to see it.
    ask->signal_clicked().connect([wizard = wizard_] {
      wizard.marks.quoteRequested = true;
      wizard.render();
    });
    pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*ask), Gtk::PACK_SHRINK);
    return;
  }
  note(
      t.prepaidQuoteDraftFirstRecipient(PhoneNumberService::formatForDisplayLtr(draft.targets.front().phone)),
      "first");
  // `data` and its wallet can be dereferenced here: `target` would be empty without them.
  auto* preview = Gtk::make_managed<widgets::CallQuotePreview>(
      engine::Ref(wizard_.container), wizard_.texts, wizard_.context.router().rootNavigator(),
      CallQuotePreviewConfig{.target = target,
                             .compact = true,
                             .loadQuote = options.loadQuote,
                             .now = wizard_.container.read(wallClockProvider),
                             .walletRevision = data->billingWallet->revision()});
  widgets::setAutomationId(*preview, "create_job.estimate.quote");
  pack_start(*preview, Gtk::PACK_SHRINK);
  note(t.prepaidQuoteNote(), "note");
}

}  // namespace velmora::jobs
