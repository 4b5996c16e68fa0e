#pragma once

// The two looks of a notification. ToastView is the card of a wide window: the kind's glyph, the message and
// a close button, sliding in from the right and moving when the toasts above it leave. SnackBarView is the
// bar of a compact window: the glyph and the message. Both are announced to assistive technology as they
// appear. NotificationHost places and owns them.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <string>

#include "clientcore/core/widgets/motion.h"

namespace velmora::widgets {

enum class NotificationKind { plain, error, success };

// The kind of a message with these flags; an error when both are set.
constexpr NotificationKind notificationKindOf(bool isError, bool isSuccess) {
  if (isError) return NotificationKind::error;
  return isSuccess ? NotificationKind::success : NotificationKind::plain;
}

// The row of glyph and message shared by both looks.
class NotificationRow : public Gtk::Box {
 public:
  NotificationRow(const std::string& message, NotificationKind kind);
  Gtk::Label& message() { return message_; }
  std::string text() const { return message_.get_text(); }
  // The glyph, or null for a plain message.
  Gtk::Widget* glyph() const { return glyph_; }

 private:
  Gtk::Label message_;
  Gtk::Widget* glyph_ = nullptr;
};

class ToastView : public Gtk::EventBox {
 public:
  static constexpr int kWidth = 380;
  static constexpr int kSpacing = 80;
  static constexpr int kEdge = 16;
  // Room around the card for its shadow.
  static constexpr int kShadowMargin = 8;

  ToastView(const std::string& message, NotificationKind kind, const std::string& closeText,
            std::function<void()> close, std::function<void()> moved);

  NotificationKind kind() const { return kind_; }
  std::string message() const { return row_.text(); }
  Gtk::Button& closeButton() { return close_; }
  Gtk::Box& card() { return card_; }

  // The place in the stack (0 for the oldest); the toast moves there over 200 ms.
  void setIndex(int index, std::chrono::milliseconds moveDuration);
  int index() const { return index_; }
  // Where the card's top edge is now and where it is going.
  double top() const { return top_; }
  static double topFor(int index) { return index * kSpacing + kEdge; }
  // 0 while off to the right and transparent, 1 in place.
  double shown() const { return appear_.value(); }

  void enter(std::chrono::milliseconds duration);
  void leave(std::chrono::milliseconds duration, std::function<void()> gone);
  bool leaving() const { return leaving_; }

 private:
  NotificationKind kind_;
  Gtk::Box card_;
  NotificationRow row_;
  Gtk::Button close_;
  std::function<void()> moved_;
  int index_ = 0;
  double top_ = kEdge;
  double fromTop_ = kEdge;
  bool leaving_ = false;
  Motion appear_;
  Motion move_;
};

class SnackBarView : public Gtk::EventBox {
 public:
  SnackBarView(const std::string& message, NotificationKind kind, std::function<void()> moved);

  NotificationKind kind() const { return kind_; }
  std::string message() const { return row_.text(); }
  double shown() const { return appear_.value(); }
  void enter(std::chrono::milliseconds duration);
  void leave(std::chrono::milliseconds duration, std::function<void()> gone);

 private:
  NotificationKind kind_;
  Gtk::Box bar_;
  NotificationRow row_;
  std::function<void()> moved_;
  Motion appear_;
};

}  // namespace velmora::widgets
