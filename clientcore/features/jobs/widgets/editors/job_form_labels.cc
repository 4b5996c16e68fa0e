/*
 * Builds the labels, section titles and icon picker used in the job forms. The two label classes
 * only arrange and style text, while the picker works in a loop with its owner: a press is undone
 * on screen and reported by name, and the selection moves only when the owner calls setIcon().
 */
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <array>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::jobs {
namespace {

// The order here is the order of the buttons. Each name also selects the glyph and label, forms
// the automation id and is the value passed to onChanged, so renaming one changes what owners
// receive. The array size has to follow the list: too small does not compile, too large leaves
// empty names at the end.
constexpr std::array<std::string_view, 30> kPickerIcons = {
    "briefcase",    "phone",     "calendar", "calendar-check", "utensils", "stethoscope", "pills",
    "shield-check", "school",    "car",      "home",           "landmark", "dollar-sign", "users",
    "user-check",   "megaphone", "envelope", "clipboard",      "package",  "star",        "heart",
    "handshake",    "gift",      "globe",    "lightbulb",      "wrench",   "note",        "tag",
    "bell",         "check"};

}  // namespace

// Without a trailing view the label stands alone with 8 pixels below it. With one, both share a
// line and no bottom margin is set, so the caller has to provide the space to what follows.
JobFormLabel::JobFormLabel(const std::string& text, Gtk::Widget* trailing)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), label_(text) {
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  label_.get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  label_.get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::labelLarge)));
  if (!trailing) {
    set_margin_bottom(8);
    pack_start(label_, Gtk::PACK_SHRINK);
    return;
  }
  // Text at the start, the view at the end; on a narrow form the text wraps beside it.
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  label_.set_valign(Gtk::ALIGN_CENTER);
  // The text takes the spare width, which pushes the trailing view to the end of the line.
  line->pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  trailing->set_halign(Gtk::ALIGN_END);
  trailing->set_valign(Gtk::ALIGN_CENTER);
  line->pack_end(*trailing, Gtk::PACK_SHRINK);
  pack_start(*line, Gtk::PACK_SHRINK);
}

JobFormSectionHeader::JobFormSectionHeader(const std::string& title)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), label_(title) {
  label_.set_xalign(0);
  label_.set_line_wrap(true);
  label_.get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  label_.get_style_context()->add_class(std::string(theme::cssClass(theme::TextRole::titleMedium)));
  widgets::markHeading(label_);
  // The wider space above than below keeps the title visually with the fields that follow it.
  set_margin_top(32);
  set_margin_bottom(8);
  pack_start(label_, Gtk::PACK_SHRINK);
}

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const std::string_view> templatePickerIcons() { return kPickerIcons; }

TemplateIconPicker::TemplateIconPicker(const AppLocalizations& texts, std::optional<std::string> icon,
                                       std::function<void(const std::string&)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onChanged_(std::move(onChanged)), icon_(std::move(icon)) {
  pack_start(*Gtk::make_managed<JobFormLabel>(texts.jobsTemplateLabelIcon()), Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (std::string_view one : kPickerIcons) {
    // An owned copy, since the handler below keeps the name for as long as the button lives.
    const std::string name(one);
    auto* pressed = Gtk::make_managed<Gtk::ToggleButton>();
    pressed->set_image(*widgets::makeGlyph(iconForTemplate(one), 24));
    pressed->set_size_request(48, 48);
    const std::string label = jobTemplateIconLabel(texts, one);
    pressed->set_tooltip_text(label);
    widgets::setAccessibleName(*pressed, label);
    widgets::setAutomationId(*pressed, "job_form.icon." + name);
    pressed->signal_toggled().connect([this, name] {
      // setIcon() switches buttons on and off, and each switch raises this signal again; the flag
      // marks those as not coming from the user.
      if (syncing_) return;
      // The picker shows the configured icon only: the owner answers with setIcon.
      setIcon(icon_);
      // Comes after the button states are restored, so an owner that calls setIcon() from the
      // callback has the last word. With "phone" configured, pressing "car" first puts "phone"
      // back, then reports "car". Pressing "phone" itself turns it back on and reports "phone"
      // again.
      if (onChanged_) onChanged_(name);
    });
    buttons_.emplace_back(name, pressed);
    row->pack_start(*pressed, Gtk::PACK_SHRINK);
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  // The row scrolls sideways on a narrow form and never vertically, so its height has to come from
  // the content.
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroll->set_min_content_height(48);
  scroll->set_propagate_natural_height(true);
  scroll->add(*row);
  pack_start(*scroll, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*this, "job_form.icons");
  // Has to come after the loop, as it walks buttons_ to set the first selection and give each
  // button its style.
  setIcon(icon_);
}

// Taking the argument by value lets the toggle handler pass icon_ itself: the copy is made before
// the member is overwritten. It never calls onChanged_, so an owner can use it freely from its own
// update.
void TemplateIconPicker::setIcon(std::optional<std::string> icon) {
  icon_ = std::move(icon);
  syncing_ = true;
  for (auto& [name, pressed] : buttons_) {
    // An empty optional equals no name, so without an icon every button is off; the same happens
    // with a name the picker does not offer.
    const bool selected = icon_ == name;
    pressed->set_active(selected);
    // Both styles share size, padding, radius and border width and differ only in colours, so the
    // row does not shift when the selection changes.
    widgets::setWidgetCss(*pressed,
                          selected ? "min-width: 48px; min-height: 48px; padding: 0; border-radius: 12px;"
                                     " background: @velmora_tint; color: @velmora_on_tint;"
                                     " border: 1px solid @velmora_tint;"
                                   : "min-width: 48px; min-height: 48px; padding: 0; border-radius: 12px;"
                                     " background: @velmora_surface_sunken; color: @velmora_text_secondary;"
                                     " border: 1px solid @velmora_divider;");
  }
  syncing_ = false;
}

// Null for a name that is not in the picker. The button belongs to the row, so the caller must not
// delete it.
Gtk::ToggleButton* TemplateIconPicker::button(std::string_view name) {
  for (auto& [one, pressed] : buttons_) {
    if (one == name) return pressed;
  }
  return nullptr;
}

// Asks the configured icon, not the buttons, so it is also true for a configured name that has no
// button here.
bool TemplateIconPicker::isSelected(std::string_view name) const { return icon_ && *icon_ == name; }

}  // namespace velmora::jobs
