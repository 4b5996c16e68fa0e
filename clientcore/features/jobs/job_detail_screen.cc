#include "clientcore/features/jobs/job_detail_screen.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <set>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/markdown_text.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/state/call_analysis.h"
#include "clientcore/features/jobs/state/job_results.h"
#include "clientcore/features/jobs/state/job_target_filter.h"
#include "clientcore/features/jobs/state/job_template_labels.h"
#include "clientcore/features/jobs/state/job_wording.h"
#include "clientcore/features/jobs/widgets/call_analysis_card.h"
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"
#include "clientcore/features/jobs/widgets/editors/constraints_editor.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"
#include "clientcore/features/jobs/widgets/job_edit_form.h"
#include "clientcore/features/jobs/widgets/job_overview_views.h"
#include "clientcore/features/jobs/widgets/job_result_views.h"
#include "clientcore/features/jobs/widgets/job_skeletons.h"
#include "clientcore/features/jobs/widgets/job_target_estimate_view.h"
#include "engine/async/background_queue.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kLog = "JobDetailScreen";

std::string routeId(const RouteContext& context) {
  if (!context.routeState()) return "";
  const auto found = context.routeState()->pathParameters.find("id");
  return found == context.routeState()->pathParameters.end() ? "" : found->second;
}

std::chrono::system_clock::time_point wall(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

Gtk::Label* textLabel(const std::string& text, std::string_view css = theme::css::kTextPrimary,
                      bool wrap = true) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (wrap) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
  label->set_selectable(false);
  label->get_style_context()->add_class(std::string(css));
  return label;
}

Gtk::Widget* card(Gtk::Widget& child, const std::string& id) {
  auto* holder = Gtk::make_managed<widgets::AppCard>(child);
  widgets::setAutomationId(*holder, id);
  return holder;
}

// A label and its value, one row of a card.
Gtk::Widget* factRow(const std::string& label, const std::string& value) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* name = textLabel(label, theme::css::kTextSecondary, false);
  auto* shown = textLabel(value);
  shown->set_xalign(1);
  shown->set_halign(Gtk::ALIGN_END);
  row->pack_start(*name, Gtk::PACK_SHRINK);
  row->pack_end(*shown, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

Gtk::Button* button(const std::string& label, std::string_view css, std::optional<widgets::Glyph> icon,
                    const std::string& id) {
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

std::string targetStatusLabel(const AppLocalizations& t, const JobTarget& target) {
  if (target.isPending()) return t.jobStatusQueued();
  if (target.isSkipped()) return t.jobDispositionNotCalled();
  return jobStatusLabel(t, target.status);
}

widgets::CivilDateTime civilOf(GDateTime* local) {
  return widgets::CivilDateTime{.year = g_date_time_get_year(local),
                                .month = g_date_time_get_month(local),
                                .day = g_date_time_get_day_of_month(local),
                                .hour = g_date_time_get_hour(local),
                                .minute = g_date_time_get_minute(local)};
}

// The local date and time `seconds` after the instant (none: now).
widgets::CivilDateTime civilAt(std::optional<utils::UtcInstant> instant, std::int64_t seconds = 0) {
  GDateTime* base =
      instant ? g_date_time_new_from_unix_local(
                    std::chrono::duration_cast<std::chrono::seconds>(instant->time_since_epoch()).count())
              : g_date_time_new_now_local();
  GDateTime* shifted = g_date_time_add_seconds(base, static_cast<gdouble>(seconds));
  const widgets::CivilDateTime out = civilOf(shifted);
  g_date_time_unref(shifted);
  g_date_time_unref(base);
  return out;
}

std::string localeTag(const AppLocalizations& t) { return i18n::localeTagOf(widgets::formatScopeOf(t)); }

// Writes the text to the path, replacing what is there.
void writeText(const std::string& path, const std::string& text) {
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    const std::string message = error ? error->message : "write failed";
    if (error) g_error_free(error);
    throw std::runtime_error(message);
  }
}

}  // namespace

JobDetailScreen::JobDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->jobsJobDetailJobDetails(),
                                      .automationId = "jobs.detail",
                                      .fallbackLocation = routes::jobs.str(),
                                      .onRefresh = [this] { notifier().refresh(); },
                                      .onBack = [this] { back(); },
                                      .spacing = 16,
                                      .footerAlign = Gtk::ALIGN_CENTER}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      jobId_(routeId(context)) {
  notifier().start();
  engine::watchWidget(ref_, jobDetailProvider(jobId_), GTK_WIDGET(gobj()),
                      [this](const JobDetailState&) { render(); });
  show_all();
}

JobDetailScreen::~JobDetailScreen() {
  // The views outlive these members (the page's children go last): they must not look for them.
  for (auto& [id, held] : budgets_) {
    if (held.view) held.view->onGone = nullptr;
  }
}

void JobDetailScreen::run(engine::Task<void> task, std::string name) {
  engine::spawn(std::move(task), alive_, std::move(name));
}

void JobDetailScreen::notifyFailure(std::exception_ptr error, const std::string& prefix) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& e) {
    if (e.statusCode() == 401) return;
  } catch (...) {
  }
  devWarn("Job action failed", kLog, nullptr, engine::describeException(error));
  const std::string message = getPublicErrorMessage(error, *texts_);
  widgets::AppNotificationOverlay::show(*this, prefix.empty() ? message : prefix + ". " + message, true);
}

