#pragma once

// PrepaidNotice: the bordered box of every billing and prepaid notice in the app (the plan tab's notices,
// and the AI chat, receptionist, job, SMS, number and voicemail screens when a paid service is unavailable):
// a light card with a thin border and curved corners, the icon at the start, the message in the small body
// style and secondary colour, and an optional control below it.
//
//   auto* notice = Gtk::make_managed<PrepaidNotice>(PrepaidNoticeOptions{.message = text});
//   Gtk::Widget* review = makeBillingNotice(*accountReviewNotice(true, texts), onAction);

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/views/state/billing_notice_rules.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

struct PrepaidNoticeOptions {
  std::string message;
  // The default notice icon (information) when not given.
  std::optional<Glyph> icon;
  // Shown below the message, aligned to the start; the notice takes it over.
  Gtk::Widget* action = nullptr;
  // The semantics identifier put on the message text.
  std::optional<std::string> semanticsId;
};

class PrepaidNotice : public Gtk::Box {
 public:
  explicit PrepaidNotice(PrepaidNoticeOptions options);

  Gtk::Label& message() { return *message_; }
  // The column under the message, for lines a notice adds before its control.
  Gtk::Box& column() { return column_; }

 private:
  Gtk::Box column_;
  Gtk::Label* message_ = nullptr;
};

// A PrepaidNotice of a billing notice's content: its icon, message and lines, and its text button, which
// calls `onAction` with the button's action and link.
using BillingNoticeHandler =
    std::function<void(BillingNoticeAction action, const std::optional<std::string>& link)>;
PrepaidNotice* makeBillingNotice(const BillingNoticeContent& content, BillingNoticeHandler onAction);

}  // namespace velmora::widgets
