#pragma once

// PasteArea: a view that offers to paste into it. A long press on it (or a secondary click) opens, at the
// pressed point, a menu of one item, the toolkit's own "Paste" in the desktop's language; assistive
// technology finds the same as the node's one action. What pasting does is the owner's.

#include <glibmm/extraclassinit.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturelongpress.h>
#include <gtkmm/menu.h>

#include <functional>
#include <memory>
#include <string>

namespace velmora::phone {

class PasteArea final : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  PasteArea(Gtk::Widget& child, std::function<void()> onPaste);
  ~PasteArea() override;

  // The toolkit's word for the item, with its mnemonic, and without it (the accessible action's name).
  static std::string pasteLabel();
  static std::string pasteName();

  // Opens the menu at (x, y) of the area.
  void openMenuAt(double x, double y, const GdkEvent* trigger = nullptr);
  // The menu while it is open, else null.
  Gtk::Menu* openMenu() const;
  void paste();

 protected:
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  std::function<void()> onPaste_;
  Glib::RefPtr<Gtk::GestureLongPress> hold_;
  std::unique_ptr<Gtk::Menu> menu_;
};

}  // namespace velmora::phone