void JobDetailScreen::updateHeader() {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  std::vector<widgets::AppHeaderAction> menu;
  std::string subtitle;
  if (s.job) {
    const JobResponse& job = *s.job;
    if (!job.isTerminal())
      menu.push_back({t.jobsJobDetailEditJob(), widgets::Glyph::pencilSimple, [this] { enterEditMode(); }});
    subtitle =
        t.jobsDetailCreatedOn(i18n::formatDateTime(widgets::formatScopeOf(t), wall(job.createdAt), true));
    if (job.isInProgress())
      menu.push_back({t.jobsJobDetailPause(), widgets::Glyph::pause, [this] { act("pause"); }});
    const bool hasResults = std::any_of(job.targets.begin(), job.targets.end(), [](const JobTarget& target) {
      return target.isCompleted() || target.isFailed();
    });
    if (hasResults) {
      if (s.isExporting) {
        menu.push_back({t.jobsDetailExporting(), widgets::Glyph::downloadSimple, nullptr});
      } else {
        menu.push_back({t.jobsExportButton(), widgets::Glyph::downloadSimple, [this] { exportResults(); }});
      }
    }
    const bool cancellable = job.isQueued() || job.isInProgress() || job.isPaused() || job.isScheduled();
    if (cancellable && !job.isTerminal())
      menu.push_back(
          {t.jobsDetailCancelCampaign(), widgets::Glyph::prohibit, [this] { confirmCancel(); }, true});
    menu.push_back({t.jobsDetailDeleteCampaign(), widgets::Glyph::trash, [this] { confirmDelete(); }, true});
  }
  setHeader(std::move(menu), subtitle);
}

void JobDetailScreen::render() {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  if (isEditing_ && !s.job) {
    // The job went (sign-out, refused session): so does its form.
    isEditing_ = isSaving_ = isDirty_ = editFormShown_ = false;
    notifier().setEditing(false);
  }
  if (isEditing_) {
    if (!editFormShown_) {
      editFormShown_ = true;
      clearColumn();
      widgets::clear(footer());
      renderEditContent(*s.job);
      column().show_all();
    }
    return;
  }
  updateHeader();
  clearColumn();
  Gtk::Box& box = column();
  if (s.isLoading) {
    auto* skeleton = Gtk::make_managed<JobDetailPlaceholder>(t);
    widgets::setAutomationId(*skeleton, "jobs.detail.loading");
    box.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else if (s.loadError) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        s.loadError, [this] { run(notifier().load(false, false), "job detail retry"); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsJobdetailscreenFailedToLoadJob()});
    widgets::setAutomationId(*error, "jobs.detail.error");
    box.pack_start(*error, Gtk::PACK_SHRINK);
  } else if (s.job) {
    renderContent(*s.job);
  }
  renderFooter();
  box.show_all();
}

void JobDetailScreen::renderContent(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  Gtk::Box& box = column();
  if (s.refreshError) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        s.refreshError, [this] { notifier().refresh(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsJobdetailscreenFailedToLoadJob()});
    widgets::setAutomationId(*error, "jobs.detail.refresh_error");
    box.pack_start(*error, Gtk::PACK_SHRINK);
  }
  box.pack_start(*hero(job), Gtk::PACK_SHRINK);
  if (const std::optional<std::string> message = jobPauseMessage(t, job))
    box.pack_start(*pauseBanner(job, *message), Gtk::PACK_SHRINK);
  const bool batch = job.targets.size() >= 2 && job.jobType != "single";
  if (batch) box.pack_start(*overview(job), Gtk::PACK_SHRINK);
  box.pack_start(*facts(job), Gtk::PACK_SHRINK);
  if (job.mission && job.mission->context && !job.mission->context->empty()) {
    box.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsJobdetailscreenContext(), nullptr,
                                                                 widgets::Insets{4, 8, 4, 0}),
                   Gtk::PACK_SHRINK);
    box.pack_start(*card(*textLabel(*job.mission->context), "jobs.detail.context"), Gtk::PACK_SHRINK);
  }
  if (!job.targets.empty()) box.pack_start(*recipients(job), Gtk::PACK_SHRINK);
  if (!batch) {
    if (Gtk::Widget* shown = singleOverview(job)) box.pack_start(*shown, Gtk::PACK_SHRINK);
  }
  if (!batch && job.targets.size() == 1) {
    box.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsJobdetailscreenResults(), nullptr,
                                                                 widgets::Insets{4, 8, 4, 0}),
                   Gtk::PACK_SHRINK);
    box.pack_start(*targetDetail(job, 0), Gtk::PACK_SHRINK);
  }
}

void JobDetailScreen::renderFooter() {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  widgets::clear(footer());
  if (s.job && !s.isLoading && !s.loadError) {
    const JobResponse& job = *s.job;
    if (job.isPaused()) {
      auto* resume = button(t.jobsDetailResumeCampaign(), theme::css::kFilledButton, widgets::Glyph::play,
                            "jobs.detail.resume");
      resume->set_sensitive(!s.isActing);
      resume->signal_clicked().connect([this] { act("resume"); });
      footer().pack_start(*resume, Gtk::PACK_SHRINK);
    } else if ((job.isFailed() || job.isPartiallyCompleted()) && !notifier().failedTargets().empty()) {
      auto* retry = button(t.jobsJobDetailRetry(), theme::css::kFilledButton,
                           s.isRetrying ? std::nullopt : std::optional(widgets::Glyph::arrowClockwise),
                           "jobs.detail.retry_failed");
      retry->set_sensitive(!s.isRetrying);
      retry->signal_clicked().connect([this] { retryFailed(); });
      footer().pack_start(*retry, Gtk::PACK_SHRINK);
    }
  }
  footer().show_all();
}

