/*
 * Builds the parts of the job detail page from a loaded job: the hero, the pause banner, the
 * totals, the facts, one recipient's results and the recipient list. The builders are free
 * functions that return managed widgets, owned by the container they are packed into, and they
 * keep no state themselves. What must survive a redraw comes in from the caller, namely the
 * results cache and the recipient rows in the options. A section with nothing to show comes back
 * as an empty column in some builders and as null in makeSingleCallOverview, so that result has to
 * be checked.
 */
#include "clientcore/features/jobs/widgets/job_detail_sections.h"

#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/call_analysis.h"
#include "clientcore/features/jobs/state/job_detail_notifier.h"
#include "clientcore/features/jobs/state/job_target_filter.h"
#include "clientcore/features/jobs/state/job_wording.h"
#include "clientcore/features/jobs/templates/state/job_template_labels.h"
#include "clientcore/features/jobs/widgets/call_analysis_card.h"
#include "clientcore/features/jobs/widgets/job_overview_views.h"
#include "clientcore/features/jobs/widgets/job_result_views.h"

namespace velmora::jobs {
namespace {

Gtk::Widget* outsideHoursBadge(const AppLocalizations& t) {
  return Gtk::make_managed<widgets::AppStatusBadge>(
      widgets::AppStatusBadgeOptions{.label = t.jobsScheduleOutsideHoursBadge(),
                                     .color = widgets::ThemeColor::role(&theme::AppColors::warning),
                                     .icon = widgets::Glyph::clock});
}

Gtk::Widget* targetFilterChips(const AppLocalizations& t, const JobResponse& job,
                               const JobRecipientsOptions& options) {
  // The labels pair with kTargetFilters by position, so both lists must keep the same order and
  // length. A new filter needs its label here as well.
  const std::string labels[] = {t.jobsFilterAll(), t.targetStatusCompleted(), t.jobsFilterFailed(),
                                t.jobsFilterPending()};
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (std::size_t i = 0; i < kTargetFilters.size(); ++i) {
    // An owned copy, because the tap handler keeps it long after this loop has ended.
    const std::string filter(kTargetFilters[i]);
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = t.jobsTargetFilterWithCount(labels[i], targetFilterCount(filter, job)),
               .selected = filter == options.filter,
               .onTap = [select = options.selectFilter, filter] { select(filter); }});
    widgets::setAutomationId(*chip, "jobs.detail.recipients.filter." + filter);
    row->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Chips that do not fit scroll sideways instead of widening the page. There is no vertical
  // scrolling, so the row's natural height is passed on to the parent.
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll->set_propagate_natural_height(true);
  scroll->add(*row);
  widgets::setAutomationId(*scroll, "jobs.detail.recipients.filters");
  return scroll;
}

}  // namespace

