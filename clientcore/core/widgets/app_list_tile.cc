#include "clientcore/core/widgets/app_list_tile.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <gtkmm/eventbox.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::widgets {
namespace {

using theme::TextRole;

Gtk::Image* trailingGlyph(Glyph glyph) {
  Gtk::Image* image = makeGlyph(glyph, 20);
  theme::setCssClass(*image, theme::css::kTextTertiary);
  image->set_valign(Gtk::ALIGN_CENTER);
  return image;
}

// A quiet bar the height of one line of small body text, standing in for a subtitle that is still loading.
Gtk::Widget* pendingLine(const std::string& accessibleText) {
  auto* line = Gtk::make_managed<Gtk::Box>();
  theme::setCssClass(*line, theme::css::kPendingLine);
  line->set_size_request(64, 12);
  line->set_halign(Gtk::ALIGN_START);
  line->set_margin_top(4);
  line->set_margin_bottom(4);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(line->gobj()));
  atk_object_set_role(accessible, ATK_ROLE_LABEL);
  atk_object_set_name(accessible, accessibleText.c_str());
  return line;
}

}  // namespace

AppListTile::AppListTile(const AppLocalizations& texts, AppListTileOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      externalHint_(texts.commonOpensOutsideApp()) {
  theme::setCssClass(target_, theme::css::kListTile);
  row_.set_margin_start(options_.padding.start);
  row_.set_margin_end(options_.padding.end);
  row_.set_margin_top(options_.padding.top);
  row_.set_margin_bottom(options_.padding.bottom);
  row_.set_valign(Gtk::ALIGN_CENTER);
  buildLeading();
  buildTitle();
  buildTrailing();

  target_.add(row_);
  target_.set_size_request(-1, 56);
  target_.setOnTap([this] { runTap(); });
  pack_start(target_, Gtk::PACK_EXPAND_WIDGET);
  setAccessibleName(target_, options_.title);
  setAccessibleNode(*this, target_);
  followColors();
  if (switch_) setSwitchValue(*options_.switchValue);
  updateState();
  show_all();
}

// An icon or a view of the caller's at the start of the row.
void AppListTile::buildLeading() {
  if (options_.leading) {
    options_.leading->set_valign(Gtk::ALIGN_CENTER);
    options_.leading->set_margin_end(16);
    row_.pack_start(*options_.leading, Gtk::PACK_SHRINK);
  } else if (options_.icon) {
    icon_ = makeGlyph(*options_.icon, 24);
    icon_->set_size_request(28, -1);
    icon_->set_valign(Gtk::ALIGN_CENTER);
    icon_->set_margin_end(16);
    row_.pack_start(*icon_, Gtk::PACK_SHRINK);
  }
}

// The title and, below it, the subtitle, in the column that takes the row's free width.
void AppListTile::buildTitle() {
  title_.set_text(shownTextStart(options_.title).text);
  title_.set_xalign(0);
  title_.set_line_wrap(true);
  title_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (options_.titleMaxLines) {
    title_.set_lines(*options_.titleMaxLines);
    title_.set_ellipsize(Pango::ELLIPSIZE_END);
  }
  theme::applyTextRole(title_, TextRole::titleSmall);
  keepToReadableMeasure(title_);
  column_.pack_start(title_, Gtk::PACK_SHRINK);
  column_.set_valign(Gtk::ALIGN_CENTER);
  row_.pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
  setSubtitle(options_.subtitle);
}

// What ends the row: the caller's view, a switch, or the glyph of an outside link or of a way further in.
void AppListTile::buildTrailing() {
  Gtk::Widget* trailing = nullptr;
  if (options_.trailing) {
    trailing = options_.trailing;
    trailingKind_ = Trailing::view;
  } else if (options_.switchValue) {
    switch_ = Gtk::make_managed<Gtk::Switch>();
    switch_->set_can_focus(false);
    switch_->set_valign(Gtk::ALIGN_CENTER);
    // The row is the control: a cover above the switch passes its clicks on to the row, and the switch's own
    // node stays out of the accessibility tree.
    atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(switch_->gobj())), ATK_ROLE_REDUNDANT_OBJECT);
    auto* cover = Gtk::make_managed<Gtk::EventBox>();
    cover->set_visible_window(false);
    cover->set_above_child(true);
    cover->add(*switch_);
    trailing = cover;
    trailingKind_ = Trailing::switchControl;
  } else if (options_.external) {
    trailing = trailingGlyph(Glyph::arrowSquareOut);
    trailingKind_ = Trailing::external;
  } else if (options_.chevron) {
    trailing = trailingGlyph(Glyph::caretRight);
    trailingKind_ = Trailing::chevron;
  }
  // A text at the end (a count, a value) stays readable inside the row's one node; controls and badges there
  // stay reachable by themselves.
  if (auto* text = dynamic_cast<Gtk::Label*>(options_.trailing)) keepInAccessibleRow(*text);
  if (trailing) {
    trailing->set_margin_start(8);
    trailing->set_valign(Gtk::ALIGN_CENTER);
    row_.pack_end(*trailing, Gtk::PACK_SHRINK);
  }
}

