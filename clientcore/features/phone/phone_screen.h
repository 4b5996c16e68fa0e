#pragma once

// PhoneScreen ("/phone"): the phone tab. In a compact window one page at a time under a segmented bar
// (Recents, Keypad, Contacts, Messages; the keypad first); in wider windows the keypad stays on the start
// side and the other side shows the sub-tab the rail's phone rows choose (recents, contacts or messages), or
// a text thread opened from the messages. "/phone?sms=<number>" opens that thread, "?tab=messages" the
// messages; a keypad request (openPhoneKeypad) brings the keypad up. F5 reloads what the lists show.

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora {
class RecipientSearchField;
}  // namespace velmora

namespace velmora::widgets {
class AppCapsuleTabs;
}  // namespace velmora::widgets

namespace velmora::phone {

class KeypadView;
class MessagesView;

class PhoneScreen : public Gtk::Box {
 public:
  PhoneScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
              engine::ProviderContainer& container);

  void showKeypad();
  void showMessages();
  void goToSms(const std::string& phone);
  void refreshCurrentTab();
  // The compact page shown: 0 recents, 1 keypad, 2 contacts, 3 messages.
  int currentPage() const { return page_; }
  bool compactLayout() const { return compact_; }
  KeypadView* keypad() { return keypad_; }

 private:
  void build();
  void selectPage(int page);
  // The compact header holds the tabs, or the recipient field while it is open on the messages page.
  void showRecipientField();
  void showWideSub(int sub);
  void applyLocation(const std::string& location);
  Gtk::Widget* page(int index);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  bool compact_ = true;
  bool built_ = false;
  // The location the page was opened at, applied once its first allocation says which layout it has: a
  // thread opened in a compact layout is a page of its own, in a wide one it shows beside the list.
  std::optional<std::string> openedAt_;
  int page_ = 1;
  int wideSub_ = 0;
  std::optional<std::string> smsPhone_;
  Gtk::Box* content_ = nullptr;
  Gtk::Stack* pages_ = nullptr;
  widgets::AppCapsuleTabs* tabs_ = nullptr;
  Gtk::Box* header_ = nullptr;
  RecipientSearchField* recipient_ = nullptr;
  KeypadView* keypad_ = nullptr;
  MessagesView* messages_ = nullptr;
  engine::Subscription location_;
  engine::Subscription keypadRequests_;
  engine::Subscription recipientOpen_;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
