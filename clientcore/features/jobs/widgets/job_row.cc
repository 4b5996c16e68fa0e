/*
 * Builds the row of a job and refills it for another job, so that a long list need not build a row
 * for each. makeJobRow lays out the widgets, keeps pointers to the labels that change on the row
 * and fills them through bind; rebindJobRow finds those pointers again and goes through the same
 * bind, so both ways show the same texts. The badge and the presence of the count label are fixed
 * when the row is built. Whatever decides them must therefore be part of jobRowKind.
 */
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
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/wrap_box.h"

namespace velmora::jobs {

using theme::TextRole;
using G = JobRowGeometry;

namespace {

// The parts of a row that show its task, kept on the row for the next task of its kind.
struct JobRowParts {
  // The kind the widgets were built for. It stays as it is on a rebind, which changes only texts,
  // names and the tap.
  std::string kind;
  // The labels belong to the row's widget tree, so these pointers are good only as long as the row
  // lives.
  Gtk::Label* title = nullptr;
  // Null in a row built without a count, for one recipient or none.
  Gtk::Label* count = nullptr;
  Gtk::Label* created = nullptr;
};

// makeJobRow stores the parts under this key and rebindJobRow looks them up with it.
constexpr const char* kPartsKey = "velmora-job-row";

std::string titleOf(const AppLocalizations& t, const JobSummary& summary) {
  return summary.objective.empty() ? t.jobDetailScreenJobDefaultTitle() : summary.objective;
}

std::string createdOf(const AppLocalizations& t, const JobSummary& summary) {
  return i18n::formatDateTime(
      widgets::formatScopeOf(t),
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(summary.createdAt));
}

// The texts of the row's parts, its names for assistive technology and its tap.
void bind(const AppLocalizations& t, widgets::TapTarget& row, const JobRowParts& parts,
          const JobSummary& summary, std::function<void()> onTap) {
  const std::string title = titleOf(t, summary);
  // The label gets what shownTextStart returns, while the accessible name below gets the title
  // itself.
  parts.title->set_text(widgets::shownTextStart(title).text);
  // Read out as status, count if there is one, and creation time, joined by commas. The badge is
  // not touched here, since its status is part of the kind.
  std::string description = jobStatusLabel(t, summary.status);
  if (parts.count) {
    const std::string count = jobRowCountText(t, summary);
    parts.count->set_text(widgets::shownTextStart(count).text);
    description += ", " + count;
  }
  const std::string created = createdOf(t, summary);
  parts.created->set_text(widgets::shownTextStart(created).text);
  description += ", " + created;
  widgets::setAccessibleName(row, title);
  widgets::setAccessibleDescription(row, description);
  // Has to be set on each rebind, or a reused row would still open the job it showed before.
  row.setOnTap(std::move(onTap));
}

}  // namespace

// With 5 recipients of which 2 are finished, the text is the progress of 2 out of 5, unless
// jobNotStarted holds, when it is the recipient count of 5. The limit of one recipient must match
// the one in jobRowKind, which stands for whether a count label exists.
std::string jobRowCountText(const AppLocalizations& t, const JobSummary& summary) {
  if (summary.totalTargets <= 1) return "";
  return jobNotStarted(summary.status, summary.finishedTargets)
             ? t.jobsDetailRecipientCount(summary.totalTargets)
             : t.jobsHomeProgress(summary.finishedTargets, summary.totalTargets);
}

// A "queued" job gives "job.queued" with 1 recipient and "job.queued.count" with 3. A job whose
// status changes thus changes kind, and its old row cannot be refilled.
std::string jobRowKind(const JobSummary& summary) {
  // The badge shows the status alone; a count stands beside it for more than one recipient.
  return "job." + summary.status + (summary.totalTargets > 1 ? ".count" : "");
}

widgets::TapTarget* makeJobRow(const AppLocalizations& t, const JobSummary& summary,
                               std::function<void()> onTap) {
  // Not deleted here: keepRowParts below takes the pointer, and bind still reads the parts after
  // that.
  auto* parts = new JobRowParts{.kind = jobRowKind(summary)};
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, G::lineGap);
  text->set_valign(Gtk::ALIGN_CENTER);
  parts->title = widgets::makeDomainLabel(titleOf(t, summary), TextRole::titleSmall, theme::css::kTextPrimary,
                                          {.maxLines = 2});
  text->pack_start(*parts->title, Gtk::PACK_SHRINK);
  auto* meta = Gtk::make_managed<widgets::WrapBox>(G::metaGap, G::lineGap);
  auto* badge = makeJobStatusBadge(t, summary.status);
  widgets::keepInAccessibleRow(*badge);
  meta->append(*badge);
  // An empty text leaves parts->count null, and bind then skips the count in the label and in the
  // description.
  if (const std::string count = jobRowCountText(t, summary); !count.empty()) {
    parts->count =
        widgets::makeDomainLabel(count, TextRole::bodySmall, theme::css::kTextTertiary, {.maxLines = 1});
    parts->count->set_valign(Gtk::ALIGN_CENTER);
    meta->append(*parts->count);
  }
  text->pack_start(*meta, Gtk::PACK_SHRINK);
  parts->created = widgets::makeDomainLabel(createdOf(t, summary), TextRole::bodySmall,
                                            theme::css::kTextTertiary, {.maxLines = 1});
  text->pack_start(*parts->created, Gtk::PACK_SHRINK);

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
  // Only the least height; a title on two lines or larger text makes the row taller.
  target->set_size_request(-1, G::minimumHeight);
  theme::setCssClass(*target, theme::css::kListTile);
  target->setRole(widgets::TapTarget::Role::button);
  widgets::keepRowParts(*target, kPartsKey, parts);
  // Comes last because it writes to the labels gathered above; it also adds the accessible names
  // and the tap, which nothing before it sets.
  bind(t, *target, *parts, summary, std::move(onTap));
  return target;
}

bool rebindJobRow(const AppLocalizations& t, widgets::TapTarget& row, const JobSummary& summary,
                  std::function<void()> onTap) {
  auto* parts = widgets::rowPartsOf<JobRowParts>(row, kPartsKey);
  // Both tests stand before any change, which is what leaves the row untouched on false. The
  // caller then needs a row from makeJobRow.
  if (!parts || parts->kind != jobRowKind(summary)) return false;
  bind(t, row, *parts, summary, std::move(onTap));
  return true;
}

}  // namespace velmora::jobs