// The icon and subtitle take their colours from the palette, and again whenever it changes: a colour the
// stylesheet has as a class by that class, any other by rules of the widget's own. A disabled row keeps the
// disabled text colour.
void AppListTile::followColors() {
  if (!options_.enabled) return;
  // Whether a colour is given by rules: a class is given once, here.
  const auto byRules = [](Gtk::Widget* widget, const std::optional<ThemeColor>& colour) {
    if (!colour) return false;
    if (colour->textClass().empty()) return true;
    if (widget) theme::setCssClass(*widget, colour->textClass());
    return false;
  };
  const bool iconRules = byRules(icon_, options_.iconColor);
  const bool subtitleRules = byRules(subtitle_, options_.subtitleColor);
  if (!iconRules && !subtitleRules) return;
  palette_ = followPalette(*this, [this, iconRules, subtitleRules](const theme::AppColors& colors,
                                                                   theme::Brightness brightness) {
    if (icon_ && iconRules)
      setWidgetCss(*icon_, "color: " + options_.iconColor->resolve(colors, brightness).css() + ";");
    if (subtitle_ && subtitleRules)
      setWidgetCss(*subtitle_, "color: " + options_.subtitleColor->resolve(colors, brightness).css() + ";");
  });
}

bool AppListTile::hasTapAction() const {
  if (!options_.enabled) return false;
  if (options_.onTap) return true;
  return options_.switchValue.has_value() && static_cast<bool>(options_.onSwitchChanged);
}

void AppListTile::runTap() {
  if (!hasTapAction()) return;
  if (options_.onTap) {
    auto tap = options_.onTap;
    tap();
    return;
  }
  auto changed = options_.onSwitchChanged;
  changed(!*options_.switchValue);
}

void AppListTile::setSwitchValue(bool value) {
  if (!options_.switchValue) return;
  options_.switchValue = value;
  if (switch_) {
    switch_->set_active(value);
    switch_->set_state(value);
  }
  updateState();
}

void AppListTile::setSelected(bool selected) {
  options_.selected = selected;
  updateState();
}

void AppListTile::setTitle(std::string title) {
  options_.title = std::move(title);
  // A service's name or text shows its start only (long_text.h).
  if (const std::string title = shownTextStart(options_.title).text; title_.get_text() != title)
    title_.set_text(title);
  setAccessibleName(target_, options_.title);
}

void AppListTile::setOnTap(std::function<void()> onTap) {
  options_.onTap = std::move(onTap);
  updateState();
}

