#pragma once

// The texts around the groups of a settings-like screen: AppSectionHeader, the group's title (a heading) with
// an optional view at its end; AppSectionFooter, the explanatory note under a group; FeatureListItem, one
// bullet of a plan's feature list: an icon lowered to the first line and a text that wraps beside it. Headers
// and footers start at the column's edge, the edge of the cards they stand by, so that a column has one
// left edge.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/theme_color.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

class AppSectionHeader : public Gtk::Box {
 public:
  AppSectionHeader(const std::string& title, Gtk::Widget* trailing = nullptr, Insets padding = {0, 24, 0, 8});
  Gtk::Label& titleView() { return title_; }

 private:
  Gtk::Label title_;
};

class AppSectionFooter : public Gtk::Label {
 public:
  explicit AppSectionFooter(const std::string& text, Insets padding = {0, 8, 0, 0});
};

class FeatureListItem : public Gtk::Box {
 public:
  FeatureListItem(Glyph icon, const std::string& text, std::optional<ThemeColor> iconColor = std::nullopt);
  Gtk::Label& textView() { return text_; }
  Gtk::Image& iconView() { return *icon_; }

 private:
  Gtk::Image* icon_;
  Gtk::Label text_;
  std::optional<ThemeColor> color_;
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
