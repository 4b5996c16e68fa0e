/*
 * Shows the draft's recipients as chips, built block by block when the lazy rows ask for them. The
 * constructor only sets the number of rows; `block` makes the chips of one row from the draft.
 * Each chip remembers its recipient's position, so a removal changes the draft and renders the
 * wizard anew. Focus goes through `grabChip`, at once if the rows are laid out and otherwise after
 * their first layout.
 */
#include "clientcore/features/jobs/widgets/create_job/recipient_chips.h"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/wrap_box.h"

namespace velmora::jobs {
namespace {

constexpr int kSpacing = 8;

}  // namespace

// The row count rounds up, so a last, partly filled block gets its row. If a block held 10 chips,
// 10 recipients would give 19 / 10 = 1 row, 11 would give 20 / 10 = 2, and none gives 0.
RecipientChips::RecipientChips(const CreateJobPage& wizard)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      wizard_(wizard),
      blocks_([this](std::size_t index) { return block(index); }, kSpacing) {
  widgets::setAutomationId(*this, "create_job.people.chips");
  const std::size_t count = wizard_.draft.targets.size();
  blocks_.setCount((count + kChipsPerBlock - 1) / kChipsPerBlock);
  pack_start(blocks_, Gtk::PACK_SHRINK);
}

Gtk::Widget* RecipientChips::block(std::size_t index) {
  const AppLocalizations& t = *wizard_.texts;
  const std::vector<CreateJobTarget>& targets = wizard_.draft.targets;
  auto* run = Gtk::make_managed<widgets::WrapBox>(kSpacing, kSpacing);
  const std::size_t end = std::min(targets.size(), (index + 1) * kChipsPerBlock);
  // `at` counts over the whole list, not within the block, because the delete handler and the
  // automation id both need the recipient's own position.
  for (std::size_t at = index * kChipsPerBlock; at < end; ++at) {
    const CreateJobTarget& target = targets[at];
    const std::string shown = target.name && !target.name->empty()
                                  ? *target.name
                                  : PhoneNumberService::formatForDisplayLtr(target.phone);
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{.label = shown,
                                   .onDeleted =
                                       [wizard = wizard_, at] {
                                         // The position holds only for the list this chip was
                                         // built from, so every removal must be followed by a
                                         // render. The preview mark is dropped before it, so that
                                         // the render does not see one made for the old list.
                                         removeTarget(wizard.draft, at);
                                         wizard.marks.preview.reset();
                                         wizard.render();
                                       },
                                   .semanticLabel = t.commonRemoveLabel(shown)});
    widgets::setAutomationId(*chip, "create_job.people.chip." + std::to_string(at));
    run->append(*chip);
  }
  // Rows are built on demand, possibly after the page was shown, so each one has to show its own
  // chips.
  run->show_all();
  return run;
}

std::size_t RecipientChips::builtChips() const {
  std::size_t built = 0;
  for (const auto& [index, row] : blocks_.builtRows()) {
    if (const auto* run = dynamic_cast<const widgets::WrapBox*>(row)) built += run->children().size();
  }
  return built;
}

// An index past the end is ignored. Dropping the earlier connection first means that of several
// calls before the layout, only the latest index is kept.
void RecipientChips::focusChip(std::size_t index) {
  if (index >= wizard_.draft.targets.size()) return;
  laidOut_.disconnect();
  if (grabChip(index)) return;
  // Not laid out yet: the rows have no place to scroll to. The first layout hands the focus over, once the
  // handler of that layout has returned.
  pendingFocus_ = index;
  laidOut_ = blocks_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    laidOut_.disconnect();
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
          // Taking the index out empties it, so a second idle callback finds nothing to do. The
          // outcome is not checked: there is one attempt after the layout.
          if (const std::optional<std::size_t> pending = std::exchange(pendingFocus_, std::nullopt))
            grabChip(*pending);
        },
        *this));
  });
}

// The quotient picks the row and the remainder the chip in it: with blocks of 10, index 23 would
// be chip 3 of row 2. A row that is not mapped yet counts as a failure, which makes `focusChip`
// wait.
bool RecipientChips::grabChip(std::size_t index) {
  Gtk::Widget* row = blocks_.scrollToRow(index / kChipsPerBlock);
  auto* run = dynamic_cast<widgets::WrapBox*>(row);
  if (!run || !run->get_child_visible() || !run->get_mapped()) return false;
  const std::vector<Gtk::Widget*>& chips = run->children();
  const std::size_t at = index % kChipsPerBlock;
  auto* chip = at < chips.size() ? dynamic_cast<widgets::AppChip*>(chips[at]) : nullptr;
  if (!chip) return false;
  if (Gtk::Button* remove = chip->deleteButton()) {
    remove->grab_focus();
  } else {
    chip->grab_focus();
  }
  return true;
}

}  // namespace velmora::jobs
