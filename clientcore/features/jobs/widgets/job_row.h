#pragma once

// JobRow: one call task in the jobs list, a button at least 56 px high: the objective (or "Untitled call
// task") on at most two lines, a wrapping line of the status badge and, for more than one recipient, the
// recipient count before the first call finishes and the progress after it, then the creation time, and a
// chevron at the end. The loading rows of the list (JobListSkeleton) are laid out with the same geometry.
//
//   list.pack_start(*makeJobRow(texts, summary, [&] { router.push(routes::job(summary.jobId)); }));

#include <functional>
#include <string>

#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

// The geometry a row and its loading shape share.
struct JobRowGeometry {
  static constexpr int minimumHeight = 56;
  static constexpr int paddingStart = 16;
  static constexpr int paddingEnd = 16;
  static constexpr int paddingTop = 12;
  static constexpr int paddingBottom = 12;
  // Between the lines of the text column, between the badge and the count, before the chevron.
  static constexpr int lineGap = 4;
  static constexpr int metaGap = 8;
  static constexpr int chevronGap = 12;
  static constexpr int chevronSize = 16;
  // The divider between rows starts this far in.
  static constexpr int dividerIndent = 16;
};

// The count the row shows beside the badge: none for a single recipient.
std::string jobRowCountText(const AppLocalizations& t, const JobSummary& summary);

widgets::TapTarget* makeJobRow(const AppLocalizations& t, const JobSummary& summary,
                               std::function<void()> onTap);

// Rows of one kind have the same parts (the status badge, a count or none): a row of a long list that
// scrolls away shows another task of its kind (rebindJobRow) instead of a row being built for it.
std::string jobRowKind(const JobSummary& summary);
// Shows `summary` in `row`, a row that makeJobRow made for a task of the same kind, and makes its tap
// `onTap`; false (and the row unchanged) for a row of another kind.
bool rebindJobRow(const AppLocalizations& t, widgets::TapTarget& row, const JobSummary& summary,
                  std::function<void()> onTap);

}  // namespace velmora::jobs
