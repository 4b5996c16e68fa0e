/*
 * Keeps a paged list of a job's recipients in step with the page. show() turns the chosen targets
 * into Row values, compares them with those shown before and hands the changes to PageRows, which
 * calls back into build, kindOf and rebind by list index. Those three read shown_, so it must be
 * current before changes are applied. A row has two numbers: its index in the list and its
 * position in the job's targets, which the callbacks and automation ids use.
 */
#include "clientcore/features/jobs/widgets/job_recipient_rows.h"

#include <gtkmm/box.h>

#include <utility>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/row_changes.h"
#include "clientcore/features/jobs/state/job_wording.h"

namespace velmora::jobs {
namespace {

// Pending and skipped targets are tested first, as they have wording of their own here; other
// states go by their status text.
std::string targetStatusLabel(const AppLocalizations& t, const JobTarget& target) {
  if (target.isPending()) return t.jobStatusQueued();
  if (target.isSkipped()) return t.jobDispositionNotCalled();
  return jobStatusLabel(t, target.status);
}

}  // namespace

JobRecipientRows::JobRecipientRows(std::shared_ptr<const AppLocalizations> texts,
                                   JobRecipientRowsOptions options)
    : texts_(std::move(texts)),
      options_(std::move(options)),
      rows_(std::make_unique<widgets::PageRows>([this](std::size_t index) { return build(index); })) {
  widgets::setAutomationId(*rows_, "jobs.detail.recipients");
  // A closed recipient's row that scrolls away is handed to the next closed row of its place in the card,
  // which shows its own recipient in it.
  rows_->setRecycling([this](std::size_t index) { return kindOf(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebind(row, index); });
}

JobRecipientRows::~JobRecipientRows() { detach(); }

void JobRecipientRows::detach() {
  // The rows belong to this object but sit in a container of the page, so they are taken out
  // before they are destroyed. Without a parent this does nothing, so it can be called twice.
  if (Gtk::Container* parent = rows_->get_parent()) parent->remove(*rows_);
}

void JobRecipientRows::show(const JobResponse& job, const std::vector<std::size_t>& positions,
                            const std::set<std::size_t>& expanded) {
  const AppLocalizations& t = *texts_;
  // Raised before use, so an open row's number is at least 1 and new at each call. Its Row
  // therefore differs from the last one even with the same text, while closed rows stay at 0.
  ++renders_;
  std::vector<Row> next;
  next.reserve(positions.size());
  for (std::size_t at = 0; at < positions.size(); ++at) {
    // The positions index this job's targets, so they must have been taken from the same job.
    const std::size_t i = positions[at];
    const JobTarget& target = job.targets[i];
    const std::string number = PhoneNumberService::formatForDisplayLtr(target.phone);
    const bool named = target.name && !target.name->empty();
    std::string subtitle = targetStatusLabel(t, target);
    if (target.result && target.result->outcome && !target.result->outcome->empty())
      subtitle += " · " + humanizeJobOutcome(t, *target.result->outcome);
    if (named) subtitle += " · " + number;
    const bool open = expanded.count(i) > 0;
    // A named target has its name as title and "status · outcome · number" below; one without a
    // name has the number as title and not again below.
    next.push_back(Row{.position = i,
                       .title = named ? *target.name : number,
                       .subtitle = std::move(subtitle),
                       .open = open,
                       .render = open ? renders_ : 0,
                       .place = widgets::groupedPlace(at, positions.size())});
  }
  const widgets::RowChanges changes =
      widgets::rowChanges(shown_, next, [](const Row& row) { return row.position; });
  // Replaced before apply, because the rows built or reused during it look up their new index in
  // shown_.
  shown_ = std::move(next);
  rows_->apply(changes);
}

namespace {

constexpr const char* kTileKey = "velmora-job-recipient-tile";

}  // namespace

std::string JobRecipientRows::kindOf(std::size_t index) const {
  // An open row holds its recipient's detail: it is built for that recipient alone.
  if (index >= shown_.size() || shown_[index].open) return {};
  // The place is part of the kind because the card row is built for it and rebind does not change
  // it: a first row can stand in for a first row, not for a middle one.
  return "recipient." + std::to_string(static_cast<int>(shown_[index].place));
}

Gtk::Widget* JobRecipientRows::build(std::size_t index) {
  if (index >= shown_.size()) return nullptr;
  const Row& row = shown_[index];
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* caret = widgets::makeGlyph(row.open ? widgets::Glyph::caretDown : widgets::Glyph::caretRight, 16);
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      *texts_,
      widgets::AppListTileOptions{
          .icon = widgets::Glyph::user, .title = row.title, .subtitle = row.subtitle, .trailing = caret});
  bind(*tile, row);
  holder->pack_start(*tile, Gtk::PACK_SHRINK);
  if (row.open) {
    // Open rows need a detail callback that returns a widget, as it is used at once.
    Gtk::Widget* detail = options_.detail(row.position);
    detail->set_margin_start(16);
    detail->set_margin_end(16);
    detail->set_margin_bottom(12);
    holder->pack_start(*detail, Gtk::PACK_SHRINK);
  }
  auto* made = Gtk::make_managed<widgets::GroupedCardRow>(*holder, row.place);
  // Leaves the tile where rebind can find it. The pointer owns nothing; the tile lives inside this
  // same row.
  made->set_data(kTileKey, tile);
  return made;
}

bool JobRecipientRows::rebind(Gtk::Widget& row, std::size_t index) {
  auto* tile = static_cast<widgets::AppListTile*>(row.get_data(kTileKey));
  // An open row or an index past the end has an empty kind and is refused. Since closed rows alone
  // are reused, the caret made in build still fits.
  if (!tile || kindOf(index).empty()) return false;
  bind(*tile, shown_[index]);
  return true;
}

void JobRecipientRows::bind(widgets::AppListTile& tile, const Row& row) {
  // The handler is replaced together with the texts and holds its own copy of the position, so a
  // tap on a reused row toggles the recipient it now shows.
  tile.rebind(row.title, row.subtitle, widgets::Glyph::user,
              [toggle = options_.toggle, position = row.position] { toggle(position); });
  tile.target().setExpanded(row.open);
  widgets::setAutomationId(tile, "jobs.detail.target." + std::to_string(row.position));
}

// Looks up the list index of a target's position; a target that is not in the list leaves the
// scrolling as it is.
void JobRecipientRows::reveal(std::size_t position) {
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    if (shown_[index].position == position) {
      rows_->scrollToRow(index);
      return;
    }
  }
}

}  // namespace velmora::jobs
