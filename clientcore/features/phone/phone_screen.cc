/*
 * Lays the phone tab out in one of two ways and rebuilds it when the window's size class changes.
 * A size allocation notices the change and queues build(), which throws the old content away and
 * makes the pages anew, so what must outlive a rebuild sits in the screen itself: page_, wideSub_
 * and smsPhone_. In a compact window, tabs and requests go through selectPage(); in a wide one,
 * rail choices, requests and threads go through showWideSub().
 */
#include "clientcore/features/phone/phone_screen.h"

#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/views/recipient_search_field.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/features/phone/sms_conversation_screen.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/phone_recipient_sources.h"
#include "clientcore/features/phone/state/phone_tab_signals.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "clientcore/features/phone/widgets/contacts_view.h"
#include "clientcore/features/phone/widgets/keypad_view.h"
#include "clientcore/features/phone/widgets/messages_view.h"
#include "clientcore/features/phone/widgets/recents_view.h"
#include "engine/async/spawn.h"
#include "engine/router/route_location.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::phone {
namespace {

// These numbers are at once the values of page_, the order of the capsule tabs and the child names
// of the compact stack, so a reordering has to touch all three. The wide stack counts otherwise: 0
// recents, 1 contacts, 2 messages.
constexpr int kRecents = 0;
constexpr int kKeypad = 1;
constexpr int kContacts = 2;
constexpr int kMessages = 3;

}  // namespace

PhoneScreen::PhoneScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  widgets::refreshOnF5(*this, [this] { refreshCurrentTab(); });
  widgets::setAutomationId(*this, "phone.screen");
  get_style_context()->add_class(std::string(theme::css::kPageBackground));
  // Set before build() so that a compact window opens on the messages at once, not on the keypad
  // until the location is applied.
  if (const auto& state = context_.routeState()) {
    if (state->queryParameter("tab") == std::optional<std::string>("messages")) page_ = kMessages;
  }
  // Seeded before the sidebar watcher is set up: the watcher ignores a value equal to wideSub_, so
  // only a later change counts as a choice.
  wideSub_ = container_.read(sidebarStateProvider).phoneSubIndex;
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    const bool compact = adaptive::isCompact(*this);
    // While openedAt_ is pending, an allocation goes through even if the layout fits. In a compact
    // window the first one queues only the location; in a wide one compact differs from the
    // initial true, so it queues a rebuild and then the location.
    if (built_ && compact == compact_ && !openedAt_) return;
    const bool rebuild = !built_ || compact != compact_;
    compact_ = compact;
    // build() destroys widgets that are being allocated at this moment, so the work waits for an
    // idle main loop. The screen may be gone by then, which the alive token tells.
    Glib::signal_idle().connect_once([this, rebuild, alive = alive_.lifetime()] {
      if (alive.expired()) return;
      if (rebuild) build();
      if (openedAt_) {
        // Emptied before use: several allocations may queue this callback before the first one
        // runs, and the location must be applied once only.
        const std::string location = *std::exchange(openedAt_, std::nullopt);
        applyLocation(location);
      }
    });
  });
  location_ = context_.router().locationChanges().listen(
      [this](const std::string& location) { applyLocation(location); });
  // Any keypad request shows the keypad, also on a screen that already shows "/phone".
  recipientOpen_ =
      ref_.listen(phoneRecipientFieldOpenProvider, [this](const std::optional<bool>&, const bool&) {
        if (compact_) showRecipientField();
      });
  keypadRequests_ = ref_.listen(phoneKeypadRequestProvider,
                                [this](const std::optional<int>&, const int&) { showKeypad(); });
  engine::watchWidget(ref_, sidebarStateProvider, GTK_WIDGET(gobj()), [this](const SidebarState& sidebar) {
    if (sidebar.phoneSubIndex == wideSub_) return;
    wideSub_ = sidebar.phoneSubIndex;
    if (wideSub_ != 2) container_.read(phoneRecipientFieldOpenProvider.notifier()).set(false);
    // A choice on the rail leaves the open thread; with smsPhone_ still set, showWideSub() would
    // bring the thread back. In a compact window the choice is only remembered, for build() to
    // show when the layout turns wide.
    smsPhone_.reset();
    if (!compact_ && built_) {
      showWideSub(wideSub_);
      refreshCurrentTab();
    }
  });
  set_can_focus(false);
  compact_ = true;
  build();
  show_all();
  // Not yet: before its first allocation the page does not know whether a thread it was opened at goes
  // beside the list or onto a page of its own (which would open this page again at a wide size).
  if (const auto& state = context_.routeState()) openedAt_ = state->location();
  container_.invalidate(registeredNumbersProvider);
}

Gtk::Widget* PhoneScreen::page(int index) {
  PhoneActions actions{texts_, context_, &container_, nullptr};
  if (!compact_) actions.openThread = [this](const std::string& phone) { goToSms(phone); };
  switch (index) {
    case kRecents:
      return Gtk::make_managed<RecentsView>(actions, compact_);
    case kKeypad:
      keypad_ = Gtk::make_managed<KeypadView>(texts_, context_, container_);
      return keypad_;
    case kContacts:
      return Gtk::make_managed<ContactsView>(actions);
    default:
      // The compact tab shows the recipient field in its header, in place of the tabs.
      messages_ = Gtk::make_managed<MessagesView>(actions, compact_);
      return messages_;
  }
}

