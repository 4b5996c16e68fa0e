#pragma once

// MessagesView: the text conversations of the phone tab, newest activity first (the contact's name or the
// number, the last message, its time and an unread mark), and "New message", which opens the recipient field
// of a new conversation (RecipientSearchField; phoneRecipientFieldOpenProvider says whether it is open). A
// failed load keeps the rows and shows its error with "Retry"; with no rows a skeleton stands until the first
// load ends. The rows are built as the view comes near them, and a change (a new message, a contact's name)
// builds only the rows it changes.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/phone/records/sms_records.h"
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
  Gtk::Widget* row(const SMSConversation& conversation, const std::string& shownName);
  // What a row shows: the conversation under the name it is known by.
  struct RowLook {
    SMSConversation conversation;
    std::string name;
    bool operator==(const RowLook&) const = default;
  };

  PhoneActions actions_;
  bool hostShowsRecipientField_ = false;
  engine::Ref ref_;
  bool smsAvailable_ = true;
  Gtk::Box recipientSlot_{Gtk::ORIENTATION_VERTICAL};
  RecipientSearchField* recipient_ = nullptr;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  widgets::PageRows* rows_ = nullptr;
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> shown_;
  // Below the rows: the loading, empty and failed states.
  Gtk::Box states_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Widget* newMessage_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
