#pragma once

// AppListTile: the list row of the app: a leading view or icon, a title with an optional subtitle (or, while
// the subtitle is still loading, a placeholder line whose accessible text says what is coming), and one
// trailing element: a view, a switch, the external-link glyph or a chevron. At least 56 px high; a selected
// row takes the accent wash.
//
// The whole row is one control (TapTarget): its tap action is the on-tap callback, else, for a switch row
// whose switch can be used, flipping the switch. A disabled row has no action and greys its title and icon.
// Assistive technology sees one node, named by the title: a button, a toggle button with the switch's state
// for a switch row, or a list item for a row without action, with the selected and enabled states. Its
// description is the subtitle (or the placeholder's text), followed by "Opens outside the app" for an
// external row. The trailing view stays in the tree as the node's children: its controls (a remove button),
// a badge's text, or a trailing label. Automation ids set on the tile go on that node.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

struct AppListTileOptions {
  std::optional<Glyph> icon;
  std::optional<ThemeColor> iconColor;  // default: secondary text
  Gtk::Widget* leading = nullptr;       // managed; replaces the icon
  std::string title;
  std::optional<std::string> subtitle;
  Gtk::Widget* trailing = nullptr;  // managed
  bool chevron = false;
  std::function<void()> onTap;
  Insets padding = Insets::symmetric(16, 12);
  bool selected = false;
  std::optional<bool> switchValue;  // makes the row a switch row
  std::function<void(bool)> onSwitchChanged;
  bool external = false;
  bool enabled = true;
  std::optional<int> titleMaxLines;  // cut with an ellipsis after so many lines
  std::optional<int> subtitleMaxLines;
  std::optional<ThemeColor> subtitleColor;
  std::optional<std::string> pendingSubtitle;
};

class AppListTile : public Gtk::Box {
 public:
  enum class Trailing { none, view, switchControl, external, chevron };

  AppListTile(const AppLocalizations& texts, AppListTileOptions options);

  // A switch row shows the value it is given; the owner answers on-switch-changed with the new value.
  void setSwitchValue(bool value);
  void setSelected(bool selected);
  void setSubtitle(std::optional<std::string> subtitle);
  // Shows another item in the row as built (a long list hands its rows on): its title, subtitle, icon and tap
  // action. The leading view, the trailing part and the options that shape the row stay as they are.
  void rebind(std::string title, std::optional<std::string> subtitle, std::optional<Glyph> icon,
              std::function<void()> onTap);

  bool hasTapAction() const;
  bool isSwitchRow() const { return options_.switchValue.has_value(); }
  Trailing trailing() const { return trailingKind_; }
  TapTarget& target() { return target_; }
  Gtk::Label& titleView() { return title_; }
  Gtk::Label* subtitleView() { return subtitle_; }
  // The placeholder shown while the subtitle loads, else null.
  Gtk::Widget* pendingView() { return pending_; }
  Gtk::Switch* switchView() { return switch_; }
  Gtk::Image* iconView() { return icon_; }

 private:
  // The constructor's parts, in the order the row is built.
  void buildLeading();
  void buildTitle();
  void buildTrailing();
  void followColors();
  void runTap();
  void updateState();
  void updateDescription();
  // The title (also the row's accessible name) and the tap action of another item.
  void setTitle(std::string title);
  void setOnTap(std::function<void()> onTap);

  AppListTileOptions options_;
  std::string externalHint_;
  TapTarget target_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label title_;
  Gtk::Label* subtitle_ = nullptr;
  Gtk::Widget* pending_ = nullptr;
  Gtk::Image* icon_ = nullptr;
  Gtk::Switch* switch_ = nullptr;
  sigc::connection switchState_;
  Trailing trailingKind_ = Trailing::none;
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