void AppListTile::setSubtitle(std::optional<std::string> subtitle) {
  options_.subtitle = std::move(subtitle);
  if (options_.subtitle) {
    if (pending_) {
      column_.remove(*pending_);
      pending_ = nullptr;
    }
    if (!subtitle_) {
      subtitle_ = Gtk::make_managed<Gtk::Label>();
      subtitle_->set_xalign(0);
      subtitle_->set_line_wrap(true);
      subtitle_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      theme::applyTextRole(*subtitle_, TextRole::bodySmall);
      keepToReadableMeasure(*subtitle_);
      if (options_.subtitleMaxLines) {
        subtitle_->set_lines(*options_.subtitleMaxLines);
        subtitle_->set_ellipsize(Pango::ELLIPSIZE_END);
      }
      if (options_.enabled && options_.subtitleColor && !options_.subtitleColor->textClass().empty())
        theme::setCssClass(*subtitle_, options_.subtitleColor->textClass());
      column_.pack_start(*subtitle_, Gtk::PACK_SHRINK);
      subtitle_->show();
    }
    subtitle_->set_text(shownTextStart(*options_.subtitle).text);
  } else {
    if (subtitle_) {
      column_.remove(*subtitle_);
      subtitle_ = nullptr;
    }
    if (options_.pendingSubtitle && !pending_) {
      pending_ = pendingLine(*options_.pendingSubtitle);
      column_.pack_start(*pending_, Gtk::PACK_SHRINK);
      pending_->show();
    }
  }
  updateDescription();
  updateState();
}

void AppListTile::rebind(std::string title, std::optional<std::string> subtitle, std::optional<Glyph> icon,
                         std::function<void()> onTap) {
  setTitle(std::move(title));
  if (icon_ && icon && icon != options_.icon) {
    setGlyph(*icon_, *icon, 24);
    options_.icon = icon;
  }
  setOnTap(std::move(onTap));
  setSubtitle(std::move(subtitle));
}

void AppListTile::updateDescription() {
  // The subtitle (or what the placeholder stands for) is the row's description, then the external hint.
  std::string description;
  if (options_.subtitle)
    description = *options_.subtitle;
  else if (options_.pendingSubtitle)
    description = *options_.pendingSubtitle;
  if (options_.external) description += (description.empty() ? "" : "\n") + externalHint_;
  setAccessibleDescription(target_, description);
}

void AppListTile::updateState() {
  const bool enabled = options_.enabled;
  theme::setCssClass(target_, "selected", options_.selected);
  theme::setCssClass(title_, theme::css::kTextPrimary, enabled);
  theme::setCssClass(title_, theme::css::kTextDisabled, !enabled);
  if (subtitle_) {
    theme::setCssClass(*subtitle_, theme::css::kTextSecondary, enabled);
    theme::setCssClass(*subtitle_, theme::css::kTextDisabled, !enabled);
  }
  if (icon_) {
    theme::setCssClass(*icon_, theme::css::kTextSecondary, enabled);
    theme::setCssClass(*icon_, theme::css::kTextDisabled, !enabled);
  }
  if (switch_) switch_->set_sensitive(enabled);

  const bool action = hasTapAction();
  const bool semantic = action || isSwitchRow() || options_.selected || options_.external;
  target_.setEnabled(enabled);
  if (!semantic) {
    target_.setRole(TapTarget::Role::listItem);
    target_.setToggled(std::nullopt);
    target_.setSelectedState(std::nullopt);
    target_.setReportsEnabled(false);
  } else {
    target_.setRole(isSwitchRow() ? TapTarget::Role::toggleButton
                                  : (action ? TapTarget::Role::button : TapTarget::Role::listItem));
    target_.setToggled(isSwitchRow() ? options_.switchValue : std::nullopt);
    target_.setSelectedState(options_.selected ? std::optional<bool>(true) : std::nullopt);
    target_.setReportsEnabled(isSwitchRow() || static_cast<bool>(options_.onTap));
  }
  // Without a tap action the target is inert: no focus, no hover.
  target_.setOnTap(action ? std::function<void()>([this] { runTap(); }) : std::function<void()>());
}

}  // namespace velmora::widgets
