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

}  // namespace velmora::widgets
