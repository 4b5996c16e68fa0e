#pragma once

// RecipientChips: the wizard's recipients as removable chips that wrap, built as the page comes near them.
// The chips go in blocks of kChipsPerBlock, each block a wrapping flow of chips and one lazily built row of
// the page, so a list of a thousand recipients holds only the chips of the blocks in and near view. A block
// holds as many chips as a task may have recipients: every list the wizard takes is one flow, laid out as
// a whole.
//
//   auto* chips = Gtk::make_managed<RecipientChips>(wizard);   // automation id "create_job.people.chips"
//   chips->focusChip(wizard.draft.targets.size() - 1);          // the new recipient takes the keyboard
//
// A chip's delete button removes its recipient and renders the wizard again; chip i is named
// "create_job.people.chip.<i>".

#include <gtkmm/box.h>

#include <cstddef>
#include <optional>

#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/jobs/state/create_job_draft.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

class RecipientChips : public Gtk::Box {
 public:
  static constexpr std::size_t kChipsPerBlock = kMaxJobRecipients;

  explicit RecipientChips(const CreateJobPage& wizard);

  // Builds the chip of recipient `index`, brings it into view and gives it the keyboard; a page not laid out
  // yet does both once it is.
  void focusChip(std::size_t index);

  const widgets::PageRows& blocks() const { return blocks_; }
  // The chips built now, of all the recipients.
  std::size_t builtChips() const;

 private:
  Gtk::Widget* block(std::size_t index);
  // The chip of recipient `index` in view with the focus; false while the rows are not laid out.
  bool grabChip(std::size_t index);

  CreateJobPage wizard_;
  widgets::PageRows blocks_;
  std::optional<std::size_t> pendingFocus_;
  sigc::connection laidOut_;
};

}  // namespace velmora::jobs