Gtk::Widget* JobDetailScreen::hero(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  const std::string objective =
      job.objective().empty() ? t.jobDetailScreenJobDefaultTitle() : job.objective();
  auto* title = textLabel(objective);
  widgets::markHeading(*title);
  title->get_style_context()->add_class("title-2");
  widgets::setAutomationId(*title, "jobs.detail.objective");
  column->pack_start(*title, Gtk::PACK_SHRINK);
  auto* meta = Gtk::make_managed<widgets::WrapBox>(8, 4);
  auto* badge = makeJobStatusBadge(t, job.status);
  widgets::setAutomationId(*badge, "jobs.detail.status");
  meta->append(*badge);
  const auto total = static_cast<std::int64_t>(job.targets.size());
  if (total >= 1)
    meta->append(*textLabel(t.jobsDetailRecipientCount(total), theme::css::kTextTertiary, false));
  column->pack_start(*meta, Gtk::PACK_SHRINK);
  // A task that is still under way shows how far it got; the bar carries the text for screen readers.
  if ((job.isQueued() || job.isInProgress() || job.isPaused()) && total >= 2) {
    const std::string progress = t.jobsHomeProgress(job.finishedTargets(), total);
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    bar->set_fraction(static_cast<double>(job.finishedTargets()) / static_cast<double>(total));
    widgets::setAccessibleName(*bar, progress);
    widgets::setAutomationId(*bar, "jobs.detail.progress");
    column->pack_start(*bar, Gtk::PACK_SHRINK);
    Gtk::Label* shown = textLabel(progress, theme::css::kTextSecondary, false);
    shown->get_style_context()->add_class("tabular");
    widgets::hideFromAssistiveTechnology(*shown);
    column->pack_start(*shown, Gtk::PACK_SHRINK);
  }
  return column;
}

Gtk::Widget* JobDetailScreen::pauseBanner(const JobResponse& job, const std::string& message) {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  heading->pack_start(*widgets::makeGlyph(widgets::Glyph::pause, 16), Gtk::PACK_SHRINK);
  heading->pack_start(*textLabel(t.jobPausedTitle(), theme::css::kWarningText, false), Gtk::PACK_SHRINK);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  column->pack_start(*textLabel(message), Gtk::PACK_SHRINK);
  if (jobPauseOffersPlans(job)) {
    auto* plans =
        button(t.jobPauseViewPlans(), theme::css::kOutlinedButton, std::nullopt, "jobs.detail.view_plans");
    plans->set_halign(Gtk::ALIGN_START);
    plans->signal_clicked().connect([this] { routeContext().router().push(routes::settingsBilling.str()); });
    column->pack_start(*plans, Gtk::PACK_SHRINK);
  }
  auto* banner = Gtk::make_managed<widgets::AppCard>(
      *column, widgets::AppCardOptions{.color = widgets::ThemeColor::role(&theme::AppColors::warningWash),
                                       .border = widgets::CardBorder{
                                           .color = widgets::ThemeColor::role(&theme::AppColors::warning)}});
  widgets::setAutomationId(*banner, "jobs.detail.pause_banner");
  return banner;
}

Gtk::Widget* JobDetailScreen::overview(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (!job.aggregateResults) return column;
  const JobAggregateResults& totals = *job.aggregateResults;
  // Computed once per loaded job: a poll that brings the same job back reuses it.
  const JobResultsOverview& results = overview_.get(t, job, localeTag(t));
  const auto inProgress = static_cast<std::int64_t>(std::count_if(
      job.targets.begin(), job.targets.end(), [](const JobTarget& one) { return one.isInProgress(); }));
  const bool hasOutcomes = totals.outcomes && !totals.outcomes->empty();
  const bool hasData = totals.aggregatedData && !totals.aggregatedData->empty();
  const bool notStarted = totals.completed == 0 && totals.failed == 0 && inProgress == 0;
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
  if (notStarted && !costPending) card.note = t.jobsOverviewNotStarted();
  if (Gtk::Widget* shown = makeJobOverviewCard(t, card)) column->pack_start(*shown, Gtk::PACK_SHRINK);
  if (hasOutcomes || hasData || noData || totals.failed > 0)
    column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsJobdetailscreenResults(), nullptr,
                                                                     widgets::Insets{4, 8, 4, 0}),
                       Gtk::PACK_SHRINK);
  if (hasOutcomes) {
    if (Gtk::Widget* shown = makeOutcomesBreakdown(
            t, *totals.outcomes,
            job.successCriteria ? std::optional(job.successCriteria->possibleOutcomes) : std::nullopt,
            [&t](const std::string& outcome) { return humanizeJobOutcome(t, outcome); }))
      column->pack_start(*shown, Gtk::PACK_SHRINK);
  }
  if (hasData) {
    for (const auto& [key, field] : *totals.aggregatedData)
      column->pack_start(*makeAggregatedFieldCard(t, key, field), Gtk::PACK_SHRINK);
  }
  if (noData)
    column->pack_start(*textLabel(t.jobsOverviewNoData(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  if (totals.failed > 0) {
    if (Gtk::Widget* shown = makeFailureBreakdownCard(t, results))
      column->pack_start(*shown, Gtk::PACK_SHRINK);
  }
  return column;
}

Gtk::Widget* JobDetailScreen::facts(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  std::vector<Gtk::Widget*> rows;
  // The start matters only before calling begins.
  if (job.scheduling && job.scheduling->startAt && !job.isTerminal() && !job.isInProgress()) {
    Gtk::Widget* badge = job.scheduling->ignoreCallingWindow ? outsideHoursBadge() : nullptr;
    rows.push_back(makeJobFactRow(t.jobsDetailStartTimeLabel(),
                                  i18n::formatDateTime(scope, wall(*job.scheduling->startAt)), false, {},
                                  badge));
  }
  if (job.mission && job.mission->tone && !job.mission->tone->empty())
    rows.push_back(makeJobFactRow(t.jobsCreatejobscreenToneLabel(), jobToneLabel(t, *job.mission->tone)));
  if (job.mission && job.mission->persona && !job.mission->persona->empty())
    rows.push_back(makeJobFactRow(t.jobsDetailPersonaLabel(), *job.mission->persona));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  if (rows.empty()) return column;
  column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsDetailDetailsHeader(), nullptr,
                                                                   widgets::Insets{4, 8, 4, 0}),
                     Gtk::PACK_SHRINK);
  auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
  widgets::setAutomationId(*card, "jobs.detail.facts");
  column->pack_start(*card, Gtk::PACK_SHRINK);
  return column;
}

