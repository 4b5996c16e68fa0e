#pragma once

// MessagesView: the text conversations of the phone tab, newest activity first (the contact's name or the
// number, the last message, its time and an unread mark), and "New message", which opens the recipient field
// of a new conversation (RecipientSearchField; phoneRecipientFieldOpenProvider says whether it is open). A
// failed load keeps the rows and shows its error with "Retry"; with no rows a skeleton stands until the first
// load ends.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/alive_token.h"
#include "engine/state/ref.h"

namespace velmora {
class RecipientSearchField;
}  // namespace velmora

namespace velmora::phone {

class MessagesView : public Gtk::Box {
 public:
  // `hostShowsRecipientField`: the host shows the recipient field itself (the compact phone tab, in its
  // header); the view then never shows its own.
  explicit MessagesView(PhoneActions actions, bool hostShowsRecipientField = false);

  void openRecipientField();
  void closeRecipientField();

 private:
  void render();
  void showRecipientField(bool shown);
  Gtk::Widget* row(const struct SMSConversation& conversation);

  PhoneActions actions_;
  bool hostShowsRecipientField_ = false;
  engine::Ref ref_;
  bool smsAvailable_ = true;
  Gtk::Box recipientSlot_{Gtk::ORIENTATION_VERTICAL};
  RecipientSearchField* recipient_ = nullptr;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Widget* newMessage_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
