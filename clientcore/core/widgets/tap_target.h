#pragma once

// TapTarget: the one interactive surface of the kit's composite controls (list rows, chips, capsule tabs,
// tappable cards, accessible actions). It holds a view of any kind, takes the pointer and the keyboard
// (Enter and Space) like a button, draws the stylesheet's hover, pressed and focus looks, and presents itself
// to assistive technology as ONE node: a button or toggle button with the name, the states (toggled,
// selected, expanded, enabled) and the "click" action its owner sets, the nodes of the view inside left out.
//
// Unlike a GtkButton it keeps the windows of the controls inside it above its own, so a row may hold a
// switch or a button of its own that still takes its clicks.
//
// The component that builds it owns it (a managed child); the tap callback runs on the main loop.

#include <glibmm/extraclassinit.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <optional>
#include <string>

namespace velmora::widgets {

class TapTarget final : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  enum class Role { none, button, toggleButton };

  TapTarget();

  // The action; without one the target takes no input and is not focusable.
  void setOnTap(std::function<void()> onTap);
  bool actionable() const { return static_cast<bool>(onTap_) && enabled_; }
  // Runs the action when there is one and the target is enabled (what a click, Enter or AT's "click" does).
  void tap();

  // Off: the action stays set but does nothing, and the target reports itself disabled.
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }

  // What assistive technology sees.
  void setRole(Role role);
  Role role() const { return role_; }
  void setToggled(std::optional<bool> toggled);
  std::optional<bool> toggled() const { return toggled_; }
  void setSelectedState(std::optional<bool> selected);
  std::optional<bool> selectedState() const { return selected_; }
  void setExpanded(std::optional<bool> expanded);
  std::optional<bool> expanded() const { return expanded_; }
  // Whether the node reports its enabled state at all (a plain row does not).
  void setReportsEnabled(bool reports);
  bool reportsEnabled() const { return reportsEnabled_; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void update();
  void notifyState(int state, bool on);

  std::function<void()> onTap_;
  bool enabled_ = true;
  bool pressed_ = false;
  Role role_ = Role::none;
  std::optional<bool> toggled_;
  std::optional<bool> selected_;
  std::optional<bool> expanded_;
  bool reportsEnabled_ = false;
};

}  // namespace velmora::widgets