// A single call's overview from its attempts: the credits of the settled ones, the call time and when the
// calls were placed.
Gtk::Widget* JobDetailScreen::singleOverview(const JobResponse& job) {
  JobOverviewCardOptions card{.creditsUsed = 0, .costPending = jobCostPending(job), .callTimeSeconds = 0};
  bool any = false;
  for (const JobTarget& target : job.targets) {
    for (const JobAttempt& attempt : target.attempts.value_or(std::vector<JobAttempt>{})) {
      any = true;
      if (!attempt.costPending) *card.creditsUsed += attempt.costCents.value_or(0);
      *card.callTimeSeconds += attempt.durationSeconds.value_or(0);
      if (!card.firstCallAt || attempt.startedAt < *card.firstCallAt) card.firstCallAt = attempt.startedAt;
      const utils::UtcInstant last = attempt.endedAt.value_or(attempt.startedAt);
      if (!card.lastCallAt || last > *card.lastCallAt) card.lastCallAt = last;
    }
  }
  if (!any && !card.costPending) return nullptr;
  return makeJobOverviewCard(*texts_, card);
}

Gtk::Widget* JobDetailScreen::outsideHoursBadge() {
  return Gtk::make_managed<widgets::AppStatusBadge>(
      widgets::AppStatusBadgeOptions{.label = texts_->jobsScheduleOutsideHoursBadge(),
                                     .color = widgets::ThemeColor::role(&theme::AppColors::warning),
                                     .icon = widgets::Glyph::clock});
}

Gtk::Widget* JobDetailScreen::recipients(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobDetailScreenRecipients(), nullptr,
                                                                   widgets::Insets{4, 8, 4, 0}),
                     Gtk::PACK_SHRINK);
  if (job.targets.size() >= kTargetFilterChipsFrom)
    column->pack_start(*targetFilterChips(job), Gtk::PACK_SHRINK);
  const std::vector<std::size_t> shown = filteredTargetPositions(job, targetFilter_);
  if (shown.empty()) {
    auto* none = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
        .title = t.jobsNoTargetsFilter(),
        .secondaryActionLabel = t.jobsHomeShowAll(),
        .onSecondaryAction = [this] { selectTargetFilter(std::string(target_filter::all)); }});
    widgets::setAutomationId(*none, "jobs.detail.recipients.none");
    column->pack_start(*none, Gtk::PACK_SHRINK);
    return column;
  }
  std::vector<Gtk::Widget*> rows;
  for (const std::size_t i : shown) {
    const JobTarget& target = job.targets[i];
    const std::string number = PhoneNumberService::formatForDisplayLtr(target.phone);
    const std::string title = target.name && !target.name->empty() ? *target.name : number;
    std::string subtitle = targetStatusLabel(t, target);
    if (target.result && target.result->outcome && !target.result->outcome->empty())
      subtitle += " · " + humanizeJobOutcome(t, *target.result->outcome);
    if (target.name && !target.name->empty()) subtitle += " · " + number;
    auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const bool open = expanded_.count(i) > 0;
    auto* caret = widgets::makeGlyph(open ? widgets::Glyph::caretDown : widgets::Glyph::caretRight, 16);
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.icon = widgets::Glyph::user,
                                       .title = title,
                                       .subtitle = subtitle,
                                       .trailing = caret,
                                       .onTap = [this, i] { toggleTarget(i); }});
    tile->target().setExpanded(open);
    widgets::setAutomationId(*tile, "jobs.detail.target." + std::to_string(i));
    holder->pack_start(*tile, Gtk::PACK_SHRINK);
    if (open) {
      Gtk::Widget* detail = targetDetail(job, i);
      detail->set_margin_start(16);
      detail->set_margin_end(16);
      detail->set_margin_bottom(12);
      holder->pack_start(*detail, Gtk::PACK_SHRINK);
    }
    rows.push_back(holder);
  }
  auto* group = Gtk::make_managed<widgets::AppGroupedCard>(rows);
  widgets::setAutomationId(*group, "jobs.detail.recipients");
  column->pack_start(*group, Gtk::PACK_SHRINK);
  return column;
}

Gtk::Widget* JobDetailScreen::targetFilterChips(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  const std::string labels[] = {t.jobsFilterAll(), t.targetStatusCompleted(), t.jobsFilterFailed(),
                                t.jobsFilterPending()};
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (std::size_t i = 0; i < kTargetFilters.size(); ++i) {
    const std::string filter(kTargetFilters[i]);
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = t.jobsTargetFilterWithCount(labels[i], targetFilterCount(filter, job)),
               .selected = filter == targetFilter_,
               .onTap = [this, filter] { selectTargetFilter(filter); }});
    widgets::setAutomationId(*chip, "jobs.detail.recipients.filter." + filter);
    row->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll->set_propagate_natural_height(true);
  scroll->add(*row);
  widgets::setAutomationId(*scroll, "jobs.detail.recipients.filters");
  return scroll;
}

void JobDetailScreen::selectTargetFilter(std::string filter) {
  if (filter == targetFilter_) return;
  targetFilter_ = std::move(filter);
  // The chips are rebuilt by the choice: after the tap, not from inside the chip's own handler. The focus
  // stays on the chosen chip.
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this] {
        render();
        auto* chip = dynamic_cast<widgets::AppChip*>(
            widgets::findByAutomationId(*this, "jobs.detail.recipients.filter." + targetFilter_));
        if (chip && chip->tapTarget()) chip->tapTarget()->grab_focus();
      },
      *this));
}

