#pragma once

// JobGoalBrief: the objective of a template-based draft as the wizard's hub shows it: a line with
// "Objective" and "Edit", then the objective in the title style with each {{key}} as a chip in the line.
// A chip whose key has a value shows the value (its tooltip the key's label); one without shows the label
// on a wash of the brand tint, its tooltip asking for a value. Tapping a chip hands its key on. Stateless:
// the host builds it again with new values.

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct JobGoalBriefOptions {
  std::string objective;
  std::map<std::string, std::string> values;
  std::function<std::string(std::string_view key)> labelOf;
  std::function<void()> onEdit;
  std::function<void(const std::string& key)> onChip;
};

class JobGoalBrief : public Gtk::Box {
 public:
  JobGoalBrief(std::shared_ptr<const AppLocalizations> texts, JobGoalBriefOptions options);
};

}  // namespace velmora::jobs
