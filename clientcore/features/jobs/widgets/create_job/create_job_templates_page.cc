/*
 * Builds the template choice from the state of the templates provider: fixed rows first, then
 * loading and error parts, then a row per template. These parts do not exclude one another, so
 * templates already in the state stay listed during a reload or after a failure. A tap does not
 * touch the draft here; it goes out through `select`, and the selected row is worked out from the
 * draft on the next build.
 */
#include "clientcore/features/jobs/widgets/create_job/create_job_templates_page.h"

#include <gtkmm/progressbar.h>

#include <utility>
#include <vector>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"

namespace velmora::jobs {

CreateJobTemplatesPage::CreateJobTemplatesPage(const CreateJobPage& wizard,
                                               std::function<void(std::optional<JobTemplate>)> select,
                                               std::function<void()> retry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  const AppLocalizations& t = *wizard.texts;
  const CreateJobDraft& draft = wizard.draft;
  const JobTemplatesState state = wizard.ref.read(jobTemplatesProvider);
  std::vector<Gtk::Widget*> rows;
  auto* manage = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = widgets::Glyph::gear,
             .title = t.profileAiReceptionistManage(),
             .chevron = true,
             .onTap = [&context = wizard.context] { context.router().push(routes::jobTemplates.str()); }});
  widgets::setAutomationId(*manage, "create_job.templates.manage");
  rows.push_back(manage);
  auto* blank = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::fileText,
                                     .title = t.jobsTemplateBlank(),
                                     .onTap = [select] { select(std::nullopt); },
                                     .selected = !draft.selectedTemplate});
  widgets::setAutomationId(*blank, "create_job.templates.blank");
  rows.push_back(blank);
  pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  if (state.isLoading) {
    auto* loading = Gtk::make_managed<Gtk::ProgressBar>();
    loading->pulse();
    pack_start(*loading, Gtk::PACK_SHRINK);
  }
  // Tested apart from loading, so the retry button does not depend on the progress bar or on the
  // list being empty.
  if (state.error) {
    auto* again = Gtk::make_managed<Gtk::Button>(t.commonRetry());
    again->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*again, "create_job.templates.retry");
    again->signal_clicked().connect([retry] { retry(); });
    pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*again), Gtk::PACK_SHRINK);
  }
  std::vector<Gtk::Widget*> templates;
  for (const JobTemplate& one : state.templates) {
    std::optional<std::string> subtitle;
    // An empty description counts as none, so the tile gets no blank second line. The title below
    // treats an empty name likewise and falls back to the "untitled" text.
    if (one.description && !one.description->empty()) subtitle = one.description;
    // `one` is captured by value because `state` is local and gone by the time of a tap. Selection
    // compares template ids, so a template whose other fields have changed since it was chosen
    // still shows as selected.
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = iconForTemplate(one.icon),
               .title = one.name && !one.name->empty() ? *one.name : t.jobsTemplateUntitled(),
               .subtitle = subtitle,
               .onTap = [select, one] { select(one); },
               .selected = draft.selectedTemplate && draft.selectedTemplate->templateId == one.templateId,
               .subtitleMaxLines = 2});
    widgets::setAutomationId(*tile, "create_job.templates.row." + one.templateId);
    templates.push_back(tile);
  }
  // No empty card is packed when the state holds no templates.
  if (!templates.empty())
    pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(templates), Gtk::PACK_SHRINK);
}

}  // namespace velmora::jobs