void JobDetailScreen::toggleTarget(std::size_t position) {
  if (!expanded_.erase(position)) expanded_.insert(position);
  // Rebuilt after the tap that asked for it (tracked: a page that goes first drops the call).
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this, position] {
        render();
        if (Gtk::Widget* row =
                widgets::findByAutomationId(*this, "jobs.detail.target." + std::to_string(position)))
          row->grab_focus();
      },
      *this));
}

Gtk::Widget* JobDetailScreen::targetDetail(const JobResponse& job, std::size_t position) {
  const AppLocalizations& t = *texts_;
  const JobTarget& target = job.targets[position];
  const std::string id = "jobs.detail.target." + std::to_string(position);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (target.scheduledAt && target.isReschedulable()) {
    column->pack_start(*textLabel(t.jobsTargetScheduledFor(i18n::formatDateTime(
                                      widgets::formatScopeOf(t), wall(*target.scheduledAt), true)),
                                  theme::css::kTextSecondary),
                       Gtk::PACK_SHRINK);
  }
  column->pack_start(*resultBlocks(target), Gtk::PACK_SHRINK);
  if (Gtk::Widget* budget = budgetView(job, target)) column->pack_start(*budget, Gtk::PACK_SHRINK);
  if (!job.isTerminal() && (target.isReschedulable() || target.isFailed())) {
    const std::string targetId = target.targetId;
    auto* estimate = Gtk::make_managed<JobTargetEstimateView>(
        texts_, container_, routeContext().router().rootNavigator(),
        JobTargetEstimateOptions{.jobId = job.jobId,
                                 .targetId = targetId,
                                 .quoteIndex = notifier().state().quoteRevision,
                                 .enabled = true,
                                 .requested = estimates_.count(targetId) > 0,
                                 .onRequest = [this, targetId] {
                                   estimates_.insert(targetId);
                                   Glib::signal_idle().connect_once(
                                       sigc::track_obj([this] { render(); }, *this));
                                 }});
    column->pack_start(*estimate, Gtk::PACK_SHRINK);
  }
  if (target.attempts && !target.attempts->empty()) {
    column->pack_start(
        *makeAttemptsTimeline(t, target,
                              [this](const std::string& conversationId) {
                                routeContext().router().push(routes::conversation(conversationId));
                              }),
        Gtk::PACK_SHRINK);
  }
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const JobDetailState& s = notifier().state();
  const bool busy = std::find(s.busyTargets.begin(), s.busyTargets.end(), position) != s.busyTargets.end();
  if (target.isFailed()) {
    auto* retry = button(t.jobsTargetRetryCall(), theme::css::kOutlinedButton, widgets::Glyph::arrowClockwise,
                         id + ".retry");
    retry->set_sensitive(!busy && !s.isActing);
    retry->signal_clicked().connect([this, position] { retryTarget(position); });
    actions->pack_start(*retry, Gtk::PACK_SHRINK);
  }
  if (target.isReschedulable() && job.isScheduleEditable()) {
    auto* change = button(t.jobsTargetChangeCallTime(), theme::css::kOutlinedButton,
                          widgets::Glyph::calendarBlank, id + ".reschedule");
    change->set_sensitive(!busy);
    change->signal_clicked().connect([this, position] { changeCallTime(position); });
    actions->pack_start(*change, Gtk::PACK_SHRINK);
  }
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    actions->pack_start(*spinner, Gtk::PACK_SHRINK);
  }
  if (!actions->get_children().empty()) column->pack_start(*actions, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*column, id + ".detail");
  return column;
}

Gtk::Widget* JobDetailScreen::budgetView(const JobResponse& job, const JobTarget& target) {
  // A recipient that was called, or is being called, has a budget; its id must be one the service can name.
  const bool called = target.isInProgress() || (target.attempts && !target.attempts->empty());
  if (!called || target.targetId.empty()) return nullptr;
  Budget& held = budgets_[target.targetId];
  if (!held.state) {
    const std::string id = target.targetId;
    held.state =
        std::make_unique<JobTargetBudget>(container_, job.jobId, id, target.isInProgress(), [this, id] {
          const auto found = budgets_.find(id);
          if (found != budgets_.end() && found->second.view) found->second.view->refresh();
        });
  } else {
    held.state->setInProgress(target.isInProgress());
  }
  auto* view = Gtk::make_managed<JobTargetBudgetView>(texts_, *held.state);
  widgets::setAutomationId(*view, "jobs.budget." + target.targetId);
  held.view = view;
  const std::string id = target.targetId;
  view->onGone = [this, id, view] {
    const auto found = budgets_.find(id);
    if (found != budgets_.end() && found->second.view == view) found->second.view = nullptr;
  };
  return view;
}

