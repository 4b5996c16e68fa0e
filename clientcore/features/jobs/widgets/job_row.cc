#include "clientcore/features/jobs/widgets/job_row.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"

namespace velmora::jobs {

using theme::TextRole;
using G = JobRowGeometry;

std::string jobRowCountText(const AppLocalizations& t, const JobSummary& summary) {
  if (summary.totalTargets <= 1) return "";
  return jobNotStarted(summary.status, summary.finishedTargets)
             ? t.jobsDetailRecipientCount(summary.totalTargets)
             : t.jobsHomeProgress(summary.finishedTargets, summary.totalTargets);
}

widgets::TapTarget* makeJobRow(const AppLocalizations& t, const JobSummary& summary,
                               std::function<void()> onTap) {
  const std::string title =
      summary.objective.empty() ? t.jobDetailScreenJobDefaultTitle() : summary.objective;
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, G::lineGap);
  text->set_valign(Gtk::ALIGN_CENTER);
  text->pack_start(
      *widgets::makeDomainLabel(title, TextRole::titleSmall, theme::css::kTextPrimary, {.maxLines = 2}),
      Gtk::PACK_SHRINK);
  auto* meta = Gtk::make_managed<widgets::WrapBox>(G::metaGap, G::lineGap);
  auto* badge = makeJobStatusBadge(t, summary.status);
  widgets::keepInAccessibleRow(*badge);
  meta->append(*badge);
  std::string description = jobStatusLabel(t, summary.status);
  if (const std::string count = jobRowCountText(t, summary); !count.empty()) {
    Gtk::Label* shown =
        widgets::makeDomainLabel(count, TextRole::bodySmall, theme::css::kTextTertiary, {.maxLines = 1});
    shown->set_valign(Gtk::ALIGN_CENTER);
    meta->append(*shown);
    description += ", " + count;
  }
  text->pack_start(*meta, Gtk::PACK_SHRINK);
  const std::string created = i18n::formatDateTime(
      widgets::formatScopeOf(t),
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(summary.createdAt));
  text->pack_start(
      *widgets::makeDomainLabel(created, TextRole::bodySmall, theme::css::kTextTertiary, {.maxLines = 1}),
      Gtk::PACK_SHRINK);
  description += ", " + created;

  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, G::chevronGap);
  line->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image* chevron = widgets::makeGlyph(widgets::Glyph::caretRight, G::chevronSize);
  theme::setCssClass(*chevron, theme::css::kTextTertiary);
  widgets::hideFromAssistiveTechnology(*chevron);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  line->pack_start(*chevron, Gtk::PACK_SHRINK);
  line->set_margin_start(G::paddingStart);
  line->set_margin_end(G::paddingEnd);
  line->set_margin_top(G::paddingTop);
  line->set_margin_bottom(G::paddingBottom);

  auto* target = Gtk::make_managed<widgets::TapTarget>();
  target->add(*line);
  target->set_size_request(-1, G::minimumHeight);
  theme::setCssClass(*target, theme::css::kListTile);
  target->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*target, title);
  widgets::setAccessibleDescription(*target, description);
  target->setOnTap(std::move(onTap));
  return target;
}

}  // namespace velmora::jobs
