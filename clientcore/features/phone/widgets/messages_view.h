#pragma once

// MessagesView: the text conversations of the phone tab, newest activity first (the contact's name or the
// number, the last message, its time and an unread mark), and the recipient field of a new conversation:
// with nothing typed it offers recent texts and calls, with text the contacts that match and, from seven
// digits on, the typed number itself; Enter takes a typed number (cleaned by the dial rules). A failed load
// keeps the rows and shows its error with "Retry"; with no rows a skeleton stands until the first load ends.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/features/phone/widgets/phone_actions.h"
#include "engine/async/alive_token.h"
#include "engine/async/timer.h"
#include "engine/state/ref.h"

namespace velmora {

namespace widgets {
class AppTextField;
}

struct RecipientSuggestion {
  std::string displayName;
  std::string phone;
  std::string detail;
  bool direct = false;
};

// The suggestions of the recipient field for `query` (trimmed; empty: the recent ones).
std::vector<RecipientSuggestion> recipientSuggestions(engine::ProviderContainer& container,
                                                      const AppLocalizations& texts,
                                                      const std::string& query);

class MessagesView : public Gtk::Box {
 public:
  explicit MessagesView(PhoneActions actions);

  void openRecipientField();
  void closeRecipientField();

 private:
  void render();
  void renderRecipients(const std::string& query);
  Gtk::Widget* row(const struct SMSConversation& conversation);

  PhoneActions actions_;
  engine::Ref ref_;
  bool smsAvailable_ = true;
  Gtk::Box recipient_{Gtk::ORIENTATION_VERTICAL, 8};
  widgets::AppTextField* field_ = nullptr;
  Gtk::Box suggestions_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Widget* newMessage_ = nullptr;
  engine::Timer debounce_;
  engine::AliveToken alive_;
};

}  // namespace velmora
