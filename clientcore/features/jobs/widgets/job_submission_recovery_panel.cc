/*
 * Packs its children top to bottom in a single pass of the constructor: title and explanation,
 * then the optional texts, then the buttons. There are no fields, so after construction the
 * callbacks live on only inside the click handlers. Whether a record is pending decides two
 * things, the card that describes the request and which main buttons appear, while notReceived,
 * errorMessage and discardable each add their own part independently of it.
 */
#include "clientcore/features/jobs/widgets/job_submission_recovery_panel.h"

#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/jobs/state/pending_job_overview.h"

namespace velmora::jobs {
namespace {

Gtk::Label* text(const std::string& value, theme::TextRole role, std::string_view colour = {}) {
  return widgets::makeTextLabel(value, {.role = role, .colour = colour});
}

}  // namespace

JobSubmissionRecoveryPanel::JobSubmissionRecoveryPanel(const AppLocalizations& t,
                                                       JobSubmissionRecoveryOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  widgets::setAutomationId(*this, "create_job.recovery");
  auto* title = text(t.jobsSubmissionRecoveryTitle(), theme::TextRole::titleLarge);
  widgets::markHeading(*title);
  pack_start(*title, Gtk::PACK_SHRINK);
  pack_start(*text(t.jobsSubmissionRecoveryBody(), theme::TextRole::bodyMedium, theme::css::kTextSecondary),
             Gtk::PACK_SHRINK);

  if (options.pending) {
    const PendingJobOverview request = pendingJobOverview(*options.pending);
    auto* what = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (request.objective) {
      auto* shown = text(*request.objective, theme::TextRole::titleMedium);
      shown->set_selectable(true);
      widgets::setAutomationId(*shown, "create_job.recovery.objective");
      what->pack_start(*shown, Gtk::PACK_SHRINK);
    }
    // Each part a recipient has adds its own line and a missing one leaves no gap: one recipient
    // with a name and a phone and another with only a phone give three lines.
    for (const PendingJobOverview::Recipient& target : request.recipients) {
      if (target.name) what->pack_start(*text(*target.name, theme::TextRole::bodyMedium), Gtk::PACK_SHRINK);
      if (target.phone) {
        auto* number = text(PhoneNumberService::formatForDisplayLtr(*target.phone),
                            theme::TextRole::bodySmall, theme::css::kTextSecondary);
        what->pack_start(*number, Gtk::PACK_SHRINK);
      }
    }
    if (!request.empty()) {
      auto* card = Gtk::make_managed<widgets::AppCard>(*what);
      widgets::setAutomationId(*card, "create_job.recovery.request");
      pack_start(*card, Gtk::PACK_SHRINK);
    }
  }
  if (options.notReceived) {
    auto* note = text(t.jobsSubmissionNotConfirmed(), theme::TextRole::bodyMedium);
    widgets::setAutomationId(*note, "create_job.recovery.not_received");
    pack_start(*note, Gtk::PACK_SHRINK);
  }
  if (options.errorMessage) {
    auto* error = text(*options.errorMessage, theme::TextRole::bodyMedium, theme::css::kDangerText);
    widgets::markLiveRegion(*error);
    widgets::setAutomationId(*error, "create_job.recovery.error");
    pack_start(*error, Gtk::PACK_SHRINK);
  }
  if (options.discardable) {
    auto* unknown = text(t.jobsSubmissionDiscardBody(), theme::TextRole::bodyMedium);
    widgets::setAutomationId(*unknown, "create_job.recovery.unknown");
    pack_start(*unknown, Gtk::PACK_SHRINK);
  }

  // The references captured here hold only while the constructor runs, which is also the only time
  // this helper is called. A click comes later, when options is gone, so the handler owns its
  // callback by moving it in. An empty callback makes the click do nothing.
  const auto button = [&](const std::string& label, std::string_view style, const char* id,
                          std::function<void()> run, bool showsProgress) {
    auto* shown = Gtk::make_managed<widgets::BusyButton>(label, style);
    shown->set_hexpand(true);
    // There is one busy flag for all actions, so progress appears on the button created with
    // showsProgress, whichever action is running: during a retry it is still "check" that shows
    // it.
    shown->setBusy(showsProgress && options.busy);
    shown->set_sensitive(!options.busy);
    widgets::setAutomationId(*shown, std::string("create_job.recovery.") + id);
    shown->signal_clicked().connect([run = std::move(run)] {
      if (run) run();
    });
    pack_start(*shown, Gtk::PACK_SHRINK);
  };
  // Either branch adds exactly one filled button, so the panel has a single main action. The
  // discard button below does not depend on this choice and can follow "load" as well as "check"
  // and "retry".
  if (!options.pending) {
    button(t.jobsSubmissionLoadRecovery(), theme::css::kFilledButton, "load", options.onLoad, true);
  } else {
    button(t.jobsSubmissionCheckStatus(), theme::css::kFilledButton, "check", options.onCheck, true);
    button(t.jobsSubmissionRetryOriginal(), theme::css::kOutlinedButton, "retry", options.onRetry, false);
  }
  if (options.discardable) {
    button(t.jobsSubmissionDiscard(), theme::css::kTextButton, "discard", options.onDiscard, false);
  }
  show_all();
}

}  // namespace velmora::jobs