// Replaces content_ with a fresh tree for the current compact_ and restores the selection from the
// screen's fields. A thread open beside the list returns after a spell in the compact layout,
// unless smsPhone_ was cleared meanwhile.
void PhoneScreen::build() {
  built_ = true;
  // The number being typed survives the change of layout.
  const std::string typed = keypad_ ? keypad_->number() : "";
  // These point into the tree destroyed below. Cleared here, they stay null where the new layout
  // has no such widget, which showRecipientField() relies on in the wide one.
  keypad_ = nullptr;
  messages_ = nullptr;
  tabs_ = nullptr;
  header_ = nullptr;
  recipient_ = nullptr;
  pages_ = nullptr;
  if (content_) gtk_widget_destroy(GTK_WIDGET(content_->gobj()));
  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  const AppLocalizations& t = *texts_;
  if (compact_) {
    tabs_ = Gtk::make_managed<widgets::AppCapsuleTabs>(
        std::vector<widgets::AppCapsuleTab>{{t.phoneScreenTabRecents(), "phone.tab.recents"},
                                            {t.phoneActiveCallKeypad(), "phone.tab.keypad"},
                                            {t.phoneScreenTabContacts(), "phone.tab.contacts"},
                                            {t.phoneScreenTabMessages(), "phone.tab.messages"}},
        page_, [this](int index) { selectPage(index); });
    tabs_->set_margin_start(16);
    tabs_->set_margin_end(16);
    tabs_->set_margin_top(12);
    tabs_->set_margin_bottom(4);
    widgets::setAutomationId(*tabs_, "phone.tabs");
    header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    header_->pack_start(*tabs_, Gtk::PACK_SHRINK);
    content_->pack_start(*header_, Gtk::PACK_SHRINK);
    pages_ = Gtk::make_managed<Gtk::Stack>();
    pages_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    for (int i = 0; i < 4; ++i) {
      Gtk::Widget* shown = page(i);
      if (i == kKeypad) {
        // The keypad scrolls when the window is short, and keeps clear of the floating navigation island.
        auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        shown->set_margin_bottom(static_cast<int>(theme::islandFootprint(*this)) + 8);
        scroller->add(*shown);
        shown = scroller;
      } else {
        shown->set_margin_bottom(static_cast<int>(theme::islandFootprint(*this)));
      }
      pages_->add(*shown, std::to_string(i));
    }
    content_->pack_start(*pages_, Gtk::PACK_EXPAND_WIDGET);
    content_->show_all();
    pages_->set_visible_child(std::to_string(page_));
    if (keypad_) keypad_->type(typed);
    showRecipientField();
    return;
  }
  // The keypad on the start side, two fifths of the width; the list side the other three.
  auto* split = Gtk::make_managed<Gtk::Grid>();
  // Five equal columns: with 1064 pixels inside the margin, four gaps of 16 leave 200 a column, so
  // the keypad's two take 416 and the list's three 632, with one gap of 16 between them.
  split->set_column_homogeneous(true);
  split->set_column_spacing(16);
  split->set_margin_end(16);
  const auto side = [](Gtk::Widget& child) {
    // Each side scrolls sideways rather than hold the window wider than it is.
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroller->set_hexpand(true);
    scroller->set_vexpand(true);
    scroller->add(child);
    return scroller;
  };
  auto* keypadSide = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  keypadSide->pack_start(*page(kKeypad), Gtk::PACK_EXPAND_WIDGET);
  split->attach(*side(*keypadSide), 0, 0, 2, 1);
  pages_ = Gtk::make_managed<Gtk::Stack>();
  pages_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  pages_->add(*page(kRecents), "0");
  pages_->add(*page(kContacts), "1");
  pages_->add(*page(kMessages), "2");
  split->attach(*side(*pages_), 2, 0, 3, 1);
  content_->pack_start(*split, Gtk::PACK_EXPAND_WIDGET);
  content_->show_all();
  if (keypad_) keypad_->type(typed);
  showWideSub(wideSub_);
}

// Brings the header in line with the current page and the provider's flag; the field shows only
// when the page is messages and the flag is set. A call that finds the header already right does
// nothing, nor does one in the wide layout, which has no header.
void PhoneScreen::showRecipientField() {
  if (!header_ || !tabs_) return;
  const bool open = page_ == kMessages && container_.read(phoneRecipientFieldOpenProvider);
  if (open == (recipient_ != nullptr)) return;
  if (recipient_) {
    gtk_widget_destroy(GTK_WIDGET(recipient_->gobj()));
    recipient_ = nullptr;
    tabs_->show();
    return;
  }
  recipient_ = Gtk::make_managed<RecipientSearchField>(
      texts_, context_, container_,
      RecipientSearchFieldOptions{
          .onSelected =
              [this](const std::string& number, const std::optional<std::string>&) {
                container_.read(phoneRecipientFieldOpenProvider.notifier()).set(false);
                goToSms(number);
              },
          .onClose = [this] { container_.read(phoneRecipientFieldOpenProvider.notifier()).set(false); },
          .sources = [this] { return recipientSources(container_); }});
  tabs_->hide();
  header_->pack_start(*recipient_, Gtk::PACK_SHRINK);
  recipient_->show();
}

