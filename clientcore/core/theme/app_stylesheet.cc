/*
 * Turns a palette and its brightness into one CSS string. The text grows in layers: colour
 * definitions under the velmora_ prefix, small classes generated from token tables, then blocks of
 * fixed rules that refer to those colours by name. Shades that depend on what lies behind them are
 * worked out here with the contrast helpers and published as named colours too, so kRules can stay
 * one constant for both palettes. Where two rules match a widget with equal specificity the later
 * one wins, so the order in which the class and rule blocks are appended is part of the result.
 */
#include "clientcore/core/theme/app_stylesheet.h"

#include <cstdio>

#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet_components.h"
#include "clientcore/core/theme/contrast.h"
#include "clientcore/core/theme/status_badge_colors.h"
#include "clientcore/core/theme/text_styles.h"

namespace velmora::theme {
namespace {

// Formats a size or spacing for CSS. %g drops trailing zeros, so 14.0 becomes "14" where
// std::to_string would write "14.000000". It keeps six significant digits and turns to exponent
// form from a million up and below 0.0001, so it suits pixel values, not arbitrary numbers.
std::string number(double value) {
  // The longest texts %g yields for a double are about 13 characters ("-1.23457e-308"), so 32
  // leave ample room.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  // The array is copied into the returned std::string before it goes out of scope.
  return text;
}

// GTK's and the desktop theme's own colour names, pointed at the palette, so that whatever a widget of GTK
// draws with them matches the app.
constexpr std::string_view kThemeColorAliases = R"(
@define-color theme_bg_color @velmora_background;
@define-color theme_fg_color @velmora_text_primary;
@define-color theme_base_color @velmora_surface;
@define-color theme_text_color @velmora_text_primary;
@define-color theme_selected_bg_color @velmora_tint;
@define-color theme_selected_fg_color @velmora_on_tint;
@define-color insensitive_fg_color @velmora_text_disabled;
@define-color insensitive_bg_color @velmora_background;
@define-color borders @velmora_divider;
@define-color unfocused_borders @velmora_divider;
@define-color warning_color @velmora_warning;
@define-color error_color @velmora_danger;
@define-color success_color @velmora_success;
@define-color placeholder_text_color @velmora_hint_on_surface;
)";

// The rules. Every colour is a palette role; sizes follow the spacing of the design (radius 12 for controls,
// 20 for dialogs and sheets, 48 px targets for the kit's buttons).
constexpr std::string_view kRules = R"(
* {
  outline-color: alpha(@velmora_tint, 0.85);
  outline-style: solid;
  outline-width: 2px;
  outline-offset: 2px;
  -gtk-outline-radius: 12px;
  -gtk-secondary-caret-color: @velmora_tint;
}

window, .background, dialog {
  background-color: @velmora_background;
  color: @velmora_text_primary;
}
/* Only where a compositor draws it: without one (solid-csd) the shadow's room would be painted opaque. */
window.csd > decoration { box-shadow: 0 6px 28px @velmora_shadow_tint; }

label { color: inherit; }
label selection, entry selection, textview text selection, spinbutton selection {
  background-color: alpha(@velmora_tint, 0.28);
  color: @velmora_text_primary;
}
label:disabled { color: @velmora_text_disabled; }
.dim-label { color: @velmora_text_secondary; opacity: 1; }

/* Header bars and title bars. */
headerbar, .titlebar {
  background-color: @velmora_background;
  background-image: none;
  border: none;
  border-bottom: 1px solid @velmora_divider;
  box-shadow: none;
  color: @velmora_text_primary;
  min-height: 52px;
  padding: 0 8px;
}
headerbar:backdrop, .titlebar:backdrop { background-color: @velmora_background; }
headerbar .title { font-size: 16px; font-weight: 600; }
headerbar .subtitle { font-size: 13px; color: @velmora_text_secondary; }
headerbar button, headerbar button.titlebutton {
  min-height: 36px;
  min-width: 36px;
  padding: 0 8px;
  border-color: transparent;
}

/* Buttons: the outlined look is the default; the kit's classes pick the others. */
button {
  min-height: 40px;
  min-width: 40px;
  padding: 0 16px;
  border-radius: 12px;
  border: 1px solid @velmora_border_strong;
  background-color: transparent;
  background-image: none;
  box-shadow: none;
  text-shadow: none;
  -gtk-icon-shadow: none;
  color: @velmora_text_primary;
  font-size: 14px;
  font-weight: 600;
  transition: background-color 120ms ease-out, border-color 120ms ease-out, color 120ms ease-out;
}
button:hover { background-color: @velmora_fill_subtle; }
button:active, button:checked { background-color: alpha(@velmora_text_primary, 0.1); }
button:disabled { color: @velmora_text_disabled; border-color: @velmora_divider; background-color: transparent; }
button:backdrop { background-image: none; box-shadow: none; text-shadow: none; }
button label { color: inherit; font-weight: inherit; }
button image { color: inherit; }

button.app-outlined { min-height: 48px; }

button.app-filled, button.suggested-action {
  min-height: 48px;
  background-color: @velmora_tint;
  border-color: transparent;
  color: @velmora_on_tint;
}
button.app-filled:hover, button.suggested-action:hover { background-color: mix(@velmora_tint, rgb(0,0,0), 0.1); }
button.app-filled:active, button.suggested-action:active { background-color: mix(@velmora_tint, rgb(0,0,0), 0.2); }
button.app-filled:disabled, button.suggested-action:disabled {
  background-color: alpha(@velmora_text_primary, 0.1);
  color: @velmora_text_disabled;
}

button.app-destructive, button.destructive-action {
  min-height: 48px;
  background-color: @velmora_danger_fill;
  border-color: transparent;
  color: @velmora_on_status_fill;
}
button.app-destructive:hover, button.destructive-action:hover {
  background-color: mix(@velmora_danger_fill, rgb(0,0,0), 0.1);
}
button.app-destructive:active, button.destructive-action:active {
  background-color: mix(@velmora_danger_fill, rgb(0,0,0), 0.2);
}

button.app-text, button.flat {
  border-color: transparent;
  background-color: transparent;
  color: @velmora_accent_text;
}
button.app-text { min-height: 48px; }
button.app-text:hover, button.flat:hover { background-color: alpha(@velmora_accent_text, 0.08); }
button.app-text:active, button.flat:active { background-color: alpha(@velmora_accent_text, 0.14); }
button.app-text:hover, button.app-text:active { color: @velmora_accent_on_wash; }
button.app-text.app-secondary { color: @velmora_text_secondary; }
button.app-text.app-secondary:hover, button.app-text.app-secondary:active {
  background-color: @velmora_fill_subtle;
  color: @velmora_text_secondary;
}
button.flat { color: @velmora_text_primary; }

button.app-icon, button.circular {
  min-width: 48px;
  min-height: 48px;
  padding: 0;
  border-radius: 9999px;
  border-color: transparent;
  color: @velmora_text_secondary;
}
button.app-icon:hover, button.circular:hover { background-color: @velmora_fill_subtle; color: @velmora_text_primary; }
button.app-icon.small { min-width: 32px; min-height: 32px; }
/* A round filled button (the record button) keeps the filled colours. */
button.circular.app-filled, button.circular.app-filled:hover { background-color: @velmora_tint; color: @velmora_on_tint; }

/* Disabled buttons of every kind: no fill of their own colour, text and icons in the disabled colour. */
button.app-destructive:disabled, button.destructive-action:disabled {
  background-color: alpha(@velmora_text_primary, 0.1);
  border-color: transparent;
  color: @velmora_text_disabled;
}
button.app-text:disabled, button.flat:disabled, button.app-text.app-secondary:disabled,
button.app-icon:disabled, button.circular:not(.app-filled):disabled {
  background-color: transparent;
  color: @velmora_text_disabled;
}

/* Text entries. */
entry, spinbutton:not(.vertical) {
  min-height: 46px;
  padding: 0 14px;
  border-radius: 12px;
  border: 1px solid @velmora_text_tertiary;
  background-color: @velmora_surface;
  background-image: none;
  box-shadow: none;
  color: @velmora_text_primary;
  caret-color: @velmora_tint;
  font-size: 16px;
  outline-style: none;
}
entry:focus, spinbutton:focus:not(.vertical) {
  border-color: @velmora_tint;
  box-shadow: inset 0 0 0 1px @velmora_tint;
}
entry.error, entry.error:focus { border-color: @velmora_danger; box-shadow: inset 0 0 0 1px @velmora_danger; color: @velmora_text_primary; }
entry:disabled { color: @velmora_text_disabled; border-color: @velmora_divider; background-color: @velmora_fill_subtle; }
entry image { color: @velmora_text_secondary; }
entry progress { border-bottom: 2px solid @velmora_tint; background-image: none; background-color: transparent; }

/* Lists and rows. */
list, listbox, treeview.view, iconview, flowbox {
  background-color: transparent;
  color: @velmora_text_primary;
}
list row, listbox row, flowbox flowboxchild {
  padding: 0;
  border-radius: 12px;
  outline-offset: -2px;
  transition: background-color 120ms ease-out;
}
row.activatable:hover, flowboxchild:hover { background-color: @velmora_fill_subtle; }
row.activatable:active { background-color: alpha(@velmora_text_primary, 0.1); }
row:selected, flowboxchild:selected, treeview.view:selected {
  background-color: @velmora_tint_wash;
  color: @velmora_text_primary;
}
row:selected label, row:selected image { color: @velmora_text_primary; }
separator { background-color: @velmora_divider; min-width: 1px; min-height: 1px; background-image: none; }
paned > separator { margin: 0; padding: 0; border: none; background-image: none; background-color: @velmora_divider; }
paned > separator:hover { background-color: @velmora_border_strong; }

/* Scrollbars: thin and quiet until the pointer comes near. */
scrollbar, scrollbar.overlay-indicator { background-color: transparent; background-image: none; border: none; }
scrollbar trough { background-color: transparent; border: none; }
scrollbar slider {
  min-width: 6px;
  min-height: 6px;
  margin: 3px;
  border: none;
  border-radius: 9999px;
  background-color: alpha(@velmora_text_primary, 0.28);
  transition: background-color 120ms ease-out;
}
scrollbar slider:hover { background-color: alpha(@velmora_text_primary, 0.45); }
scrollbar slider:active { background-color: alpha(@velmora_text_primary, 0.6); }
scrollbar.overlay-indicator:not(.dragging):not(.hovering) slider { min-width: 4px; min-height: 4px; margin: 2px; }
scrolledwindow undershoot, scrolledwindow overshoot { background-image: none; background-color: transparent; }
scrolledwindow junction { background-color: transparent; }

/* Switches, checks, radios, progress, scales. */
switch {
  min-width: 44px;
  min-height: 24px;
  border-radius: 9999px;
  border: 1px solid @velmora_text_tertiary;
  background-color: @velmora_surface_sunken;
  background-image: none;
  box-shadow: none;
  color: transparent;
  font-size: 0;
}
switch:checked { background-color: @velmora_tint; border-color: transparent; }
switch:checked:disabled { background-color: alpha(@velmora_tint, 0.38); }
switch slider {
  min-width: 18px;
  min-height: 18px;
  margin: 2px;
  border: none;
  border-radius: 9999px;
  background-color: @velmora_text_tertiary;
  background-image: none;
  box-shadow: none;
}
switch:checked slider { background-color: @velmora_on_tint; }
switch:disabled slider { background-color: @velmora_text_disabled; }
switch image { color: transparent; }

check, radio {
  min-width: 18px;
  min-height: 18px;
  margin: 0 8px 0 0;
  border: 2px solid @velmora_text_tertiary;
  border-radius: 5px;
  background-color: transparent;
  background-image: none;
  box-shadow: none;
  -gtk-icon-source: none;
  color: @velmora_on_tint;
}
radio { border-radius: 9999px; }
check:checked, radio:checked, check:indeterminate {
  background-color: @velmora_tint;
  border-color: @velmora_tint;
}
check:checked { -gtk-icon-source: -gtk-icontheme("velmora-check-symbolic"); }
check:indeterminate { -gtk-icon-source: -gtk-icontheme("velmora-minus-symbolic"); }
/* A selected radio: the ring and a dot inside it, both in the tint, drawn by the stylesheet itself. */
radio:checked {
  background-color: transparent;
  background-image: radial-gradient(circle closest-side, @velmora_tint 0%, @velmora_tint 36%, transparent 46%);
  -gtk-icon-source: none;
}
check:disabled, radio:disabled { border-color: @velmora_text_disabled; }
check:checked:disabled, check:indeterminate:disabled { background-color: @velmora_text_disabled; }
radio:checked:disabled {
  background-image: radial-gradient(circle closest-side, @velmora_text_disabled 0%, @velmora_text_disabled 36%,
                                    transparent 46%);
}

progressbar trough {
  min-height: 4px;
  border: none;
  border-radius: 9999px;
  background-color: @velmora_surface_sunken;
  background-image: none;
  box-shadow: none;
}
progressbar progress {
  min-height: 4px;
  border: none;
  border-radius: 9999px;
  background-color: @velmora_tint;
  background-image: none;
  box-shadow: none;
}
spinner { color: @velmora_tint; }
scale trough { min-height: 4px; border: none; border-radius: 9999px; background-color: @velmora_surface_sunken; background-image: none; box-shadow: none; }
scale highlight { border: none; border-radius: 9999px; background-color: @velmora_tint; background-image: none; }
scale slider {
  min-width: 18px;
  min-height: 18px;
  margin: -8px;
  border: 2px solid @velmora_tint;
  border-radius: 9999px;
  background-color: @velmora_surface_raised;
  background-image: none;
  box-shadow: none;
}

/* Menus, popovers, tooltips. */
popover, popover.background, menu, .menu, .context-menu {
  background-color: @velmora_surface_raised;
  background-image: none;
  border: 1px solid @velmora_divider;
  border-radius: 12px;
  box-shadow: 0 4px 20px @velmora_shadow_tint;
  color: @velmora_text_primary;
  padding: 6px;
}
menu menuitem, popover modelbutton {
  min-height: 36px;
  padding: 0 12px;
  border-radius: 8px;
  font-size: 14px;
  color: @velmora_text_primary;
  text-shadow: none;
}
menu menuitem:hover, popover modelbutton:hover { background-color: @velmora_fill_subtle; color: @velmora_text_primary; }
menu menuitem:disabled { color: @velmora_text_disabled; }
tooltip, tooltip.background {
  background-color: @velmora_surface_raised;
  border: 1px solid @velmora_border_strong;
  border-radius: 8px;
  padding: 6px 10px;
  box-shadow: none;
  text-shadow: none;
  color: @velmora_text_primary;
}
tooltip label { font-size: 14px; color: @velmora_text_primary; }

/* Kit surfaces. */
.app-card {
  background-color: @velmora_surface;
  border: 1px solid @velmora_divider;
  border-radius: 16px;
}
.app-card.app-grouped-first { border-bottom-width: 0; border-radius: 16px 16px 0 0; }
.app-card.app-grouped-middle { border-top-width: 0; border-bottom-width: 0; border-radius: 0; }
.app-card.app-grouped-last { border-top-width: 0; border-radius: 0 0 16px 16px; }
.app-unread-dot { background: @velmora_tint; border-radius: 9999px; min-width: 8px; min-height: 8px; }
.app-barrier { background-color: @velmora_barrier; }
.app-dialog {
  background-color: @velmora_surface_raised;
  border: 1px solid @velmora_divider;
  border-radius: 20px;
  box-shadow: 0 6px 28px @velmora_shadow_tint, 0 1px 3px @velmora_shadow_tint;
  color: @velmora_text_primary;
}
.app-sheet {
  background-color: @velmora_surface_raised;
  border: 1px solid @velmora_divider;
  border-bottom-width: 0;
  border-radius: 20px 20px 0 0;
  box-shadow: 0 -4px 24px @velmora_shadow_tint;
  color: @velmora_text_primary;
}
.app-sheet-handle {
  min-width: 40px;
  min-height: 4px;
  border-radius: 9999px;
  background-color: @velmora_border_strong;
}
.app-toast {
  background-color: alpha(@velmora_surface_raised, 0.92);
  border: 1px solid @velmora_border_strong;
  border-radius: 12px;
  box-shadow: 0 4px 20px @velmora_shadow_tint;
  padding: 6px 4px 6px 16px;
  min-height: 44px;
}
.app-toast.app-toast-error { border-color: alpha(@velmora_danger, 0.4); }
.app-snack-bar {
  background-color: @velmora_surface_raised;
  border: 1px solid @velmora_border_strong;
  border-radius: 12px;
  box-shadow: 0 2px 6px @velmora_shadow_tint;
  padding: 14px 16px;
}
.app-field-label { font-size: 13px; font-weight: 600; color: @velmora_text_secondary; }
.app-field-label.focused { color: @velmora_accent_text; }
.app-field-label.error { color: @velmora_danger_text; }
.app-hairline { background-color: @velmora_hairline; min-width: 1px; min-height: 1px; }

.app-wheel { background-color: transparent; }
.app-wheel:focus { outline-offset: -2px; -gtk-outline-radius: 12px; }
.app-wheel-band { background-color: @velmora_fill_subtle; border-radius: 10px; }
.app-wheel .item { color: @velmora_text_secondary; font-size: 17px; }
.app-wheel .item.selected { color: @velmora_text_primary; font-weight: 600; }
.app-wheel .item.out-of-range { color: @velmora_text_disabled; }

.tabular { font-feature-settings: "tnum"; }
.monospace { font-family: "DejaVu Sans Mono", monospace; font-feature-settings: "tnum"; }

/* Page frames, states and the sign-in layouts. */
.app-page-background { background-color: @velmora_background; }
.app-form-card {
  background-color: @velmora_surface;
  border: 1px solid @velmora_divider;
  border-radius: 16px;
  padding: 16px;
}
button.app-legal-link {
  min-width: 48px;
  min-height: 48px;
  padding: 0 8px;
  border-color: transparent;
  background-color: transparent;
  color: @velmora_text_secondary;
  font-size: 14px;
  font-weight: 400;
}
button.app-legal-link label { text-decoration-line: underline; }
.app-markdown label link:link, .app-markdown label link:visited { color: @velmora_accent_text; }
.app-markdown-code, .app-markdown-quote {
  background-color: @velmora_tint_wash;
  border-radius: 8px;
  padding: 12px;
}
.app-markdown-quote { border-left: 3px solid @velmora_tint; }
.app-markdown-code label link:link, .app-markdown-quote label link:link,
.app-markdown-code label link:visited, .app-markdown-quote label link:visited { color: @velmora_accent_on_wash; }
.app-markdown-code label { font-family: monospace; }
button.app-legal-link:hover { background-color: @velmora_fill_subtle; color: @velmora_text_primary; }
.app-list-footer { margin: 16px; }
.app-refresh-indicator {
  background-color: @velmora_surface;
  border-radius: 9999px;
  box-shadow: 0 2px 6px @velmora_shadow_tint;
  padding: 8px;
}
.app-refresh-indicator spinner { color: @velmora_tint; min-width: 20px; min-height: 20px; }
)";

}  // namespace

