#pragma once

// SmsConversationScreen ("/sms/:phone", and embedded in the wide phone tab): one text thread with one number.
// The header names the contact (or the number) with a call action; the thread runs newest at the bottom,
// older pages load near its top, day separators stand between days. Each of the user's messages says what
// became of it: not confirmed (with "Check status"), final charge pending, credits charged, not sent. The
// setup row names the sender (a choice when the account has several texting numbers) or what texting still
// lacks; the composer sends after a price quote and the user's confirmation. A send that fails stays in the
// thread as failed, its text in view; a failed load keeps the messages shown and offers "Retry".

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/phone/records/sms_records.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class AppTextField;
class PaginatedListView;
}  // namespace velmora::widgets

namespace velmora::phone {

class SmsConversationScreen : public Gtk::Box {
 public:
  SmsConversationScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                        engine::ProviderContainer& container, std::string phone,
                        std::function<void()> onBack = nullptr);

  const std::string& phone() const { return phone_; }
  // Starts a send of the composer's text (what the send button does).
  void send();

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void renderHeader();
  void renderThread();
  void renderSetup();
  void updateSendButton();
  void buildComposer();
  void followSources();
  Gtk::Widget* bubble(std::size_t fromBottom);
  Gtk::Box* bubbleContent(const SMSMessage& message);
  std::optional<std::string> sender() const;
  void goBack();
  void call();
  // Sends `text` after the checks, the quote and the confirmation; the controls are busy meanwhile and a
  // failure is shown.
  engine::Task<void> sendFlow(std::string text);
  // sendFlow()'s steps; sendFlow() reports their failure.
  engine::Task<void> sendSteps(std::string text);
  void showBusy(bool busy);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::string phone_;
  std::function<void()> onBack_;
  std::optional<std::string> selectedSender_;
  bool sending_ = false;
  bool selectionStarted_ = false;
  std::exception_ptr shownError_;
  std::vector<SMSMessage> shown_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Box thread_{Gtk::ORIENTATION_VERTICAL};
  widgets::PaginatedListView* list_ = nullptr;
  Gtk::Box setup_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box composer_{Gtk::ORIENTATION_HORIZONTAL, 8};
  widgets::AppTextField* field_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  engine::AliveToken alive_;
};

}  // namespace velmora::phone
