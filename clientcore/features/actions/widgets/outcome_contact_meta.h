#pragma once

// OutcomeContactMeta: one compact line saying who an action item or event is about: the contact's avatar
// (16 px) and, 4 px after it, the contact's name, or the number formatted when no saved contact has it, or
// the actor itself when it is a name rather than a number; small secondary text on one line, ellipsised, a
// number laid out left to right. It watches the contacts cache, so a contact saved or renamed meanwhile shows
// at once.
//
//   box.pack_start(*Gtk::make_managed<OutcomeContactMeta>(container, item.actor.value_or("")));

#include <gtkmm/box.h>

#include <string>

#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace Gtk {
class Label;
}

namespace velmora::widgets {
class ContactAvatar;
}

namespace velmora::actions {

class OutcomeContactMeta : public Gtk::Box {
 public:
  OutcomeContactMeta(engine::ProviderContainer& container, std::string actor);

  // The text shown beside the avatar.
  const std::string& displayText() const { return display_; }
  widgets::ContactAvatar& avatar() const { return *avatar_; }

 private:
  void refresh();

  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string actor_;
  std::string display_;
  widgets::ContactAvatar* avatar_ = nullptr;
  Gtk::Label* text_ = nullptr;
};

}  // namespace velmora::actions
