#pragma once

// TapTarget: the one interactive surface of the kit's composite controls (list rows, chips, capsule tabs,
// tappable cards, accessible actions). It holds a view of any kind, takes the pointer and the keyboard
// (Enter and Space) like a button, draws the stylesheet's hover, pressed and focus looks, and presents itself
// to assistive technology as ONE node: a button, toggle button or list item with the name, the description,
// the states (toggled, selected, expanded, enabled) and the "click" action its owner sets. The texts and
// pictures of the view inside are left out (the node's name and description say them); what a person can
// still reach inside stays in the tree as the node's children: every control (a button, a switch that is not
// hidden, an entry, another tap target) and every widget marked with keepInAccessibleRow (a badge's text).
//
// Unlike a GtkButton it keeps the windows of the controls inside it above its own, so a row may hold a
// switch or a button of its own that still takes its clicks, and Tab goes from the target on to the controls
// inside it (Shift+Tab back) before it leaves.
//
// The component that builds it owns it (a managed child); the tap callback runs on the main loop.

#include <glibmm/extraclassinit.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::widgets {

class TapTarget final : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  enum class Role { none, button, toggleButton, listItem };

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

  // An action of its own that assistive technology offers after "click" ("Delete call task"); it runs after
  // the request returns, as the click does.
  void addAccessibleAction(std::string name, std::function<void()> run);
  struct AccessibleAction {
    std::string name;
    std::function<void()> run;
  };
  const std::vector<AccessibleAction>& accessibleActions() const { return actions_; }

  // The nodes assistive technology lists under this one, in the order of the view (see above).
  std::vector<Gtk::Widget*> accessibleChildren();

 protected:
  void on_realize() override;
  bool on_focus(Gtk::DirectionType direction) override;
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
  std::vector<AccessibleAction> actions_;
  bool enabled_ = true;
  bool pressed_ = false;
  Role role_ = Role::none;
  std::optional<bool> toggled_;
  std::optional<bool> selected_;
  std::optional<bool> expanded_;
  bool reportsEnabled_ = false;
};

}  // namespace velmora::widgets