void PhoneScreen::selectPage(int index) {
  // Written first, because closing the field below can reach showRecipientField() through the
  // listener, and that reads page_.
  page_ = index;
  if (tabs_) tabs_->setSelectedIndex(index);
  if (index != kMessages) container_.read(phoneRecipientFieldOpenProvider.notifier()).set(false);
  if (compact_ && pages_) pages_->set_visible_child(std::to_string(index));
  showRecipientField();
  if (index == kKeypad) {
    container_.invalidate(registeredNumbersProvider);
    if (keypad_) keypad_->focusKeypad();
  }
}

// An open thread wins over sub: while smsPhone_ is set the stack shows the thread, so callers set
// or reset it before the call. The previous thread is destroyed first, which frees the child name
// "thread" for the next one.
void PhoneScreen::showWideSub(int sub) {
  if (!pages_) return;
  if (Gtk::Widget* thread = pages_->get_child_by_name("thread")) gtk_widget_destroy(thread->gobj());
  if (smsPhone_) {
    auto* thread = Gtk::make_managed<SmsConversationScreen>(texts_, context_, container_, *smsPhone_, [this] {
      smsPhone_.reset();
      // This runs inside a call from the thread widget, which showWideSub() destroys; the idle
      // callback lets that call return first.
      Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
        if (!alive.expired()) showWideSub(wideSub_);
      });
    });
    pages_->add(*thread, "thread");
    // GtkStack switches only to a child that is itself visible, so the thread is shown before it
    // is selected.
    thread->show_all();
    pages_->set_visible_child("thread");
    return;
  }
  pages_->set_visible_child(sub == 0 ? "0" : sub == 2 ? "2" : "1");
}

void PhoneScreen::showKeypad() {
  container_.read(phoneRecipientFieldOpenProvider.notifier()).set(false);
  smsPhone_.reset();
  if (compact_) {
    selectPage(kKeypad);
  } else {
    showWideSub(wideSub_);
    container_.invalidate(registeredNumbersProvider);
    if (keypad_) keypad_->focusKeypad();
  }
}

void PhoneScreen::showMessages() {
  container_.read(phoneRecipientFieldOpenProvider.notifier()).set(false);
  smsPhone_.reset();
  if (compact_) {
    selectPage(kMessages);
  } else {
    container_.read(sidebarStateProvider.notifier()).setPhoneSubIndex(2);
    wideSub_ = 2;
    showWideSub(2);
  }
  engine::spawn(container_.read(messagesProvider.notifier()).refresh(), alive_, "messages");
}

void PhoneScreen::goToSms(const std::string& phone) {
  if (compact_) {
    context_.router().push(routes::sms(phone));
    return;
  }
  // The order of these steps matters, as the sidebar watcher clears smsPhone_ when the index
  // differs from wideSub_. If it runs within this call, the number is stored after it; if it runs
  // later, it finds wideSub_ already at 2 and returns.
  container_.read(sidebarStateProvider.notifier()).setPhoneSubIndex(2);
  wideSub_ = 2;
  smsPhone_ = phone;
  showWideSub(2);
}

void PhoneScreen::refreshCurrentTab() {
  // Turns both numberings into one: a wide sub of 1 becomes kContacts, 2 becomes kMessages. The
  // wide layout never yields kKeypad, so the default branch serves the compact keypad.
  const int shown = compact_ ? page_ : (wideSub_ == 0 ? kRecents : wideSub_ == 2 ? kMessages : kContacts);
  switch (shown) {
    case kRecents:
      container_.read(recentsProvider.notifier()).refresh();
      break;
    case kContacts:
      engine::spawn(container_.read(contactsCacheProvider.notifier()).syncContacts(), alive_, "contacts");
      break;
    case kMessages:
      engine::spawn(container_.read(messagesProvider.notifier()).refresh(), alive_, "messages");
      break;
    default:
      container_.invalidate(registeredNumbersProvider);
  }
}

// Locations outside the phone route are ignored. A thread takes precedence over the tab:
// "/phone?tab=messages&sms=555" opens the thread for 555, an empty "sms=" counts as absent, and a
// plain "/phone" leaves the page as it is.
void PhoneScreen::applyLocation(const std::string& location) {
  if (!location.starts_with(routes::phone.str())) return;
  const engine::RouteLocation uri = engine::RouteLocation::parse(location);
  std::optional<std::string> sms;
  bool messages = false;
  for (const auto& [key, value] : uri.query()) {
    if (key == "sms" && !value.empty()) sms = value;
    if (key == "tab" && value == "messages") messages = true;
  }
  if (sms) {
    goToSms(*sms);
  } else if (messages) {
    showMessages();
  }
}

}  // namespace velmora::phone
