#pragma once

// AppCard: the rounded card of the app's list-and-card screens: a surface-coloured box with a 1-px divider
// outline and 16-px corners around a padded child, its content clipped to the rounded shape. With a tap
// action the whole card is one button (TapTarget). A grouped card stacks rows (list tiles) with 1-px dividers
// between them, indented so that they start under the rows' titles.
//
// Colours are rules (ThemeColor), resolved again when the palette changes.

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/theme_color.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

struct CardBorder {
  ThemeColor color = ThemeColor::role(&theme::AppColors::divider);
  int width = 1;  // 0: no outline
};

struct AppCardOptions {
  Insets padding = Insets::all(16);
  std::optional<Insets> margin;
  double radius = 16;  // 9999 makes a pill
  std::function<void()> onTap;
  std::optional<ThemeColor> color;   // default: surface
  std::optional<CardBorder> border;  // default: 1 px divider
  std::optional<int> width;
  std::string accessibleName;  // of a card with a tap action
};

class AppCard : public Gtk::Box {
 public:
  explicit AppCard(Gtk::Widget& child, AppCardOptions options = {});

  // The card's button when it has a tap action, else null.
  TapTarget* tapTarget() { return target_; }
  const AppCardOptions& options() const { return options_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  AppCardOptions options_;
  TapTarget* target_ = nullptr;
  engine::Subscription palette_;
};

// The divider indents of a grouped card: rows with icons (16 padding + 28 icon slot + 16 gap) and without.
inline constexpr int kDividerIndentWithIcons = 60;
inline constexpr int kDividerIndentPlain = 16;

// The rows of a grouped card, stretched to its width, with an indented 1-px divider between two rows.
class GroupedRows : public Gtk::Box {
 public:
  GroupedRows(const std::vector<Gtk::Widget*>& rows, int dividerIndent);
  int dividerCount() const { return dividers_; }

 private:
  int dividers_ = 0;
};

// A card of radius 16 without padding around the grouped rows.
class AppGroupedCard : public AppCard {
 public:
  AppGroupedCard(const std::vector<Gtk::Widget*>& rows, int dividerIndent = kDividerIndentWithIcons);
  GroupedRows& rows() { return *rows_; }

 private:
  AppGroupedCard(GroupedRows* rows);
  GroupedRows* rows_;
};

}  // namespace velmora::widgets
