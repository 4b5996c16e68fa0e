#pragma once

// FoldSplit: two views side by side. Unfolded, `start` and `end` share the width by their flex factors with a
// 1-px hairline between them (the sign-in layouts split hero and form 5 : 4). When the window reports a
// vertical fold (setVerticalFold, in window coordinates) that leaves at least 240 px on both sides, each view
// takes one page beside the fold instead. In right-to-left text `end` is on the left.
//
// The split owns both views (managed widgets given at construction).

#include <gtkmm/container.h>

#include <optional>

#include "clientcore/core/adaptive/fold.h"

namespace velmora::adaptive {

class FoldSplit : public Gtk::Container {
 public:
  FoldSplit(Gtk::Widget& start, Gtk::Widget& end, int startFlex = 1, int endFlex = 1);
  ~FoldSplit() override;

  void setVerticalFold(std::optional<double> windowX);
  // The band of the last layout, or nothing when it was unfolded.
  std::optional<FoldBand> band() const { return band_; }

 protected:
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Gtk::Widget* start_;
  Gtk::Widget* end_;
  int startFlex_;
  int endFlex_;
  std::optional<double> fold_;
  std::optional<FoldBand> band_;
  double hairlineX_ = -1;
};

}  // namespace velmora::adaptive
