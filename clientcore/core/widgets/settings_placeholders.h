#pragma once

// The construction set of loading placeholders for settings-like screens: a screen's placeholder is built
// from the same section headers, grouped cards and rows the finished screen shows, so the page does not jump
// when its data arrives. SettingsPlaceholder makes such an assembly shimmer and presents it as one container.
//
//   auto* group = Gtk::make_managed<PlaceholderGroup>(std::vector<Gtk::Widget*>{
//       Gtk::make_managed<TextRowPlaceholder>(texts.recordingAutoRecord(), texts.recordingAutoRecordHint(),
//                                             Gtk::make_managed<PlaceholderSwitchSlot>()),
//       Gtk::make_managed<PlaceholderListRow>()});
//   auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
//   page->pack_start(*Gtk::make_managed<PlaceholderSectionHeader>(), Gtk::PACK_SHRINK);
//   page->pack_start(*group, Gtk::PACK_SHRINK);
//   auto* placeholder = Gtk::make_managed<SettingsPlaceholder>(*page);
//
// The pieces:
//   PlaceholderSectionHeader  a titleMedium line at 40 %, placed as the section header of the finished screen
//   PlaceholderGroup          a skeleton card of rows with dividers indented by `dividerIndent`
//   PlaceholderListRow        a row of at least 56 px: optional leading view, a titleSmall line at 55 % and
//                             optionally a bodySmall line at 35 %, optional trailing view
//   TextRowPlaceholder        the same row for texts already known (the screen's localised labels): its bars
//                             lie exactly where the wrapped title and subtitle will be
//   PlaceholderLine           one line of a text style: the line's room, a bar at a fraction of the width
//   PlaceholderParagraph      a known text laid out at the width it gets, one bar per line it breaks into
//   PlaceholderSlot           the exact room of a real view (never drawn, focused or clicked), optionally
//                             covered by a skeleton block
//   PlaceholderSwitchSlot     the room of an off switch, showing nothing

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/skeletons/layout_ghost.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"

namespace velmora::widgets {

class SettingsPlaceholder : public ShimmerLoading {
 public:
  explicit SettingsPlaceholder(Gtk::Widget& child);
};

class PlaceholderLine : public SkeletonTextLine {
 public:
  // Without a style the line takes the text style around it.
  PlaceholderLine(std::optional<theme::TextRole> style, double widthFactor);
};

class PlaceholderParagraph : public Gtk::Label {
 public:
  PlaceholderParagraph(const std::string& text, std::optional<theme::TextRole> style);

  // One bar per line the text breaks into at the current width, in the paragraph's coordinates.
  std::vector<SkeletonShape> bars() const;
  const ShimmerLink& link() const { return link_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ShimmerLink link_;
};

class PlaceholderSectionHeader : public PlaceholderLine {
 public:
  PlaceholderSectionHeader();
};

class PlaceholderGroup : public SkeletonContainer {
 public:
  explicit PlaceholderGroup(const std::vector<Gtk::Widget*>& rows, int dividerIndent = 16);
};

class PlaceholderListRow : public Gtk::Box {
 public:
  PlaceholderListRow(Gtk::Widget* leading = nullptr, bool twoLines = true, Gtk::Widget* trailing = nullptr,
                     Insets padding = Insets::symmetric(16, 12));
};

class TextRowPlaceholder : public Gtk::Box {
 public:
  TextRowPlaceholder(const std::string& title, std::optional<std::string> subtitle = std::nullopt,
                     Gtk::Widget* trailing = nullptr);

  PlaceholderParagraph& title() { return *title_; }
  // Null without a subtitle.
  PlaceholderParagraph* subtitle() const { return subtitle_; }

 private:
  PlaceholderParagraph* title_;
  PlaceholderParagraph* subtitle_ = nullptr;
};

class PlaceholderSlot : public LayoutGhost {
 public:
  PlaceholderSlot(Gtk::Widget& child, double radius = 12, bool showLine = false);
};

class PlaceholderSwitchSlot : public PlaceholderSlot {
 public:
  PlaceholderSwitchSlot();
};

}  // namespace velmora::widgets
