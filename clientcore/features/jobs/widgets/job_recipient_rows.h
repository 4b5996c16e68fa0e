#pragma once

// JobRecipientRows: the job detail's rows of recipients, one per recipient the filter keeps (its tile, and
// under an open one its detail), in one grouped card, built as the page's view comes near them
// (widgets::PageRows) and kept across the page's renders: a recipient shown as before keeps its row, and an
// open one is built anew with every render, since its detail follows the job.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct JobRecipientRowsOptions {
  std::function<void(std::size_t position)> toggle;
  // The detail of the open recipient at `position` of the job shown now.
  std::function<Gtk::Widget*(std::size_t position)> detail;
};

class JobRecipientRows {
 public:
  JobRecipientRows(std::shared_ptr<const AppLocalizations> texts, JobRecipientRowsOptions options);
  ~JobRecipientRows();
  JobRecipientRows(const JobRecipientRows&) = delete;
  JobRecipientRows& operator=(const JobRecipientRows&) = delete;

  // The recipients at `positions` of `job`, in that order; those in `expanded` open.
  void show(const JobResponse& job, const std::vector<std::size_t>& positions,
            const std::set<std::size_t>& expanded);
  // The rows, for the page's column. They are not managed: the page takes them out (detach) before it
  // clears the column, and puts them back.
  widgets::PageRows& rows() { return *rows_; }
  void detach();
  // Builds the row of the recipient at `position` and scrolls the page to it (nothing when it is not shown).
  void reveal(std::size_t position);

 private:
  struct Row {
    std::size_t position = 0;
    std::string title;
    std::string subtitle;
    bool open = false;
    // The render that built an open row.
    std::uint64_t render = 0;
    widgets::GroupedPlace place = widgets::GroupedPlace::only;
    bool operator==(const Row&) const = default;
  };
  Gtk::Widget* build(std::size_t index);
  // Rows of one kind (closed, at one place in the card) hand their widgets on to each other.
  std::string kindOf(std::size_t index) const;
  bool rebind(Gtk::Widget& row, std::size_t index);
  // What a row of either making shows of its recipient: texts, the open state, the tap and names.
  void bind(widgets::AppListTile& tile, const Row& row);

  std::shared_ptr<const AppLocalizations> texts_;
  JobRecipientRowsOptions options_;
  std::vector<Row> shown_;
  std::uint64_t renders_ = 0;
  std::unique_ptr<widgets::PageRows> rows_;
};

}  // namespace velmora::jobs
