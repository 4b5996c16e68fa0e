#pragma once

// The two panels of a sheet. AppBottomSheet is the compact form, along the bottom edge: a drag handle, an
// optional title row, then the content scrolling in what is left of its height. AppDialogSheet is the form of
// every wider window, a centred card: an optional header with the title and a trailing view or a close
// button, then the content. Both are built by showAppBottomSheet (app_bottom_sheet.h); the layer holding
// them owns them.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>

#include <optional>
#include <string>

#include "engine/router/view/dialog_handle.h"

namespace velmora {
class AppLocalizations;
}

namespace velmora::widgets {

struct SheetPanelOptions {
  std::optional<std::string> title;
  Gtk::Widget* trailing = nullptr;  // managed; owned by the panel once given
  int borderRadius = 20;
};

class AppBottomSheet : public Gtk::Box {
 public:
  AppBottomSheet(Gtk::Widget& content, const SheetPanelOptions& options);
  // The part to drag the sheet down by (handle bar and title row).
  Gtk::EventBox& dragArea() { return dragArea_; }
  Gtk::Widget& handleBar() { return handle_; }

 private:
  Gtk::EventBox dragArea_;
  Gtk::Box top_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box handle_;
  Gtk::ScrolledWindow scroller_;
};

class AppDialogSheet : public Gtk::Box {
 public:
  AppDialogSheet(Gtk::Widget& content, const SheetPanelOptions& options, bool showCloseButton,
                 const AppLocalizations& texts, engine::DialogHandle handle);
  // The close button, or null when the panel shows none.
  Gtk::Widget* closeButton() const { return close_; }

 private:
  Gtk::Widget* close_ = nullptr;
  Gtk::ScrolledWindow scroller_;
};

// The action row of a modal's content (its Save, or Cancel and Confirm) stays in view below the scrolling
// content, so that a form taller than the window still shows how to finish it. The panels find it when they
// are built: the widget marked with markModalActions, else the content's last child when it is a main button
// (filled or destructive) or a row of buttons that holds one.
void markModalActions(Gtk::Widget& row);

// Takes the action row out of `content` (see markModalActions) and gives it the content's side insets, the
// gap it had above it and `bottom` below it; null when the content has none. The caller packs it below the
// scroller.
Gtk::Widget* detachModalActions(Gtk::Widget& content, int bottom);

// Packs `actions` below `scroller` in `panel`, with a hairline between them while the content scrolls
// under it.
void packModalActions(Gtk::Box& panel, Gtk::ScrolledWindow& scroller, Gtk::Widget& actions);

// Gives `widget` corner radii other than the stylesheet's (20) through a provider of its own.
void setCornerRadius(Gtk::Widget& widget, int radius, bool topOnly);

}  // namespace velmora::widgets