Gtk::Widget* JobDetailScreen::resultBlocks(const JobTarget& target) {
  const AppLocalizations& t = *texts_;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  const std::optional<JobTargetResult>& result = target.result;
  const bool hasResult =
      result && (result->summary || result->outcome || result->aiAnalysis || result->collectedData ||
                 (result->transcript && !result->transcript->empty()) || result->transcriptOmittedAfter);
  if (!hasResult) {
    if (target.isFailed()) {
      // Why the call failed, read as one unit.
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::warningCircle, 24);
      icon->get_style_context()->add_class(std::string(theme::css::kDangerText));
      icon->set_valign(Gtk::ALIGN_START);
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      const std::string why = jobTargetFailureReason(t, target).value_or(t.jobsResultWhyFailedNoReason());
      words->pack_start(*textLabel(t.jobsResultWhyFailedTitle(), theme::css::kTextPrimary, false),
                        Gtk::PACK_SHRINK);
      words->pack_start(*textLabel(why, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
      row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
      widgets::setAccessibleName(*row, t.jobsResultWhyFailedTitle() + " " + why);
      column->pack_start(*card(*row, "jobs.detail.why_call_failed"), Gtk::PACK_SHRINK);
    } else {
      column->pack_start(*textLabel(t.jobsTargetDetailResultsAfterCall(), theme::css::kTextSecondary),
                         Gtk::PACK_SHRINK);
    }
    return column;
  }
  const auto block = [&](const std::string& title, Gtk::Widget* body) {
    column->pack_start(*textLabel(title, theme::css::kTextSecondary, false), Gtk::PACK_SHRINK);
    column->pack_start(*body, Gtk::PACK_SHRINK);
  };
  if (result->outcome && !result->outcome->empty())
    block(t.jobsTemplateOutcomeLabel(), textLabel(humanizeJobOutcome(t, *result->outcome)));
  if (result->summary && !result->summary->empty()) {
    // The service writes the summary in Markdown: drawn as the AI chat draws its replies.
    auto* summary = Gtk::make_managed<widgets::MarkdownText>(
        *result->summary, widgets::MarkdownTextOptions{.openLink = [this](const std::string& url) {
          engine::spawn(widgets::openHttpsLink(container_.read(urlLauncherProvider), url), alive_,
                        "summary link");
        }});
    block(t.jobResultSummary(), summary);
  }
  {
    // What the card already shows elsewhere is left out of the analysis.
    std::set<std::string> shownElsewhere{"collected_data", "question_responses"};
    if (result->outcome && !result->outcome->empty()) shownElsewhere.insert("outcome");
    if (result->summary && !result->summary->empty()) shownElsewhere.insert("summary");
    const CallAnalysis analysis = CallAnalysis::parse(result->aiAnalysis, shownElsewhere);
    if (Gtk::Widget* shown = makeCallAnalysisCard(
            t, analysis,
            [&t](const std::string& key, const std::string& value) -> std::optional<std::string> {
              if (key == "outcome") return humanizeJobOutcome(t, value);
              return std::nullopt;
            })) {
      widgets::setAutomationId(*shown, "jobs.detail.analysis");
      block(t.jobResultAnalysis(), shown);
    }
  }
  if (result->collectedData && result->collectedData->is_object() && !result->collectedData->empty()) {
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    for (const auto& [key, value] : result->collectedData->items()) {
      const std::optional<std::string> text = formatCollectedValue(t, value, localeTag(t));
      rows->pack_start(*factRow(humanizeJobToken(key), text.value_or("—")), Gtk::PACK_SHRINK);
    }
    block(t.jobsJobdetailscreenCollectedData(), rows);
  }
  if (result->questionResponses && !result->questionResponses->empty())
    block(t.jobsResultQuestionsAndAnswers(), makeJobAnswers(t, *result->questionResponses));
  if ((result->transcript && !result->transcript->empty()) || result->transcriptOmittedAfter) {
    const std::string given = utils::trimmedCopy(target.name.value_or(""));
    const std::string name = given.empty() ? PhoneNumberService::formatForDisplayLtr(target.phone)
                             : PhoneNumberService::isNumberLike(given) ? PhoneNumberService::ltrIsolate(given)
                                                                       : given;
    block(t.jobResultTranscript(), makeJobTranscript(t, *result, name));
  }
  return column;
}

void JobDetailScreen::act(std::string action) {
  run(
      [](JobDetailScreen* self, std::string action) -> engine::Task<void> {
        engine::Task<void> acting = self->notifier().act(action);
        engine::JobOutcome<void> done = co_await engine::settle(std::move(acting));
        if (done.failed()) {
          const bool terminal = self->notifier().state().job && self->notifier().state().job->isTerminal();
          if (action == "delete" && deleteRefusedToKeepHistory(done.error())) {
            widgets::AppNotificationOverlay::show(
                *self,
                terminal ? self->texts_->jobsDeleteNotAllowed() : self->texts_->jobsDeleteNotAllowedActive(),
                true);
          } else {
            self->notifyFailure(done.error());
          }
          co_return;
        }
        if (action == "delete") self->leave();
      }(this, std::move(action)),
      "job action");
}

void JobDetailScreen::confirmCancel() {
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.jobsDetailCancelConfirmTitle(),
                                                  .message = t.jobsDetailCancelConfirmBody(),
                                                  .confirmLabel = t.jobsDetailCancelCampaign(),
                                                  .destructive = true,
                                                  .cancelText = t.jobsDetailKeepCampaign()});
        if (co_await std::move(asking)) self->act("cancel");
      }(this),
      "job cancel");
}

void JobDetailScreen::confirmDelete() {
  if (!notifier().state().job) return;
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const JobResponse& job = *self->notifier().state().job;
        const bool active = job.isScheduled() || job.isQueued() || job.isInProgress() || job.isPaused();
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking = widgets::showAppConfirmDialog(
            modal,
            {.title = t.jobsJobdetailscreenDeleteJob(),
             .message = active ? t.jobsDetailDeleteActiveConfirmBody() : t.jobsDetailDeleteConfirmBody(),
             .confirmLabel = t.jobsDetailDeleteCampaign(),
             .destructive = true});
        if (co_await std::move(asking)) self->act("delete");
      }(this),
      "job delete");
}

