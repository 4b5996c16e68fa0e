#pragma once

// Window size classes: every screen adapts to the width of its window in four steps. Dialogs and sheets,
// notifications, the navigation chrome and the two-pane layouts switch on them.
//
// The class of a widget is that of the top-level window it sits in (its allocated width); a widget that is
// not in a window yet counts as compact. SizeClassWatcher tells a view when its window crosses a breakpoint.

#include <gtkmm/widget.h>

#include <functional>
#include <optional>
#include <string_view>

namespace velmora::adaptive {

enum class WindowSizeClass { compact, medium, expanded, wide };

inline constexpr double kMediumMinWidth = 600;
inline constexpr double kExpandedMinWidth = 840;
inline constexpr double kWideMinWidth = 1100;

// The class of a window `width` logical pixels wide; the lower bound of each class is inclusive.
constexpr WindowSizeClass windowSizeClassFor(double width) {
  if (width >= kWideMinWidth) return WindowSizeClass::wide;
  if (width >= kExpandedMinWidth) return WindowSizeClass::expanded;
  if (width >= kMediumMinWidth) return WindowSizeClass::medium;
  return WindowSizeClass::compact;
}

std::string_view windowSizeClassName(WindowSizeClass sizeClass);

// The width of the widget's window, or nothing when it is not in a realised window.
std::optional<int> windowWidthOf(const Gtk::Widget& widget);
int windowHeightOf(const Gtk::Widget& widget);

WindowSizeClass windowSizeClass(const Gtk::Widget& widget);
inline bool isCompact(const Gtk::Widget& widget) {
  return windowSizeClass(widget) == WindowSizeClass::compact;
}
inline bool isExpandedOrLarger(const Gtk::Widget& widget) {
  return windowSizeClass(widget) >= WindowSizeClass::expanded;
}
inline bool isWideOrLarger(const Gtk::Widget& widget) {
  return windowSizeClass(widget) == WindowSizeClass::wide;
}

// Follows the window of `widget` (also when the widget moves to another window) and calls `changed` with the
// new class whenever it differs from the last one. Belongs to the view that holds it; the callback never
// runs after the watcher or the widget is gone.
class SizeClassWatcher {
 public:
  SizeClassWatcher(Gtk::Widget& widget, std::function<void(WindowSizeClass)> changed);
  ~SizeClassWatcher();
  SizeClassWatcher(const SizeClassWatcher&) = delete;
  SizeClassWatcher& operator=(const SizeClassWatcher&) = delete;

  WindowSizeClass current() const { return current_; }

 private:
  void attach();
  void check();

  Gtk::Widget& widget_;
  std::function<void(WindowSizeClass)> changed_;
  WindowSizeClass current_;
  sigc::connection hierarchy_;
  sigc::connection windowSize_;
  sigc::connection pending_;
};

}  // namespace velmora::adaptive
