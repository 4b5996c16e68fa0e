#pragma once

// RegisteredNumbersSection: the numbers page's list of the account's numbers (the caller-id numbers the
// user verified and the numbers rented from the service): the limits line, one row per number with its
// state and actions, the add row, and the way to get a Velmora number. It reads the registered numbers
// provider and never changes the data itself: each action asks the service and then invalidates the
// provider, which fetches again. A skeleton while the first load runs; the failure block with Retry on a
// failure (above the list built from earlier data when there is some). The number rows are built as the
// page's view comes near them, and they stay across renders: a change builds only the rows it changes.
//
// Opened for one rented number (`requestedPurchaseId`), that number's row comes first, or a note says it is
// no longer on the account. Keep and restore requests run one at a time (NumberRestoreNotifier); when a
// restore needs a rental slot, `onSlotRequired` is called with the number (the plan tab's phone-rental
// sheet, none yet). The AI receptionist line of a rented number is `receptionistLine` when given, else the
// receptionist feature's line (numberReceptionistLineProvider).

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/providers/number_release_restore.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/router/router.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::numbers {

// The row under a rented number that the AI receptionist feature fills in; given the raw number. Null: no
// line.
using NumberReceptionistLine = std::function<Gtk::Widget*(const std::string& number)>;
// The phone-rental sheet of a restore that needs a rental slot; given the number to restore.
using NumberRentalSheet = std::function<void(const ProfileRegisteredNumber& number)>;

struct RegisteredNumbersSectionOptions {
  std::optional<std::string> requestedPurchaseId;
  NumberReceptionistLine receptionistLine;
  NumberRentalSheet onSlotRequired;
};

class RegisteredNumbersSection : public Gtk::Box {
 public:
  RegisteredNumbersSection(std::shared_ptr<const AppLocalizations> texts, engine::Router& router,
                           engine::ProviderContainer& container,
                           RegisteredNumbersSectionOptions options = {});

 private:
  void render();
  Gtk::Widget* skeleton();
  // The header, the card and what follows it for the numbers shown (none: no card).
  void showCard(const RegisteredNumbersData* data);
  // The parts of a number's row that show its number, kept on the row (numberRow fills them in).
  struct NumberRowParts;
  Gtk::Widget* numberRow(NumberRowParts& parts);
  // The parts of a number's row: its title, number and trailing action; its release schedule; its release
  // and retention lines with the restore or keep action; its caller-id line; the receptionist's line.
  Gtk::Widget* numberRowHead(NumberRowParts& parts, const std::string& name);
  void addScheduleParts(Gtk::Box& row, const ProfileRegisteredNumber& number, const std::string& name);
  void addRetentionParts(Gtk::Box& row, const ProfileRegisteredNumber& number, const std::string& name);
  Gtk::Box* callerIdRow(NumberRowParts& parts, const std::string& name);
  Gtk::Widget* receptionistLine(const ProfileRegisteredNumber& number);
  Gtk::Widget* addRow(bool enabled);
  // What a row of the card shows: a number and whether its actions may start, or the add row.
  struct RowLook {
    std::string key;
    std::optional<ProfileRegisteredNumber> number;
    bool enabled = false;
    bool operator==(const RowLook&) const = default;
  };
  Gtk::Widget* cardRow(std::size_t index);
  // Rows of one place in the card with the same parts (badge, actions, caller-id line) are handed on to each
  // other: a row that scrolls away shows the next number of its kind. A row with release or retention parts
  // or the receptionist's line is built for its number alone (empty kind).
  std::string rowKind(std::size_t index) const;
  bool rebindRow(Gtk::Widget& row, std::size_t index);
  void applyLooks(std::vector<RowLook> looks);

  engine::Task<void> addNumber();
  engine::Task<void> startOutboundVerification(ProfileRegisteredNumber number);
  engine::Task<void> verifyWithCode(std::string number);
  engine::Task<void> confirmDeleteNumber(ProfileRegisteredNumber number);
  engine::Task<void> restoreNumber(ProfileRegisteredNumber number);
  engine::Task<void> keepScheduled(ProfileRegisteredNumber number);
  // No keep or restore runs (the section's or the plan tab's).
  bool restoreIdle();
  void showRestoreAnswer(const engine::JobOutcome<NumberRestoreAnswer>& answer);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Router& router_;
  engine::ProviderContainer& container_;
  RegisteredNumbersSectionOptions options_;
  engine::Ref ref_;
  // The section's parts: the failure or the skeleton, the header and the status line (top_); the card of
  // the numbers' rows, kept in place from one render to the next, and its add row; the empty state and the
  // way to a Velmora number (bottom_).
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box card_{Gtk::ORIENTATION_VERTICAL, 0};
  widgets::PageRows rows_{[this](std::size_t index) { return cardRow(index); }};
  Gtk::Box add_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box bottom_{Gtk::ORIENTATION_VERTICAL, 8};
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> shown_;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
