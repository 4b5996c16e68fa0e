#pragma once

// RecentsView: the call history page: the calls under day headings, each row the caller's avatar and name
// (the contact's name, else the number, missed calls in the danger colour), the kind of call with its
// length, and its time. Pressing a row offers to call back or to text the number. The list asks for the
// next page near its end, F5 and a pull refresh it; a failed first load shows its recovery view, a failed
// later page keeps the rows and ends the list with the error and "Retry".

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  void showLooks(bool withError);
  Gtk::Widget* section(std::size_t index);
  Gtk::Widget* row(const CallHistoryItem& item, const std::string& shownName);
  void open(const CallHistoryItem& item);
  Gtk::Widget* emptyView();

  PhoneActions actions_;
  bool compact_;
  engine::Ref ref_;
  engine::PagedListState<CallHistoryItem> state_;
  std::vector<std::pair<std::string, std::vector<std::size_t>>> sections_;
  // What each entry of the list shows: a day's heading and its calls, each under the name it is known by, or
  // the failure at the end. A change builds only the entries whose look it changes (a next page adds days
  // and grows the last one, a contact's new name the days of its calls).
  struct Look {
    std::string heading;
    std::vector<std::pair<CallHistoryItem, std::string>> calls;
    bool operator==(const Look&) const = default;
  };
  std::vector<Look> looks_;
  widgets::PaginatedListView* list_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
