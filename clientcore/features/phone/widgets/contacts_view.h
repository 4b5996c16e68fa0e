#pragma once

// ContactsView: the contacts page: the user's default AI numbers (the assistant's and the recorder's) above
// the contacts of the cache, both filtered by the search field (by name, number as stored, or e-mail, 200 ms
// after the last key). A contact opens its card with a call and a message action per number, and, for a
// contact made in the app, edit and delete. Each number is listed under one contact: the service's contact
// wins over a device contact with the same number.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/models/cached_contact.h"
#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/alive_token.h"
#include "engine/async/timer.h"
#include "engine/state/ref.h"

namespace velmora {

namespace widgets {
class AppTextField;
}

class ContactsCacheState;

// The contacts of the list: every number under one contact (service contacts win), sorted by name.
std::vector<CachedContact> mergedContacts(const ContactsCacheState& cache);
// Whether a contact matches a lower-cased query.
bool contactMatches(const CachedContact& contact, const std::string& query);

class ContactsView : public Gtk::Box {
 public:
  explicit ContactsView(PhoneActions actions);

  void refresh();

 private:
  void render();
  Gtk::Widget* contactRow(const CachedContact& contact);
  void openCard(const CachedContact& contact);
  void edit(const CachedContact& contact);
  engine::Task<void> remove(CachedContact contact);

  PhoneActions actions_;
  engine::Ref ref_;
  std::string query_;
  widgets::AppTextField* search_ = nullptr;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  engine::Timer debounce_;
  engine::AliveToken alive_;
};

}  // namespace velmora
