#pragma once

// The frame most pages share. ConstrainedContent keeps page content to a readable width: at most its maximum
// width wide, centred at the top of what it is given, and with fillHeight at least as tall as that (so a page
// body can centre or spread its content over the whole page). ScrollableCenter puts such content in the
// middle of the page when it is short and scrolls it when it is long, 24 px from the top and bottom edges.
// GradientBackground paints the page background of the palette behind its child.
//
// Each owns the child it is given (a managed widget); the child's width follows the window, so text inside
// wraps at the content width.

#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>

namespace velmora::widgets {

class ConstrainedContent : public Gtk::Container {
 public:
  // The widths in use: 600 at most pages, 752 and 1100 on a few wide ones, 440 for the sign-in forms.
  static constexpr int kPageWidth = 600;
  static constexpr int kSignInWidth = 440;

  ConstrainedContent(Gtk::Widget& child, int maxWidth, bool fillHeight = false);
  ~ConstrainedContent() override;

  int maxWidth() const { return maxWidth_; }
  Gtk::Widget* child() const { return child_; }

 protected:
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int childWidthFor(int width) const;

  Gtk::Widget* child_ = nullptr;
  int maxWidth_;
  bool fillHeight_;
};

class ScrollableCenter : public Gtk::ScrolledWindow {
 public:
  static constexpr int kInset = 24;

  explicit ScrollableCenter(ConstrainedContent& content);

  ConstrainedContent& content() { return content_; }

 private:
  Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL};
  ConstrainedContent& content_;
};

class GradientBackground : public Gtk::Box {
 public:
  explicit GradientBackground(Gtk::Widget& child);
};

// The desktop form of pull-to-refresh: F5 pressed anywhere in `page` (and not taken by the widget with the
// focus) calls `refresh`, for as long as `page` lives. A page gives it its reload once, when it is built.
void refreshOnF5(Gtk::Widget& page, std::function<void()> refresh);

// Keeps the end of a scrolling page clear of the floating bottom navigation: while a bar publishes its
// footprint above the page, `content`'s bottom margin is the clearance the bar needs (and room for the
// quick-actions button when the page shows it, `hasFab`), so that the last row scrolls into view above
// both; without a bar it is `margin`, or the room for the quick-actions button. It follows resizes and every
// change of the footprint for the life of `content`.
void keepClearOfBottomBar(Gtk::Widget& content, int margin, bool hasFab = false);

// Keeps every page shown in `pages` clear of the floating bottom navigation: each vertical scroller of a page
// that reaches the bottom of `pages` gets keepClearOfBottomBar on its content, with the content's own bottom
// margin as the least, and room for the quick-actions button while `hasFab` says a page shows it. Scrollers
// that a page adds later (a list that loads, a view that switches) are found after the next layout. The shell
// calls it once on the stack of its pages; a page that keeps its content clear itself is left as it is.
void keepPagesClearOfBottomBar(Gtk::Widget& pages, std::function<bool()> hasFab);

// Gives the keyboard focus to the start of a page that was just shown: its first field (a form starts
// there), else its first control below the page header (the header's tools, such as refresh, come after the
// content's start), else the header's first; false when the page has no control to focus.
bool focusPageStart(Gtk::Widget& page);

}  // namespace velmora::widgets
