#pragma once

// ContactsView: the contacts page: the user's default AI numbers (the assistant's and the recorder's) above
// the contacts of the cache, both filtered by the search field (by name, number as stored, or e-mail, 200 ms
// after the last key). A contact opens its card with a call and a message action per number, and, for a
// contact made in the app, edit and delete. Each number is listed under one contact: the service's contact
// wins over a device contact with the same number.
//
// The list builds only the rows in and near view (LazyRows): the section headers and the rows of both cards
// are entries of one lazy list, each row drawn as its place in its card, so an address book of thousands
// holds a few dozen row widgets, and a contact's row that scrolls away is handed on to the next contact at
// the same place in the card. Tab and the arrow keys walk through rows not built yet.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/models/numbers/ai_numbers.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/timer.h"
#include "engine/state/ref.h"

namespace velmora {
class ContactsCacheState;
}  // namespace velmora

namespace velmora::widgets {
class AppTextField;
class LazyRows;
}  // namespace velmora::widgets

namespace velmora::phone {

// The contacts of the list: every number under one contact (service contacts win), sorted by name.
std::vector<CachedContact> mergedContacts(const ContactsCacheState& cache);
// Whether a contact matches a lower-cased query.
bool contactMatches(const CachedContact& contact, const std::string& query);

class ContactsView : public Gtk::Box {
 public:
  explicit ContactsView(PhoneActions actions);

  void refresh();

  // The lazy list of the page (its rows are the entries below).
  widgets::LazyRows& rows() { return *rows_; }
  // The entries the list shows now, top to bottom.
  enum class EntryKind { aiHeader, aiNumber, contactsHeader, contact };
  struct Entry {
    EntryKind kind;
    std::size_t index;  // into the shown AI numbers or contacts
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void render();
  void renderSoon();
  Gtk::Widget* entryRow(std::size_t index);
  std::string entryKey(std::size_t index) const;
  Gtk::Widget* aiRow(const AINumberEntry& entry);
  Gtk::Widget* contactRow(const CachedContact& contact);
  // The kind of entry `index`'s row (empty: never handed on), and a contact's row that went made to show the
  // contact of entry `index`.
  std::string entryKind(std::size_t index) const;
  bool rebindEntry(Gtk::Widget& row, std::size_t index);
  void openCard(const CachedContact& contact);
  void edit(const CachedContact& contact);
  engine::Task<void> remove(CachedContact contact);

  PhoneActions actions_;
  engine::Ref ref_;
  std::string query_;
  widgets::AppTextField* search_ = nullptr;
  Gtk::ScrolledWindow scroller_;
  widgets::LazyRows* rows_ = nullptr;
  // Every number under one contact, made again only when the cache changes.
  std::vector<CachedContact> merged_;
  // What the list shows: the default AI numbers and the contacts the search keeps (places in merged_).
  std::vector<AINumberEntry> shownAi_;
  std::vector<std::size_t> shown_;
  std::vector<Entry> entries_;
  // What each entry's row shows, so that a change builds only the rows whose look it changes.
  struct Look {
    std::string key;
    widgets::GroupedPlace place = widgets::GroupedPlace::only;
    std::optional<CachedContact> contact;
    std::optional<AINumberEntry> ai;
    bool operator==(const Look&) const = default;
  };
  std::vector<Look> entryLooks() const;
  std::vector<Look> looks_;
  engine::Timer debounce_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
