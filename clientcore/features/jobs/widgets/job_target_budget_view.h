#pragma once

// JobTargetBudgetView: a recipient's credit limit as its detail shows it: the title, one state line (time
// left, ending, ended, released), the warnings of the last 30 and 10 seconds, the credit-limit and refusal
// lines, the charge so far or the final charge, and "Check call status". It shows the state of a
// JobTargetBudget that the page keeps across its rebuilds; it draws itself again when that state changes.

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "clientcore/features/jobs/state/job_target_budget.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

class JobTargetBudgetView : public Gtk::Box {
 public:
  JobTargetBudgetView(std::shared_ptr<const AppLocalizations> texts, JobTargetBudget& budget);
  ~JobTargetBudgetView() override;
  void refresh();
  // Called when the view goes (the page drew itself again, or went).
  std::function<void()> onGone;

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  JobTargetBudget& budget_;
};

}  // namespace velmora::jobs
