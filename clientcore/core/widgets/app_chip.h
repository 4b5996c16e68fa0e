#pragma once

// AppChip: the pill of filters, categories, recurrences and template variables: an optional 16-px icon, the
// label, and a delete button ("Remove <label>") when it can be removed. Selected, it takes the accent (or its
// own colour) as fill; not selected, the sunken fill (or a 14 % wash of its colour). A chip that can be
// tapped or removed sits in a box at least 48 px high so that it is easy to hit; tapping it is one button for
// assistive technology, with its selected state.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/theme_color.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

struct AppChipOptions {
  std::string label;
  std::optional<Glyph> icon;
  std::optional<ThemeColor> color;
  bool selected = false;
  std::function<void()> onTap;
  std::function<void()> onDeleted;
  std::optional<std::string> semanticLabel;
};

// The colours of a chip in one state, resolved against a palette.
struct ChipColors {
  theme::Argb fill;
  theme::Argb border;
  theme::Argb foreground;
  friend bool operator==(const ChipColors&, const ChipColors&) = default;
};
ChipColors chipColors(const theme::AppColors& colors, bool selected, std::optional<theme::Argb> color);

class AppChip : public Gtk::Box {
 public:
  AppChip(const AppLocalizations& texts, AppChipOptions options);

  void setSelected(bool selected);
  bool selected() const { return options_.selected; }
  const ChipColors& colors() const { return colors_; }

  // The pill itself (inside the 48-px box of an interactive chip).
  Gtk::Box& pill() { return pill_; }
  // The tap area, when the chip has on-tap.
  TapTarget* tapTarget() { return target_; }
  Gtk::Button* deleteButton() { return delete_; }
  Gtk::Label& labelView() { return label_; }

 private:
  void restyle(const theme::AppColors& colors, theme::Brightness brightness);

  AppChipOptions options_;
  Gtk::Box pill_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label label_;
  TapTarget* target_ = nullptr;
  Gtk::Button* delete_ = nullptr;
  ChipColors colors_{};
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
