#pragma once

// Loading placeholders shaped like particular screens, each under its own shimmer and presented to
// assistive technology as one container:
//   ListRowSkeleton       generic rows in one card (the profile's history list passes five)
//   ActionsScreenSkeleton the actions screen in its three shapes: search results, the timeline of calls, or
//                         sections
//   DashboardSkeleton     the conversations feed: as many rows as the height takes at 80 px a row, 1 to 24
//                         (7 where the height is not bounded, inside a scrolling view)
//   GroupedRowsSkeleton   cards of rows, optionally titled (contacts, recents, messages)
//
// The skeletons that sit under a floating page header take its inset (the height the header covers) as
// `topInset`. Rows are drawn from the top and clipped at the bottom; none of them scrolls.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"

namespace velmora::widgets {

class ListRowSkeleton : public ShimmerLoading {
 public:
  explicit ListRowSkeleton(int count, bool twoLines = true, Insets padding = {});
  int rowCount() const { return count_; }

 private:
  int count_;
};

enum class ActionsSkeletonLayout { search, timeline, sections };

class ActionsScreenSkeleton : public ShimmerLoading {
 public:
  explicit ActionsScreenSkeleton(ActionsSkeletonLayout layout, int topInset = 0);
  ActionsSkeletonLayout layout() const { return layout_; }

 private:
  ActionsSkeletonLayout layout_;
};

// The number of feed rows for an area `height` pixels high; nothing for an unbounded height.
int dashboardSkeletonRowCount(std::optional<double> height);

class DashboardSkeleton : public ShimmerLoading {
 public:
  explicit DashboardSkeleton(int topInset = 0);
  ~DashboardSkeleton() override;
  int rowCount() const { return count_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void setRows(int count);

  Gtk::Container* column_ = nullptr;
  int count_ = 0;
  sigc::connection pending_;
};

struct GroupedRowsOptions {
  std::vector<int> rowsPerCard{6};
  bool withTitles = false;
  int titleGap = 8;
  int leadingSize = 24;
  int trailingSize = 0;
  int dividerIndent = 60;
  Insets padding = {};
  bool bordered = true;
};

class GroupedRowsSkeleton : public ShimmerLoading {
 public:
  explicit GroupedRowsSkeleton(GroupedRowsOptions options);
  const GroupedRowsOptions& options() const { return options_; }

 private:
  GroupedRowsOptions options_;
};

// The loading shapes of the receptionist screens, also used by the tool catalog and the connected-tools
// picker. Each is one node for assistive technology, named by its label when it has one.
enum class ReceptionistRowLeading { none, glyph, avatar };

struct ReceptionistRowsOptions {
  int count = 4;
  Insets padding = {};
  ReceptionistRowLeading leading = ReceptionistRowLeading::none;
  int dividerIndent = 16;
  int lines = 1;
  // The row end whose room is kept (managed; shown in none of the rows, one made per row).
  std::function<Gtk::Widget*()> trailing;
  Gtk::Widget* header = nullptr;  // managed, shown above the card
  std::optional<std::string> semanticsLabel;
};

class ReceptionistRowsSkeleton : public Gtk::Box {
 public:
  explicit ReceptionistRowsSkeleton(ReceptionistRowsOptions options);
  ShimmerLoading& shimmer() { return *shimmer_; }

 private:
  ShimmerLoading* shimmer_ = nullptr;
};

struct ReceptionistExpansionCardsOptions {
  int count = 2;
  Gtk::Widget* header = nullptr;  // managed
  Insets padding = {};
  int spacing = 12;
};

class ReceptionistExpansionCardsSkeleton : public Gtk::Box {
 public:
  explicit ReceptionistExpansionCardsSkeleton(ReceptionistExpansionCardsOptions options);
};

struct ReceptionistEditorSkeletonOptions {
  std::vector<Gtk::Widget*> leading;  // managed, shown above the shapes as they are
  std::optional<std::string> previewLabel;
  std::optional<std::string> semanticsLabel;
};

class ReceptionistEditorSkeleton : public Gtk::Box {
 public:
  explicit ReceptionistEditorSkeleton(ReceptionistEditorSkeletonOptions options);
};

}  // namespace velmora::widgets
