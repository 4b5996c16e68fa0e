/*
 * Draws the state of a shared JobTargetBudget as a column of text lines with a spinner or a check
 * button at the end. The view keeps no copy of that state: refresh() throws all children away and
 * builds them again from what the budget says at that moment, and the constructor uses the same
 * path for the first drawing. Input goes the other way through the button, which calls check() on
 * the budget.
 */
#include "clientcore/features/jobs/widgets/job_target_budget_view.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/jobs/state/job_wording.h"

namespace velmora::jobs {
namespace {

Gtk::Label* line(const std::string& text, std::string_view css = theme::css::kTextSecondary) {
  return widgets::makeTextLabel(text, {.colour = css});
}

}  // namespace

// The budget is held by reference and must outlive the view; the texts are shared, so the view
// keeps them alive itself.
JobTargetBudgetView::JobTargetBudgetView(std::shared_ptr<const AppLocalizations> texts,
                                         JobTargetBudget& budget)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), texts_(std::move(texts)), budget_(budget) {
  refresh();
}

JobTargetBudgetView::~JobTargetBudgetView() {
  // Runs while the fields and the base widget still exist, so the callback may still compare or
  // use the view's address. It is optional and may be left empty.
  if (onGone) onGone();
}

// Can be called any number of times: clearing first keeps lines of the previous state from piling
// up. No pointer to a child may be kept across a call.
void JobTargetBudgetView::refresh() {
  const AppLocalizations& t = *texts_;
  widgets::clear(*this);
  // Without permission the whole box hides, already emptied, so it takes no room. A later refresh
  // with permission shows it again through the show_all at the end.
  if (!budget_.allowed()) {
    hide();
    return;
  }
  const std::optional<JobBudgetStatus>& status = budget_.status();
  if (status) {
    pack_start(*line(t.prepaidJobBudgetTitle(), theme::css::kTextPrimary), Gtk::PACK_SHRINK);
    const BillingReservationStatus& accounting = status->accounting();
    const std::int64_t remaining = budget_.remaining();
    bool timeLeft = false;
    // The first match wins, so order matters: a cancelled or ended call may still have seconds
    // remaining, and testing the time first would show a countdown for it. timeLeft is set only in
    // the countdown branch, which keeps the warnings below away from the other states.
    if (accounting.state() == BillingReservationState::cancelled) {
      pack_start(*line(t.prepaidJobBudgetCancelled()), Gtk::PACK_SHRINK);
    } else if (accounting.terminationConfirmed()) {
      pack_start(*line(t.prepaidJobBudgetEnded()), Gtk::PACK_SHRINK);
    } else if (status->stopping()) {
      pack_start(*line(t.prepaidJobBudgetStopping()), Gtk::PACK_SHRINK);
    } else if (remaining > 0) {
      auto* left = line(t.prepaidCallTimeLeft(i18n::formatTimer(std::chrono::seconds(remaining))));
      widgets::setAutomationId(*left, "jobs.budget.time_left");
      pack_start(*left, Gtk::PACK_SHRINK);
      timeLeft = true;
    } else {
      pack_start(*line(t.prepaidJobBudgetDeadline()), Gtk::PACK_SHRINK);
    }
    // With 31 seconds left there is no warning, from 30 down to 11 the first text shows, and from
    // 10 down to 1 the second. At 0 the deadline line above has replaced the countdown and no
    // warning is added.
    if (timeLeft && remaining <= 30) {
      auto* warning = line(remaining > 10 ? t.prepaidJobBudgetWarning30() : t.prepaidJobBudgetWarning10(),
                           theme::css::kWarningText);
      widgets::setAutomationId(*warning, "jobs.budget.warning");
      pack_start(*warning, Gtk::PACK_SHRINK);
    }
    // Independent of the state line, so a stopping or ended call can also say why. Limit stops
    // share one text; another reason gets its refusal message, or the general text when there is
    // none for it.
    const std::optional<std::string>& reason = status->budget().stopReason();
    if (reason && JobTargetBudget::isLimitStop(*reason)) {
      pack_start(*line(t.prepaidJobBudgetLimit()), Gtk::PACK_SHRINK);
    } else if (reason) {
      pack_start(*line(jobRefusalMessage(t, *reason).value_or(t.prepaidJobBudgetStoppedOther())),
                 Gtk::PACK_SHRINK);
    }
    // When the budget is unavailable the charge lines are left out even though a status is still
    // held, and the notice below takes their place.
    if (!budget_.unavailable()) {
      if (accounting.customerChargeFinal()) {
        pack_start(*line(t.prepaidReservationFinal(accounting.creditsCharged())), Gtk::PACK_SHRINK);
        pack_start(*line(t.prepaidReservationReleaseNotice()), Gtk::PACK_SHRINK);
      } else {
        pack_start(*line(t.prepaidChargedSoFar(accounting.creditsCharged())), Gtk::PACK_SHRINK);
      }
    }
  }
  if (budget_.unavailable()) pack_start(*line(t.prepaidReservationUnavailable()), Gtk::PACK_SHRINK);
  // The button is absent while a check runs, so a second one cannot be started from this view.
  if (budget_.checking()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_halign(Gtk::ALIGN_START);
    pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    auto* check = Gtk::make_managed<Gtk::Button>();
    check->get_style_context()->add_class(std::string(theme::css::kTextButton));
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->pack_start(*widgets::makeGlyph(widgets::Glyph::arrowClockwise, 16), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(t.prepaidJobBudgetCheck()), Gtk::PACK_SHRINK);
    check->add(*content);
    check->set_halign(Gtk::ALIGN_START);
    widgets::setAccessibleName(*check, t.prepaidJobBudgetCheck());
    widgets::setAutomationId(*check, "jobs.budget.check");
    check->signal_clicked().connect([this] { budget_.check(); });
    pack_start(*check, Gtk::PACK_SHRINK);
  }
  show_all();
}

}  // namespace velmora::jobs
