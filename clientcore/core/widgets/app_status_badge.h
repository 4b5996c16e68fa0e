#pragma once

// AppStatusBadge: the small pill that names a state (a job's status, a receptionist outcome, a key or a
// credit pack): a 12-px icon or a 6-px dot, then the label in small bold text. Neutral badges are grey;
// coloured ones take a 14 % wash of their colour with a 40 % outline and the readable text variant of it.
// The colours are the stylesheet's badge class of the badge's palette role or icon tone (a badge of a long
// list's row parses no stylesheet of its own); only a fixed colour gets rules of the badge's own.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

#include "clientcore/core/theme/status_badge_colors.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/theme_color.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

struct AppStatusBadgeOptions {
  std::string label;
  ThemeColor color = ThemeColor::role(&theme::AppColors::tint);
  std::optional<Glyph> icon;
  bool neutral = false;
};

class AppStatusBadge : public Gtk::Box {
 public:
  explicit AppStatusBadge(AppStatusBadgeOptions options);

  // The colours the badge shows in its window's palette now.
  theme::StatusBadgeColors colors() const;
  Gtk::Label& labelView() { return label_; }
  // The dot of a badge without icon, else null.
  Gtk::Widget* dot() { return dot_; }

 private:
  AppStatusBadgeOptions options_;
  Gtk::Label label_;
  Gtk::Widget* dot_ = nullptr;
  engine::Subscription palette_;
};

}  // namespace velmora::widgets