void JobDetailScreen::retryFailed() {
  const std::vector<std::size_t> positions = notifier().failedTargets();
  if (positions.empty() || notifier().state().isRetrying) return;
  run(
      [](JobDetailScreen* self, std::vector<std::size_t> positions) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const auto count = static_cast<std::int64_t>(positions.size());
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking = widgets::showAppConfirmDialog(
            modal, {.title = t.jobDetailScreenRetryFailedCalls(count),
                    .message = t.jobsJobdetailscreenThisWillRetryAllFailedTarget(),
                    .confirmLabel = t.jobsRetryCallsConfirm()});
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> retrying = self->notifier().retryTargets(positions);
        engine::JobOutcome<void> done = co_await engine::settle(std::move(retrying));
        if (done.failed()) {
          self->notifyFailure(done.error());
          co_return;
        }
        widgets::AppNotificationOverlay::show(*self, t.jobsJobdetailscreenRetryingFailedCalls(count));
      }(this, positions),
      "job retry failed");
}

void JobDetailScreen::retryTarget(std::size_t position) {
  run(
      [](JobDetailScreen* self, std::size_t position) -> engine::Task<void> {
        engine::Task<void> retrying = self->notifier().act("retry:" + std::to_string(position));
        engine::JobOutcome<void> done = co_await engine::settle(std::move(retrying));
        if (done.failed()) {
          self->notifyFailure(done.error());
          co_return;
        }
        widgets::AppNotificationOverlay::show(*self, self->texts_->jobsJobdetailscreenRetryingFailedCalls(1));
      }(this, position),
      "job retry target");
}

void JobDetailScreen::changeCallTime(std::size_t position) {
  run(
      [](JobDetailScreen* self, std::size_t position) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::CivilDateTime now = civilAt(std::nullopt);
        const widgets::CivilDateTime latest = civilAt(std::nullopt, 31536000);
        // The picker opens at the call's own time, else the task's start, else an hour ahead; a time that
        // has passed opens an hour ahead too.
        widgets::CivilDateTime initial = civilAt(std::nullopt, 3600);
        if (const JobResponse* job = self->notifier().state().job ? &*self->notifier().state().job : nullptr;
            job && position < job->targets.size()) {
          std::optional<utils::UtcInstant> planned = job->targets[position].scheduledAt;
          if (!planned && job->scheduling) planned = job->scheduling->startAt;
          if (planned && *planned > utils::UtcInstant::clock::now()) initial = civilAt(*planned);
        }
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<std::optional<widgets::CivilDateTime>> picking =
            widgets::showGlassDateTimePicker(modal, initial, now, latest, t.jobsTargetChangeCallTime());
        const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
        if (!chosen) co_return;
        GDateTime* local =
            g_date_time_new_local(chosen->year, chosen->month, chosen->day, chosen->hour, chosen->minute, 0);
        if (!local) co_return;
        const std::int64_t seconds = g_date_time_to_unix(local);
        g_date_time_unref(local);
        const RescheduleTargetRequest request{.scheduledAt =
                                                  utils::UtcInstant(std::chrono::seconds(seconds))};
        // Outside the recipient's calling hours the service asks first; the user may call anyway.
        const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
            [modal, texts = self->texts_](const CallingWindowPrompt& prompt) {
              return confirmCallOutsideHours(modal, texts, prompt);
            };
        const std::function<engine::Task<bool>(bool)> send = [self, position,
                                                              request](bool ignore) -> engine::Task<bool> {
          engine::Task<void> sending =
              self->notifier().reschedule(position, ignore ? request.withIgnoreCallingWindow() : request);
          co_await std::move(sending);
          co_return true;
        };
        engine::Task<std::optional<bool>> rescheduling = runWithCallingWindowConfirm<bool>(confirm, send);
        engine::JobOutcome<std::optional<bool>> done = co_await engine::settle(std::move(rescheduling));
        if (done.failed()) self->notifyFailure(done.error());
      }(this, position),
      "job reschedule");
}

void JobDetailScreen::exportResults() {
  if (!notifier().state().job || notifier().state().isExporting) return;
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const std::shared_ptr<engine::platform::FileSelector> selector =
            self->container_.read(fileSelectorProvider);
        const std::string name = JobDetailNotifier::exportFileName(self->notifier().jobId());
        engine::Task<std::string> fetching = self->notifier().fetchExport();
        engine::JobOutcome<std::string> csv = co_await engine::settle(std::move(fetching));
        if (csv.failed()) {
          self->notifyFailure(csv.error(), t.jobsExportFailed());
          co_return;
        }
        if (!selector) {
          widgets::AppNotificationOverlay::show(*self, t.jobsExportFailed(), true);
          co_return;
        }
        engine::Task<std::optional<std::string>> asking = selector->saveFile(
            {.title = t.jobsExportButton(),
             .filters = {{.label = "CSV", .patterns = {"*.csv"}, .mimeTypes = {"text/csv"}}},
             .suggestedName = name});
        engine::JobOutcome<std::optional<std::string>> path = co_await engine::settle(std::move(asking));
        if (path.failed()) {
          self->notifyFailure(path.error(), t.jobsExportFailed());
          co_return;
        }
        if (!path.value()) co_return;
        // Written off the main loop, straight where the user chose: nothing is left in a temporary folder.
        static engine::BackgroundQueue disk("job export");
        engine::Task<void> writing =
            disk.run([target = *path.value(), text = csv.take()] { writeText(target, text); });
        engine::JobOutcome<void> written = co_await engine::settle(std::move(writing));
        if (written.failed()) self->notifyFailure(written.error(), t.jobsExportFailed());
      }(this),
      "job export");
}

void JobDetailScreen::back() {
  if (isEditing_) {
    requestExitEdit();
    return;
  }
  leave();
}