// Changes only the length of the clock's tick. The instant stays in UTC terms, and turning it into
// local time is left to the formatter.
std::chrono::system_clock::time_point jobDetailWall(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

Gtk::Label* jobDetailText(const std::string& text, std::string_view css, bool wrap) {
  return widgets::makeTextLabel(
      text,
      {.colour = css, .wrap = wrap ? widgets::LabelWrap::wordsAndCharacters : widgets::LabelWrap::none});
}

Gtk::Widget* jobDetailCard(Gtk::Widget& child, const std::string& id) {
  auto* holder = Gtk::make_managed<widgets::AppCard>(child);
  widgets::setAutomationId(*holder, id);
  return holder;
}

Gtk::Widget* jobDetailFactRow(const std::string& label, const std::string& value) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* name = jobDetailText(label, theme::css::kTextSecondary, false);
  auto* shown = jobDetailText(value);
  // Two alignments are needed: halign moves the label to the right edge of the space it gets, and
  // xalign sets the text to the right inside the label.
  shown->set_xalign(1);
  shown->set_halign(Gtk::ALIGN_END);
  row->pack_start(*name, Gtk::PACK_SHRINK);
  row->pack_end(*shown, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// The content is a box rather than a plain label, so the accessible name is set by hand. Without
// an icon the box holds just the text, and connecting the click is up to the caller.
Gtk::Button* jobDetailButton(const std::string& label, std::string_view css,
                             std::optional<widgets::Glyph> icon, const std::string& id) {
  auto* pressed = Gtk::make_managed<Gtk::Button>();
  pressed->get_style_context()->add_class(std::string(css));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (icon) content->pack_start(*widgets::makeGlyph(*icon, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  pressed->add(*content);
  widgets::setAccessibleName(*pressed, label);
  widgets::setAutomationId(*pressed, id);
  return pressed;
}

std::string jobDetailLocaleTag(const AppLocalizations& t) {
  return i18n::localeTagOf(widgets::formatScopeOf(t));
}

Gtk::Widget* makeJobDetailHero(const AppLocalizations& t, const JobResponse& job) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // The service's objective may be empty, and the heading then falls back to a general title so
  // that the page is not left without one.
  const std::string objective =
      job.objective().empty() ? t.jobDetailScreenJobDefaultTitle() : job.objective();
  auto* title = jobDetailText(objective);
  widgets::markHeading(*title);
  title->get_style_context()->add_class("title-2");
  widgets::setAutomationId(*title, "jobs.detail.objective");
  column->pack_start(*title, Gtk::PACK_SHRINK);
  auto* meta = Gtk::make_managed<widgets::WrapBox>(8, 4);
  auto* badge = makeJobStatusBadge(t, job.status);
  widgets::setAutomationId(*badge, "jobs.detail.status");
  meta->append(*badge);
  // Signed, as the count texts and the progress sum below use it. With no recipients the count is
  // left out, and with fewer than two there is no progress bar.
  const auto total = static_cast<std::int64_t>(job.targets.size());
  if (total >= 1)
    meta->append(*jobDetailText(t.jobsDetailRecipientCount(total), theme::css::kTextTertiary, false));
  column->pack_start(*meta, Gtk::PACK_SHRINK);
  // A task that is still under way shows how far it got; the bar carries the text for screen readers.
  if ((job.isQueued() || job.isInProgress() || job.isPaused()) && total >= 2) {
    const std::string progress = t.jobsHomeProgress(job.finishedTargets(), total);
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    // Three finished of four gives 0.75. The condition above asks for at least two recipients, so
    // the division by zero cannot arise.
    bar->set_fraction(static_cast<double>(job.finishedTargets()) / static_cast<double>(total));
    widgets::setAccessibleName(*bar, progress);
    widgets::setAutomationId(*bar, "jobs.detail.progress");
    column->pack_start(*bar, Gtk::PACK_SHRINK);
    Gtk::Label* shown = jobDetailText(progress, theme::css::kTextSecondary, false);
    shown->get_style_context()->add_class("tabular");
    // The bar already has this text as its name; without hiding the label a screen reader would
    // meet it twice.
    widgets::hideFromAssistiveTechnology(*shown);
    column->pack_start(*shown, Gtk::PACK_SHRINK);
  }
  return column;
}

// The caller supplies the finished message. The plans button depends on the reason for the pause,
// and viewPlans must be callable whenever that button is shown, because the click calls it without
// a check.
Gtk::Widget* makeJobPauseBanner(const AppLocalizations& t, const JobResponse& job, const std::string& message,
                                std::function<void()> viewPlans) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  heading->pack_start(*widgets::makeGlyph(widgets::Glyph::pause, 16), Gtk::PACK_SHRINK);
  heading->pack_start(*jobDetailText(t.jobPausedTitle(), theme::css::kWarningText, false), Gtk::PACK_SHRINK);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  column->pack_start(*jobDetailText(message), Gtk::PACK_SHRINK);
  if (jobPauseOffersPlans(job)) {
    auto* plans = jobDetailButton(t.jobPauseViewPlans(), theme::css::kOutlinedButton, std::nullopt,
                                  "jobs.detail.view_plans");
    plans->set_halign(Gtk::ALIGN_START);
    plans->signal_clicked().connect([viewPlans] { viewPlans(); });
    column->pack_start(*plans, Gtk::PACK_SHRINK);
  }
  auto* banner = Gtk::make_managed<widgets::AppCard>(
      *column, widgets::AppCardOptions{.color = widgets::ThemeColor::role(&theme::AppColors::warningWash),
                                       .border = widgets::CardBorder{
                                           .color = widgets::ThemeColor::role(&theme::AppColors::warning)}});
  widgets::setAutomationId(*banner, "jobs.detail.pause_banner");
  return banner;
}

// The order down the column is the totals card, the heading, the outcomes, the collected fields,
// the no-data line and the failures. A job without aggregate results yields an empty column, not
// null, so the caller can pack the result unchecked.
Gtk::Widget* makeJobDetailOverview(const AppLocalizations& t, const JobResponse& job,
                                   JobResultsCache& cache) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (!job.aggregateResults) return column;
  const JobAggregateResults& totals = *job.aggregateResults;
  // Computed once per loaded job: a poll that brings the same job back reuses it.
  const JobResultsOverview& results = cache.get(t, job, jobDetailLocaleTag(t));
  // Counted from the recipients themselves, while the finished, failed and pending figures come
  // from the job or its aggregates.
  const auto inProgress = static_cast<std::int64_t>(std::count_if(
      job.targets.begin(), job.targets.end(), [](const JobTarget& one) { return one.isInProgress(); }));
  const bool hasOutcomes = totals.outcomes && !totals.outcomes->empty();
  const bool hasData = totals.aggregatedData && !totals.aggregatedData->empty();
  // Five recipients that are all still pending count as not started. One running call is enough to
  // change that, even with nothing completed or failed yet.
  const bool notStarted = totals.completed == 0 && totals.failed == 0 && inProgress == 0;
  // Covers calling that has begun without yielding anything: two completed calls with neither
  // outcomes nor fields get the no-data line, and so does a first call still running. A job that
  // has not started gets the card's note instead.
  const bool noData = !notStarted && !hasOutcomes && !hasData;
  const bool costPending = jobCostPending(job);
  JobOverviewCardOptions card{.totalTargets = totals.totalTargets,
                              .finishedTargets = job.finishedTargets(),
                              .successful = totals.successful,
                              .failed = totals.failed,
                              .inProgress = inProgress,
                              .pending = totals.pending,
                              .creditsUsed = totals.totalCostCents,
                              .costPending = costPending,
                              .callTimeSeconds = totals.totalDurationSeconds,
                              .firstCallAt = totals.firstCallAt,
                              .lastCallAt = totals.lastCallAt};
  // The note is held back while a cost is pending, since a job with charges still to come should
  // not read as untouched.
  if (notStarted && !costPending) card.note = t.jobsOverviewNotStarted();
  if (Gtk::Widget* shown = makeJobOverviewCard(t, card)) column->pack_start(*shown, Gtk::PACK_SHRINK);
  // The heading appears when at least one of these four conditions holds, so a job that has not
  // started and has no results does not get a heading over nothing.
  if (hasOutcomes || hasData || noData || totals.failed > 0)
    column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsJobdetailscreenResults(), nullptr,
                                                                     widgets::Insets{4, 8, 4, 0}),
                       Gtk::PACK_SHRINK);
  if (hasOutcomes) {
    // The outcomes the job declared as possible go along when it has success criteria; otherwise
    // none are passed and the breakdown has just the counted ones to go by.
    if (Gtk::Widget* shown = makeOutcomesBreakdown(
            t, *totals.outcomes,
            job.successCriteria ? std::optional(job.successCriteria->possibleOutcomes) : std::nullopt,
            [&t](const std::string& outcome) { return humanizeJobOutcome(t, outcome); }))
      column->pack_start(*shown, Gtk::PACK_SHRINK);
  }
  if (hasData) {
    // One card for each aggregated field, in the order in which the container yields its keys.
    for (const auto& [key, field] : *totals.aggregatedData)
      column->pack_start(*makeAggregatedFieldCard(t, key, field), Gtk::PACK_SHRINK);
  }
  if (noData)
    column->pack_start(*jobDetailText(t.jobsOverviewNoData(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  if (totals.failed > 0) {
    // The builder may return null, for which nothing is packed; the same check guards the totals
    // card and the outcomes above.
    if (Gtk::Widget* shown = makeFailureBreakdownCard(t, results))
      column->pack_start(*shown, Gtk::PACK_SHRINK);
  }
  return column;
}

Gtk::Widget* makeJobDetailFacts(const AppLocalizations& t, const JobResponse& job) {
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  // Rows are collected first, so that the heading and the card are made only when there is
  // something to put in them.
  std::vector<Gtk::Widget*> rows;
  // The start matters only before calling begins.
  if (job.scheduling && job.scheduling->startAt && !job.isTerminal() && !job.isInProgress()) {
    // A null badge leaves the row plain. The badge marks a start for which the calling hours were
    // set aside.
    Gtk::Widget* badge = job.scheduling->ignoreCallingWindow ? outsideHoursBadge(t) : nullptr;
    rows.push_back(makeJobFactRow(t.jobsDetailStartTimeLabel(),
                                  i18n::formatDateTime(scope, jobDetailWall(*job.scheduling->startAt)), false,
                                  {}, badge));
  }
  // An empty tone or persona counts as missing. The tone is a value of the service and is
  // translated to a label, while the persona is shown as it was written.
  if (job.mission && job.mission->tone && !job.mission->tone->empty())
    rows.push_back(makeJobFactRow(t.jobsCreatejobscreenToneLabel(), jobToneLabel(t, *job.mission->tone)));
  if (job.mission && job.mission->persona && !job.mission->persona->empty())
    rows.push_back(makeJobFactRow(t.jobsDetailPersonaLabel(), *job.mission->persona));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // An empty column instead of null, so the caller can pack it without a check.
  if (rows.empty()) return column;
  column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsDetailDetailsHeader(), nullptr,
                                                                   widgets::Insets{4, 8, 4, 0}),
                     Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
  widgets::setAutomationId(*card, "jobs.detail.facts");
  column->pack_start(*card, Gtk::PACK_SHRINK);
  return column;
}

namespace {

// Why the call failed, read as one unit.
Gtk::Widget* whyTheCallFailed(const AppLocalizations& t, const std::optional<std::string>& reason) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::warningCircle, 24);
  icon->get_style_context()->add_class(std::string(theme::css::kDangerText));
  icon->set_valign(Gtk::ALIGN_START);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  const std::string why = reason.value_or(t.jobsResultWhyFailedNoReason());
  words->pack_start(*jobDetailText(t.jobsResultWhyFailedTitle(), theme::css::kTextPrimary, false),
                    Gtk::PACK_SHRINK);
  words->pack_start(*jobDetailText(why, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  // The row is named with the title and the reason together, the same words the two labels show.
  widgets::setAccessibleName(*row, t.jobsResultWhyFailedTitle() + " " + why);
  return jobDetailCard(*row, "jobs.detail.why_call_failed");
}

}  // namespace

// Adds up the attempts of the job's recipients instead of reading the aggregates. Credits and
// seconds are sums, and the first and last call are the earliest start and the latest end. Null
// when there was no attempt and no cost is pending.
Gtk::Widget* makeSingleCallOverview(const AppLocalizations& t, const JobResponse& job) {
  // Credits and call time start at zero rather than unset, because the loop adds through the
  // optionals and they must hold a value by then.
  JobOverviewCardOptions card{.creditsUsed = 0, .costPending = jobCostPending(job), .callTimeSeconds = 0};
  bool any = false;
  for (const JobTarget& target : job.targets) {
    for (const JobAttempt& attempt : target.attempts.value_or(std::vector<JobAttempt>{})) {
      any = true;
      // An attempt whose cost is still open adds nothing yet. With one attempt settled at 12 and
      // another pending, the sum stays 12 until the job is loaded again.
      if (!attempt.costPending) *card.creditsUsed += attempt.costCents.value_or(0);
      *card.callTimeSeconds += attempt.durationSeconds.value_or(0);
      if (!card.firstCallAt || attempt.startedAt < *card.firstCallAt) card.firstCallAt = attempt.startedAt;
      // A call without an end counts with its start. With calls from 10:00 to 10:04 and from 10:30
      // on, still running, the first call is 10:00 and the last 10:30.
      const utils::UtcInstant last = attempt.endedAt.value_or(attempt.startedAt);
      if (!card.lastCallAt || last > *card.lastCallAt) card.lastCallAt = last;
    }
  }
  // With a cost pending but no attempt listed, the card is still built, with zero credits and zero
  // seconds.
  if (!any && !card.costPending) return nullptr;
  return makeJobOverviewCard(t, card);
}

// Takes the reason from the job as a whole, where makeJobTargetResults takes it from one
// recipient; both draw the same card.
Gtk::Widget* makeJobSingleFailureCard(const AppLocalizations& t, const JobResponse& job) {
  return whyTheCallFailed(t, jobSingleFailureReason(t, job));
}

// Shows what one call brought, from the outcome and summary down to the transcript, leaving out
// the blocks that have no content. Without a result it shows either the reason for the failure or
// a line saying that results follow the call.
Gtk::Widget* makeJobTargetResults(const AppLocalizations& t, const JobTarget& target,
                                  std::function<void(const std::string& url)> openLink, bool explainFailure) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  const std::optional<JobTargetResult>& result = target.result;
  const bool hasResult =
      result && (result->summary || result->outcome || result->aiAnalysis || result->collectedData ||
                 (result->transcript && !result->transcript->empty()) || result->transcriptOmittedAfter);
  if (!hasResult) {
    if (target.isFailed()) {
      // A caller that already shows the failure elsewhere passes false and gets an empty column,
      // so the reason does not stand on the page twice.
      if (explainFailure)
        column->pack_start(*whyTheCallFailed(t, jobTargetFailureReason(t, target)), Gtk::PACK_SHRINK);
    } else {
      column->pack_start(*jobDetailText(t.jobsTargetDetailResultsAfterCall(), theme::css::kTextSecondary),
                         Gtk::PACK_SHRINK);
    }
    return column;
  }
  // Puts a title above its body. The body must be a fresh widget, as the column becomes its
  // parent.
  const auto block = [&](const std::string& title, Gtk::Widget* body) {
    column->pack_start(*jobDetailText(title, theme::css::kTextSecondary, false), Gtk::PACK_SHRINK);
    column->pack_start(*body, Gtk::PACK_SHRINK);
  };
  if (result->outcome && !result->outcome->empty())
    block(t.jobsTemplateOutcomeLabel(), jobDetailText(humanizeJobOutcome(t, *result->outcome)));
  if (result->summary && !result->summary->empty()) {
    // The service writes the summary in Markdown: drawn as the AI chat draws its replies.
    auto* summary = Gtk::make_managed<widgets::MarkdownText>(
        *result->summary, widgets::MarkdownTextOptions{.texts = &t, .openLink = openLink});
    block(t.jobResultSummary(), summary);
  }
  {
    // What the card already shows elsewhere is left out of the analysis.
    std::set<std::string> shownElsewhere{"collected_data", "question_responses"};
    // Outcome and summary are left out of the analysis just when their own blocks above were
    // drawn. If the result has no outcome of its own but the analysis does, it still appears
    // there.
    if (result->outcome && !result->outcome->empty()) shownElsewhere.insert("outcome");
    if (result->summary && !result->summary->empty()) shownElsewhere.insert("summary");
    const CallAnalysis analysis = CallAnalysis::parse(result->aiAnalysis, shownElsewhere);
    if (Gtk::Widget* shown = makeCallAnalysisCard(
            t, analysis,
            [&t](const std::string& key, const std::string& value) -> std::optional<std::string> {
              // Gives an outcome in the analysis the same wording as the outcome block. For other
              // keys no value is returned, which leaves their text to the card.
              if (key == "outcome") return humanizeJobOutcome(t, value);
              return std::nullopt;
            })) {
      widgets::setAutomationId(*shown, "jobs.detail.analysis");
      block(t.jobResultAnalysis(), shown);
    }
  }
  // The object check comes before the loop because the rows need named keys: a JSON array would
  // give its positions as keys, and a plain value has none worth showing.
  if (result->collectedData && result->collectedData->is_object() && !result->collectedData->empty()) {
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    for (const auto& [key, value] : result->collectedData->items()) {
      // A value that cannot be put into words gives no text, and the row then shows a dash, so the
      // reader still sees that the field was asked for.
      const std::optional<std::string> text = formatCollectedValue(t, value, jobDetailLocaleTag(t));
      rows->pack_start(*jobDetailFactRow(humanizeJobToken(key), text.value_or("—")), Gtk::PACK_SHRINK);
    }
    block(t.jobsJobdetailscreenCollectedData(), rows);
  }
  if (result->questionResponses && !result->questionResponses->empty())
    block(t.jobsResultQuestionsAndAnswers(), makeJobAnswers(t, *result->questionResponses));
  // A transcript that was cut off has its block even when no lines came with it, so that the
  // omission itself can be shown.
  if ((result->transcript && !result->transcript->empty()) || result->transcriptOmittedAfter) {
    // Picks the speaker's name. A name of blanks trims to nothing and gives way to the formatted
    // phone number; a name that is itself a number is isolated left to right, so its digits keep
    // their order in right-to-left text; other names stay as given.
    const std::string given = utils::trimmedCopy(target.name.value_or(""));
    const std::string name = given.empty() ? PhoneNumberService::formatForDisplayLtr(target.phone)
                             : PhoneNumberService::isNumberLike(given) ? PhoneNumberService::ltrIsolate(given)
                                                                       : given;
    block(t.jobResultTranscript(), makeJobTranscript(t, *result, name));
  }
  return column;
}

