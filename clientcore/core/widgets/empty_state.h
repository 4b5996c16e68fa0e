#pragma once

// EmptyState: what a list shows when it has nothing: a title (a heading), an optional message, and up to two
// actions in a row that wraps: the primary one as a filled button (outlined when asked), with an optional
// icon before its label, and a secondary one as a text button. An action shows only when it has both a label
// and a callback. The block sits at the top-start corner of what it is given, inside its padding.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/insets.h"

namespace velmora::widgets {

struct EmptyStateOptions {
  std::string title;
  std::optional<std::string> message;
  std::optional<std::string> actionLabel;
  std::function<void()> onAction;
  std::optional<Glyph> actionIcon;
  std::optional<std::string> secondaryActionLabel;
  std::function<void()> onSecondaryAction;
  bool outlined = false;
  Insets padding = {};
};

class EmptyState : public Gtk::Box {
 public:
  explicit EmptyState(EmptyStateOptions options);

  Gtk::Label& title() { return title_; }
  // Null when the state shows no message, or no such action.
  Gtk::Label* message() const { return message_; }
  Gtk::Button* primaryAction() const { return primary_; }
  Gtk::Button* secondaryAction() const { return secondary_; }
  // The row of actions, or null when there is none.
  Gtk::Widget* actions() const { return actions_; }

 private:
  Gtk::Label title_;
  Gtk::Label* message_ = nullptr;
  Gtk::Button* primary_ = nullptr;
  Gtk::Button* secondary_ = nullptr;
  Gtk::Widget* actions_ = nullptr;
};

}  // namespace velmora::widgets
