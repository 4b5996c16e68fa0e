#pragma once

// EmptyState: what a list shows when it has nothing: a title (a heading), an optional message, and up to two
// actions in a row that wraps: the primary one as a filled button (outlined when asked), with an optional
// icon before its label, and a secondary one as a text button. An action shows only when it has both a label
// and a callback. It is the app's one status page: with an icon (a glyph in a round well) above the title,
// the block stands centred in what it is given, its texts centred and kept to a readable measure; the
// failure form of RecoveryErrorView takes the same look.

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
  std::optional<Glyph> icon;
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
  // Null without an icon.
  Gtk::Widget* icon() const { return icon_; }
  // Null when the state shows no message, or no such action.
  Gtk::Label* message() const { return message_; }
  Gtk::Button* primaryAction() const { return primary_; }
  Gtk::Button* secondaryAction() const { return secondary_; }
  // The row of actions, or null when there is none.
  Gtk::Widget* actions() const { return actions_; }

 private:
  Gtk::Label title_;
  Gtk::Widget* icon_ = nullptr;
  Gtk::Label* message_ = nullptr;
  Gtk::Button* primary_ = nullptr;
  Gtk::Button* secondary_ = nullptr;
  Gtk::Widget* actions_ = nullptr;
};

// The icon of a status page: `glyph` in a 64 px round well, centred (managed).
Gtk::Widget* makeStatusIcon(Glyph glyph);
// Lays out a status page's block: centred in what it is given, its labels centred, at most `maxWidthChars`
// wide.
void centreStatusBlock(Gtk::Box& block, int maxWidthChars = 44);

}  // namespace velmora::widgets