// Derives the fill from the primary text colour, so it darkens a light page and lightens a dark
// one without a palette role of its own. appStylesheet calls it twice: as the background for which
// velmora_tint_as_text is chosen, and as the fill in the pill's own rule. Both must keep coming
// from here, or the label's shade would be matched to a fill that is not the one drawn.
Argb bottomBarIndicator(const AppColors& colors, Brightness brightness) {
  // The opacity doubles from 0.07 to 0.14 on a dark palette. A change to either number also moves
  // velmora_tint_as_text for that brightness.
  return colors.textPrimary.withOpacity(brightness == Brightness::dark ? 0.14 : 0.07);
}

// `brightness` must be the one `colors` belongs to. A palette does not record whether it is light
// or dark, so a mismatched pair goes unnoticed here and mixes the two: the accent text, the icon
// tones and the pill would follow the one, the role colours the other.
std::string appStylesheet(const AppColors& colors, Brightness brightness) {
  // This local shares its name with the namespace css. That works because a name in front of :: is
  // looked up among namespaces, types and templates, not variables, so css::kTextPrimary further
  // down still finds the constant.
  std::string css = "/* Generated from the design tokens. */\n";
  // One definition per entry of colorRoles(). The same table drives the "role-" classes below, so
  // a role added there gets both its colour name and its class, while a palette field left out of
  // the table can't be named by any rule.
  for (const ColorRole& role : colorRoles()) {
    css += "@define-color velmora_";
    // Appended on its own because cssName is a string_view, which the + of std::string does not
    // accept as an operand; += does. For surfaceRaised the line starts "@define-color
    // velmora_surface_raised".
    css += role.cssName;
    // role.member is a pointer to a field, so .* picks that field out of the palette passed in.
    // The parentheses are required: a call binds tighter than .*, and without them the compiler
    // would try to call css() on the pointer.
    css += " " + (colors.*role.member).css() + ";\n";
  }
  // The accent text is a choice between two fields, not a field, so the loop above can't produce
  // it. With the light palette this name repeats velmora_tint_text, with the dark one
  // velmora_tint.
  css += "@define-color velmora_accent_text " + colors.accentText(brightness).css() + ";\n";
  // Colours that the rules below put where the palette's own would read too faintly: each the nearest
  // readable tone of the palette colour (contrast.h).
  css += "@define-color velmora_tint_on_wash " + tintOnWash(colors).css() + ";\n";
  // Takes the brightness as well, unlike the tint above, because the accent itself differs by
  // brightness. kRules uses this shade for text buttons while hovered or pressed, and for links
  // inside Markdown code blocks and quotes, which have a tint wash behind them.
  css += "@define-color velmora_accent_on_wash " + accentOnWash(colors, brightness).css() + ";\n";
  // For content on the danger colour itself. The destructive buttons in kRules are a different
  // pair: they fill with danger_fill and write with on_status_fill as the palette gives it. Don't
  // swap one half of a pair for the other, since this shade is chosen against danger alone.
  css += "@define-color velmora_on_danger " + readableOn(colors, colors.onStatusFill, colors.danger).css() +
         ";\n";
  // Here danger is the text, not the fill. argb(0) has a zero alpha, so no tinted layer is named
  // as lying behind the text.
  css += "@define-color velmora_danger_as_text " + readableOn(colors, colors.danger, argb(0)).css() + ";\n";
  // The tint as a label on the selection pill. The background comes from the same function and
  // arguments as the pill's rule at the end, so the shade is matched to the fill that is drawn.
  css += "@define-color velmora_tint_as_text " +
         readableOn(colors, colors.tint, bottomBarIndicator(colors, brightness)).css() + ";\n";
  // An entry draws its placeholder in the colour's channels alone, without its alpha: the hint colour laid
  // over the field's surface, as the overlaid hint of a text view shows.
  css += "@define-color velmora_hint_on_surface " + over(colors.textTertiary, colors.surface).css() + ";\n";
  // The aliases hold names, not values, which is why one constant serves both palettes. All but
  // one point at a plain palette role; placeholder_text_color needs velmora_hint_on_surface, the
  // blended colour defined just above.
  css += kThemeColorAliases;

  // The base font, set on the outer widgets and inherited by what they contain. These selectors
  // name elements alone, so a text role's class on a widget beats them, and rules such as the 16px
  // of entries replace the inherited size.
  css += "\nwindow, popover, tooltip, menu { font-family: ";
  // Pasted in unquoted, so the constant has to be a complete CSS family list, with its own quotes
  // and commas.
  css += kFontFamilies;
  css += "; font-size: 14px; }\n";
  // Each class sets size, weight and letter spacing, and leaves colour and family alone. That lets
  // a label combine one of them with a colour class, or with "monospace", without the two
  // competing for a property.
  for (TextRole role : allTextRoles()) {
    const TextStyle& style = textStyle(role);
    css += ".";
    // cssClass gives the bare class name, the form a widget is given; the dot belongs to the
    // selector and is added here.
    css += cssClass(role);
    // A size of 16 and a spacing of 0 come out as "font-size: 16px" and "letter-spacing: 0px".
    css += " { font-size: " + number(style.size) + "px; font-weight: " + std::to_string(style.weight) +
           "; letter-spacing: " + number(style.letterSpacing) + "px; }\n";
  }
  // Pairs a text colour class with the colour it shows. The entries are filled by position and
  // both members have the same type, so a swapped pair would still compile and yield a selector
  // that matches nothing useful.
  struct Fg {
    // The class name without its dot.
    std::string_view css;
    // The colour's name without "velmora_". It must be one defined above, either a palette role or
    // accent_text.
    std::string_view color;
  };
  // These classes have one class of specificity. They therefore beat "label" and "button label" in
  // kRules, which name elements only, although those come later. They lose to "label:disabled", an
  // element plus a state, so a disabled label takes the disabled colour whichever of them it
  // carries.
  for (const Fg& fg : {Fg{css::kTextPrimary, "text_primary"}, Fg{css::kTextSecondary, "text_secondary"},
                       Fg{css::kTextTertiary, "text_tertiary"}, Fg{css::kTextDisabled, "text_disabled"},
                       Fg{css::kAccentText, "accent_text"}, Fg{css::kTintText, "tint_text"},
                       Fg{css::kDangerText, "danger_text"}, Fg{css::kSuccessText, "success_text"},
                       Fg{css::kWarningText, "warning_text"}}) {
    // For kAccentText this gives ".fg-accent { color: @velmora_accent_text; }". The views are
    // turned into std::string first so that + can join them.
    css += "." + std::string(fg.css) + " { color: @velmora_" + std::string(fg.color) + "; }\n";
  }
  // Goes through kIconTones, so a tone added to the enumeration but not to that array gets no
  // class and its icons keep the colour they inherit.
  for (AppIconTone tone : kIconTones) {
    // The tones are not palette roles and have no velmora_ name, so the colour is written out as a
    // value. "tone-violet" is made from 0xFF7350B8 in the light stylesheet and from 0xFFC0A3F2 in
    // the dark one.
    css += "." + std::string(css::kTonePrefix) + std::string(iconToneName(tone)) +
           " { color: " + iconToneColor(tone, brightness).css() + "; }\n";
  }
  // After the text colours, so that a row's icon or line in a role's colour shows it over its secondary text.
  for (const ColorRole& role : colorRoles())
    css += "." + std::string(css::kRolePrefix) + std::string(role.cssName) + " { color: @velmora_" +
           std::string(role.cssName) + "; }\n";
  // Follows the generated classes, so a single-class rule in it overrides them on the same widget:
  // "app-field-label" keeps its 13px and its secondary colour next to a text role or "fg-" class.
  // Order counts inside the block too. "button.flat" sets the primary text colour after sharing
  // the accent with "button.app-text", and "radio:checked" clears the fill it was given together
  // with "check:checked". Filled buttons darken by mixing in black: a channel of 200 becomes 180
  // on hover and 160 when pressed.
  css += kRules;
  // Takes no palette, so like kRules it can't vary with the arguments of this call. Placed after
  // kRules, its rules win over those of equal specificity there.
  css += componentRules();
  // Receives the palette and the brightness, so this block can differ between the two stylesheets;
  // both arguments must be the pair used for the definitions above.
  css += statusBadgeRules(colors, brightness);
  css += callRules();
  // The bottom bar's selection pill: stronger on a dark palette.
  css += ".app-bottom-bar-indicator { background-color: " + bottomBarIndicator(colors, brightness).css() +
         "; }\n";
  // The text carries the colour values of one palette, in its definitions as well as in the tone
  // and pill rules. Changing palette or brightness therefore takes a new call and a reload of the
  // whole string, not a few replaced definitions.
  return css;
}

}  // namespace velmora::theme
