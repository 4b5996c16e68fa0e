#pragma once

// RecentsView: the call history page: the calls under day headings, each row the caller's avatar and name
// (the contact's name, else the number, missed calls in the danger colour), the kind of call with its
// length, and its time. Pressing a row offers to call back or to text the number. The list asks for the
// next page near its end, F5 and a pull refresh it; a failed first load shows its recovery view, a failed
// later page keeps the rows and ends the list with the error and "Retry". A call's row that scrolls away is
// handed on to the next call of its kind (direction, missed or not, and place in the day's card).

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/widgets/grouped_sections.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/alive_token.h"
#include "engine/state/paged_list_state.h"
#include "engine/state/ref.h"

namespace velmora::phone {

class RecentsView : public Gtk::Box {
 public:
  RecentsView(PhoneActions actions, bool compact);

  widgets::PaginatedListView& list() { return *list_; }

 private:
  void render(const engine::PagedListState<CallHistoryItem>& state);
  // Tells the list which of its entries changed since it last showed them.
  void showEntries(bool withError);
  Gtk::Widget* entryRow(std::size_t index);
  Gtk::Widget* row(const CallHistoryItem& item, const std::string& shownName);
  // The kind of entry `index`'s row (empty: never handed on), and a call's row that went made to show the
  // call of entry `index`.
  std::string entryKind(std::size_t index) const;
  bool rebindEntry(Gtk::Widget& made, std::size_t index);
  void open(const CallHistoryItem& item);
  Gtk::Widget* emptyView();

  PhoneActions actions_;
  bool compact_;
  engine::Ref ref_;
  engine::PagedListState<CallHistoryItem> state_;
  // A call as its row shows it: under the name it is known by (the contact's, else the number).
  struct ShownCall {
    CallHistoryItem call;
    std::string name;
    bool operator==(const ShownCall&) const = default;
  };
  // The list's entries: each day's heading and its calls, each call a row of the day's card, and the failure
  // of a next page at the end. A change builds only the entries whose look it changes (a new call its own row
  // and the one whose place in the card it takes, a contact's new name the rows of its calls).
  std::vector<widgets::SectionEntry<ShownCall>> entries_;
  widgets::PaginatedListView* list_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