// Lays out the heading, the filter chips for longer lists, and then either the rows or an empty
// state. The rows live in the options, outside this column, and are updated here on each call.
Gtk::Widget* makeJobRecipients(const AppLocalizations& t, const JobResponse& job,
                               const JobRecipientsOptions& options) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobDetailScreenRecipients(), nullptr,
                                                                   widgets::Insets{4, 8, 4, 0}),
                     Gtk::PACK_SHRINK);
  if (job.targets.size() >= kTargetFilterChipsFrom)
    column->pack_start(*targetFilterChips(t, job, options), Gtk::PACK_SHRINK);
  // These are positions in job.targets, not copies of the recipients, so they are valid for this
  // job object and must be passed on together with it.
  const std::vector<std::size_t> shown = filteredTargetPositions(job, options.filter);
  if (shown.empty()) {
    auto* none = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
        .title = t.jobsNoTargetsFilter(),
        .secondaryActionLabel = t.jobsHomeShowAll(),
        .onSecondaryAction = [select = options.selectFilter] { select(std::string(target_filter::all)); }});
    widgets::setAutomationId(*none, "jobs.detail.recipients.none");
    column->pack_start(*none, Gtk::PACK_SHRINK);
    // The rows are told about the empty selection too, though they are not packed; otherwise they
    // would keep the recipients of the previous filter.
    options.rows.show(job, shown, options.expanded);
    return column;
  }
  options.rows.show(job, shown, options.expanded);
  // The rows' widget comes from the options rather than being made here. A GTK widget has one
  // parent at a time, so it must have left its earlier column before it is packed again.
  column->pack_start(options.rows.rows(), Gtk::PACK_SHRINK);
  return column;
}

}  // namespace velmora::jobs