void JobDetailScreen::enterEditMode() {
  const JobDetailState& s = notifier().state();
  if (!s.job || s.job->isTerminal()) return;
  draft_ = JobEditDraft::from(*s.job);
  objective_->setText(draft_.objective);
  context_->setText(draft_.context);
  targetNameControllers_.clear();
  for (const JobTarget& target : s.job->targets)
    targetNameControllers_[target.targetId] =
        std::make_shared<widgets::TextController>(target.name.value_or(""));
  isEditing_ = true;
  isDirty_ = false;
  isSaving_ = false;
  editFormShown_ = false;
  notifier().setEditing(true);
  updateEditHeader();
  render();
}

void JobDetailScreen::updateEditHeader() {
  const AppLocalizations& t = *texts_;
  // A back button of the page's own, so that Escape and Alt+Left ask before edits are dropped too.
  editClose_ = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { requestExitEdit(); },
                                       .icon = widgets::Glyph::close,
                                       .tooltip = t.commonCancel()});
  widgets::setAutomationId(*editClose_, "jobs.detail.edit.close");
  editSave_ = Gtk::make_managed<widgets::BusyButton>(t.jobDetailScreenSave(), theme::css::kFilledButton);
  widgets::setAutomationId(*editSave_, "jobs.detail.edit.save");
  editSave_->signal_clicked().connect([this] { saveEdit(); });
  setCustomHeader(t.jobsJobDetailEditJob(), editClose_, {editSave_});
  markDirty();
}

void JobDetailScreen::markDirty() {
  // Called with isDirty_ already set by a change; also refreshes the header's buttons.
  if (!editSave_ || !editClose_) return;
  editSave_->setBusy(isSaving_);
  editSave_->setLabelText(isSaving_ ? texts_->jobDetailScreenSaving() : texts_->jobDetailScreenSave());
  editSave_->set_sensitive(isDirty_ && !isSaving_);
  editClose_->set_sensitive(!isSaving_);
}

void JobDetailScreen::renderEditContent(const JobResponse& job) {
  editForm_ =
      Gtk::make_managed<JobEditForm>(texts_, job, draft_,
                                     JobEditFormOptions{.objective = objective_,
                                                        .context = context_,
                                                        .targetNames = targetNameControllers_,
                                                        .onChanged =
                                                            [this] {
                                                              isDirty_ = true;
                                                              markDirty();
                                                            },
                                                        .pickSchedule = [this] { pickScheduleDateTime(); }});
  column().pack_start(*editForm_, Gtk::PACK_SHRINK);
}

void JobDetailScreen::renderScheduleTime() {
  if (editForm_) editForm_->showScheduleTime();
}

void JobDetailScreen::pickScheduleDateTime() {
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::CivilDateTime now = civilAt(std::nullopt);
        const widgets::CivilDateTime initial =
            self->draft_.scheduledAt ? civilAt(self->draft_.scheduledAt) : civilAt(std::nullopt, 3600);
        const widgets::CivilDateTime latest = civilAt(std::nullopt, 31'536'000);
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<std::optional<widgets::CivilDateTime>> picking =
            widgets::showGlassDateTimePicker(modal, initial, now, latest, t.jobsCreateJobScheduleCall());
        const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
        if (!self->isEditing_) co_return;
        GDateTime* local = chosen ? g_date_time_new_local(chosen->year, chosen->month, chosen->day,
                                                          chosen->hour, chosen->minute, 0)
                                  : nullptr;
        if (local) {
          self->draft_.scheduledAt = utils::UtcInstant(std::chrono::seconds(g_date_time_to_unix(local)));
          g_date_time_unref(local);
          self->isDirty_ = true;
          self->markDirty();
        }
        // A dismissed picker changes nothing: the selector shows what is set.
        self->renderScheduleTime();
      }(this),
      "job edit start time");
}

void JobDetailScreen::requestExitEdit() {
  if (isSaving_) return;
  if (!isDirty_) {
    cancelEdit();
    return;
  }
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.commonDiscardChangesTitle(),
                                                  .message = t.jobsDiscardEditsBody(),
                                                  .confirmLabel = t.commonDiscard(),
                                                  .destructive = true,
                                                  .cancelText = t.commonKeepEditing()});
        if (co_await std::move(asking)) self->cancelEdit();
      }(this),
      "job edit discard");
}

void JobDetailScreen::cancelEdit() {
  isEditing_ = false;
  isDirty_ = false;
  editFormShown_ = false;
  editSave_ = nullptr;
  editClose_ = nullptr;
  editForm_ = nullptr;
  notifier().setEditing(false);
  render();
}

void JobDetailScreen::saveEdit() {
  const JobDetailState& s = notifier().state();
  if (!s.job || isSaving_) return;
  isSaving_ = true;
  markDirty();
  run(
      [](JobDetailScreen* self, UpdateJobRequest request) -> engine::Task<void> {
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        // Outside the recipients' calling hours the service asks first; the user may call anyway.
        const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
            [modal, texts = self->texts_](const CallingWindowPrompt& prompt) {
              return confirmCallOutsideHours(modal, texts, prompt);
            };
        const std::function<engine::Task<bool>(bool)> send = [self,
                                                              request](bool ignore) -> engine::Task<bool> {
          engine::Task<void> sending =
              self->notifier().saveEdit(ignore ? request.withIgnoreCallingWindow() : request);
          co_await std::move(sending);
          co_return true;
        };
        engine::Task<std::optional<bool>> saving = runWithCallingWindowConfirm<bool>(confirm, send);
        engine::JobOutcome<std::optional<bool>> done = co_await engine::settle(std::move(saving));
        self->isSaving_ = false;
        if (done.failed()) {
          self->markDirty();
          self->notifyFailure(done.error());
          co_return;
        }
        if (!done.value()) {
          self->markDirty();
          co_return;
        }
        self->cancelEdit();
      }(this, jobUpdateRequest(*s.job, draft_)),
      "job edit save");
}

}  // namespace velmora::jobs
