#pragma once

// The loading shapes of the call-task pages, each laid out like what it stands in for so that nothing moves
// when the data arrives:
//   JobsSkeletonLine   one line of a text style: a one-space line of the style gives the height, and over it,
//                      at the start and centred, a bar of `widthFactor` of the width and 0.7 of that height
//   JobsReservedSlot   the exact room of a real view, which is laid out but never drawn, takes no input and
//   is
//                      not announced
//   JobsPendingText    a value whose text is on its way: the room of the final text in its style, covered by
//   a
//                      shimmering bar of the same size inset 3 px at the top and bottom
//   JobListSkeleton    the jobs list while its first page loads: one card of five rows shaped like JobRow
//                      (the title at 0.7, the room of a "Queued" badge with a pill over it beside a line at
//                      0.4, a line at 0.35, the chevron's room), separated by dividers, under one shimmer
//   JobDetailPlaceholder  the job page while it loads: the hero (title lines at 85 % and 55 % and the room of
//                      a status badge), a section of three fact rows and a section of four two-line rows
//
// The composite shapes are one node for assistive technology, named by the caller.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/skeletons/layout_ghost.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

class JobsSkeletonLine : public Gtk::Label {
 public:
  JobsSkeletonLine(theme::TextRole style, double widthFactor);

  // The bar as it is drawn now, in the line's coordinates.
  widgets::SkeletonShape bar() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double widthFactor_;
  widgets::ShimmerLink link_;
};

class JobsReservedSlot : public widgets::LayoutGhost {
 public:
  explicit JobsReservedSlot(Gtk::Widget& child);
};

class JobsPendingText : public widgets::ShimmerLoading {
 public:
  JobsPendingText(const std::string& text, theme::TextRole style);
  widgets::LayoutGhost& slot() { return *slot_; }

 private:
  widgets::LayoutGhost* slot_;
};

class JobListSkeleton : public widgets::ShimmerLoading {
 public:
  static constexpr int kRows = 5;
  JobListSkeleton(const AppLocalizations& t, widgets::Insets padding);
  // The rows, in order.
  const std::vector<Gtk::Widget*>& rows() const { return rows_; }

 private:
  std::vector<Gtk::Widget*> rows_;
};

// A fact row of the placeholder: a label line and a value line side by side, or stacked once the text is
// drawn larger (14 px text above 18 px).
class JobFactRowPlaceholder : public Gtk::Box {
 public:
  JobFactRowPlaceholder();
  bool stacked() const { return stacked_; }

 protected:
  void on_style_updated() override;

 private:
  void arrange();

  Gtk::Box sideBySide_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Box stack_{Gtk::ORIENTATION_VERTICAL, 4};
  bool stacked_ = false;
};

class JobDetailPlaceholder : public widgets::SettingsPlaceholder {
 public:
  explicit JobDetailPlaceholder(const AppLocalizations& t);
};

}  // namespace velmora::jobs
