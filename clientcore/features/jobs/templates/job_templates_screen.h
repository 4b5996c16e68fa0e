#pragma once

// JobTemplatesScreen ("/job-templates"): the templates a call task can start from, the user's own ("Your
// templates", each opening the template editor, with Duplicate and Delete in its "More" menu) and the
// service's built-in ones ("Built-in templates", each with "Copy and edit", which opens the editor on a
// copy). "New template" in the header opens the editor for a new one; F5 and the refresh button reload. The
// list is the templates store's (jobTemplatesProvider); the screen refreshes it when it opens. The rows are
// built as the page's view comes near them, and a change builds only the rows it changes.

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_template.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/grouped_sections.h"
#include "clientcore/core/widgets/page_rows.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::jobs {

class JobTemplatesScreen : public widgets::AppPage {
 public:
  JobTemplatesScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                     engine::ProviderContainer& container);

 private:
  void refresh();
  void render();
  struct RowParts;
  // The kind of row `index` (empty for a section's header), and a row of that kind made to show it.
  std::string rowKind(std::size_t index) const;
  bool rebindRow(Gtk::Widget& row, std::size_t index);
  Gtk::Widget* entryRow(std::size_t index);
  Gtk::Widget* templateRow(RowParts& parts, bool system);
  Gtk::Widget* moreButton(RowParts& parts);
  void bindRow(RowParts& parts);
  void openEdit(const JobTemplate& jobTemplate);
  void copyAndEdit(JobTemplate jobTemplate);
  void duplicate(JobTemplate jobTemplate);
  void confirmDelete(JobTemplate jobTemplate);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  bool loadedOnce_ = false;
  // Above the rows: the loading, failed and empty states.
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL};
  widgets::PageRows* rows_ = nullptr;
  std::vector<widgets::SectionEntry<JobTemplate>> entries_;
  engine::AliveToken alive_;
};

}  // namespace velmora::jobs
