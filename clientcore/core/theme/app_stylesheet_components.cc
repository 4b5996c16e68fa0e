/*
 * Holds two blocks of GTK CSS as compile-time string literals and hands them out as views, so
 * nothing is parsed, copied or allocated here and the returned text stays valid for the whole run.
 * Colours come through @velmora_ names that neither block defines, so the rules take their palette
 * from definitions elsewhere in the style, and light and dark share this one text. Where two
 * selectors have equal weight the later one wins, so the order of rules inside a block carries
 * meaning. A closing parenthesis followed directly by a double quote would end a literal early, so
 * no rule may contain that pair.
 */
#include "clientcore/core/theme/app_stylesheet_components.h"

namespace velmora::theme {
namespace {

// Avatars, fields, cards and rows, page headers, chips, tabs, badges and the search bar.
constexpr std::string_view kComponents = R"(
.app-avatar { background-color: @velmora_fill_subtle; border-radius: 9999px; }
label.app-logo-monogram {
  min-width: 24px;
  min-height: 24px;
  border-radius: 6px;
  background-color: @velmora_fill_subtle;
  color: @velmora_text_secondary;
  font-size: 13px;
  font-weight: 700;
}

.app-input {
  min-height: 48px;
  padding: 0 4px 0 14px;
  border-radius: 12px;
  border: 1px solid @velmora_text_tertiary;
  background-color: @velmora_surface;
  transition: border-color 120ms ease-out, box-shadow 120ms ease-out;
}
.app-input.focused { border-color: @velmora_tint; box-shadow: inset 0 0 0 1px @velmora_tint; }
.app-input.error, .app-input.error.focused { border-color: @velmora_danger; box-shadow: inset 0 0 0 1px @velmora_danger; }
.app-input:disabled { border-color: @velmora_divider; background-color: @velmora_fill_subtle; }
.app-input entry, .app-input entry:focus, .app-input entry.error, .app-input entry:disabled {
  min-height: 46px;
  padding: 0;
  border: none;
  box-shadow: none;
  background-color: transparent;
}
.app-input textview, .app-input textview text { background-color: transparent; color: @velmora_text_primary; }
.app-input textview:disabled text { color: @velmora_text_disabled; }
.app-input-hint { color: @velmora_text_tertiary; font-size: 16px; margin-top: 12px; }
.app-input-prefix { color: @velmora_text_secondary; }
button.app-input-action { min-width: 40px; min-height: 40px; }

.app-tap-target { outline-offset: -2px; transition: background-color 120ms ease-out; }
.app-tap-target.actionable:hover { background-color: @velmora_fill_subtle; }
.app-tap-target.actionable:active { background-color: alpha(@velmora_text_primary, 0.1); }
.app-list-tile.selected, .app-list-tile.selected.actionable:hover { background-color: @velmora_tint_wash; }
.app-list-tile.selected.actionable:active { background-color: alpha(@velmora_tint, 0.2); }
separator.app-row-divider { min-height: 1px; background-color: @velmora_divider; }
.app-pending-line { background-color: alpha(@velmora_text_primary, 0.08); border-radius: 6px; }

.app-page-header { background-color: @velmora_background; }
.app-page-header.floating { background-color: transparent; }
button.app-back-button { color: @velmora_text_primary; }
button.app-back-button:disabled { color: @velmora_text_disabled; }
popover.app-header-menu { padding: 6px; }
button.app-menu-item {
  min-height: 48px;
  padding: 0 12px;
  border: none;
  border-radius: 8px;
  background-color: transparent;
  font-weight: 400;
}
button.app-menu-item:hover { background-color: @velmora_fill_subtle; }
button.app-menu-item:disabled label, button.app-menu-item:disabled image { color: @velmora_text_disabled; }

.app-chip {
  border: 1px solid @velmora_divider;
  border-radius: 9999px;
  background-color: @velmora_surface_sunken;
  color: @velmora_text_secondary;
}
.app-chip label, .app-chip image { color: inherit; }
.app-chip-tap-target { border-radius: 9999px; -gtk-outline-radius: 9999px; outline-offset: -2px; }
.app-chip-tap-target.actionable:hover { background-color: alpha(currentColor, 0.08); }
.app-chip-tap-target.actionable:active { background-color: alpha(currentColor, 0.16); }
button.app-chip-delete {
  min-width: 32px;
  min-height: 32px;
  padding: 0;
  border: none;
  border-radius: 9999px;
  background-color: transparent;
  color: inherit;
}
button.app-chip-delete:hover { background-color: alpha(currentColor, 0.12); }

.app-nav-rail {
  border: 1px solid @velmora_divider;
  border-radius: 20px;
  background-color: @velmora_surface_raised;
  padding-bottom: 16px;
}
.app-nav-rail-brand { font-weight: 700; color: @velmora_tint; }
.app-nav-rail-row, .app-nav-rail-sub-row {
  border-radius: 12px;
  -gtk-outline-radius: 12px;
  color: @velmora_text_secondary;
}
.app-nav-rail-row label, .app-nav-rail-row image, .app-nav-rail-sub-row label, .app-nav-rail-sub-row image {
  color: inherit;
}
.app-nav-rail-row.selected { background-color: @velmora_tint_wash; color: @velmora_tint_on_wash; }
.app-nav-rail-sub-row.selected { background-color: alpha(@velmora_tint_wash, 0.5); color: @velmora_tint_on_wash; }
.app-nav-rail-row.selected label, .app-nav-rail-sub-row.selected label { font-weight: 600; }
button.app-nav-rail-avatar {
  min-width: 32px;
  min-height: 32px;
  padding: 0;
  border: none;
  border-radius: 9999px;
  background-color: @velmora_tint_wash;
  color: @velmora_tint_on_wash;
}
.app-nav-rail-name { font-weight: 600; color: @velmora_text_primary; }
.app-nav-rail-log-out {
  border-radius: 12px;
  -gtk-outline-radius: 12px;
  background-color: @velmora_fill_subtle;
  color: @velmora_text_secondary;
}
.app-nav-rail-log-out.collapsed { background-color: transparent; }
.app-nav-rail-log-out label, .app-nav-rail-log-out image { color: inherit; }
.app-bottom-bar scrolledwindow, .app-bottom-bar viewport { background: transparent; border: none; }
.app-tap-target.app-title-bar-button, .app-tap-target.app-title-bar-button.actionable:hover,
.app-tap-target.app-title-bar-button.actionable:active {
  background-color: transparent;
  border-radius: 8px;
  -gtk-outline-radius: 8px;
}
.app-tap-target.app-caption-button { border-radius: 0; -gtk-outline-radius: 0; }
.app-tap-target.app-caption-close.actionable:hover { background-color: @velmora_danger; }
.app-tap-target.app-caption-close.actionable:active { background-color: alpha(@velmora_danger, 0.8); }
.app-bottom-bar-tab {
  border-radius: 9999px;
  -gtk-outline-radius: 9999px;
  color: @velmora_text_primary;
}
.app-bottom-bar-tab label, .app-bottom-bar-tab image { color: inherit; }
.app-bottom-bar-tab label { font-size: 11px; font-weight: 600; letter-spacing: 0; }
.app-bottom-bar-tab.selected { color: @velmora_tint_as_text; }
.app-bottom-bar-indicator { border-radius: 9999px; }
.app-bottom-bar-handle { border-radius: 9999px; -gtk-outline-radius: 9999px; }
.app-bottom-bar-grabber { border-radius: 9999px; background-color: alpha(@velmora_text_tertiary, 0.5); }
.app-bottom-bar-filter-chip {
  min-height: 10px;
  padding: 0 7px;
  border-radius: 9999px;
  background-color: @velmora_tint_wash;
  color: @velmora_tint_on_wash;
}
.app-bottom-bar-filter-chip label { font-size: 10px; font-weight: 700; color: inherit; }
.app-bottom-bar-filter-chip image { color: inherit; }
.app-bottom-bar-tool { border-radius: 40px; -gtk-outline-radius: 40px; color: @velmora_text_primary; }
.app-bottom-bar-tool label { color: @velmora_text_primary; }
.app-bottom-bar-tool-circle {
  border-radius: 9999px;
  background-color: alpha(@velmora_text_primary, 0.07);
  color: @velmora_text_primary;
}
.app-bottom-bar-tool-circle image { color: inherit; }
.app-bottom-bar-tool-circle.active { background-color: @velmora_tint; color: @velmora_on_tint; }
.app-bottom-bar-tool-badge {
  min-width: 18px;
  min-height: 18px;
  padding: 0 4px;
  border-radius: 9999px;
  background-color: @velmora_danger;
  color: @velmora_on_danger;
  font-size: 11px;
  font-weight: 700;
}
.app-bottom-bar-tool-menu { border-radius: 20px; background-color: alpha(@velmora_text_primary, 0.05); }
.app-bottom-bar-tool-menu separator { background-color: @velmora_divider; min-height: 1px; }
.app-bottom-bar-tool-menu-band { background-color: alpha(@velmora_text_primary, 0.04); }
.app-bottom-bar-tool-menu-row { border-radius: 20px; -gtk-outline-radius: 16px; color: @velmora_text_primary; }
.app-bottom-bar-tool-menu-row label { color: @velmora_text_primary; }
.app-bottom-bar-tool-menu-row label.app-bottom-bar-tool-menu-destructive { color: @velmora_danger_text; }
.app-bottom-bar-tool-menu-check { color: @velmora_tint; }
.app-bottom-bar-tray separator { background-color: @velmora_divider; min-height: 1px; }

.app-island-tab {
  border-radius: 9999px;
  -gtk-outline-radius: 9999px;
  background-color: transparent;
  transition: background-color 220ms cubic-bezier(0.215, 0.61, 0.355, 1);
}
.app-island-tab image { color: @velmora_text_tertiary; }
.app-island-tab label { color: @velmora_text_secondary; font-size: 12px; font-weight: 500; }
.app-island-tab scrolledwindow, .app-island-tab viewport { background: transparent; border: none; }
.app-island-tab.selected { background-color: @velmora_tint_wash; }
.app-island-tab.selected image, .app-island-tab.selected label { color: @velmora_tint_on_wash; }
.app-island-tab.selected label { font-weight: 700; }

.app-capsule-tab { border-radius: 9999px; -gtk-outline-radius: 9999px; }
.app-capsule-tab label { font-weight: 500; }
.app-capsule-tab.selected label { font-weight: 700; }

.app-status-badge { border: 1px solid @velmora_divider; border-radius: 9999px; padding: 3px 8px; }
.app-status-badge label, .app-status-badge image { color: inherit; letter-spacing: 0; }
.app-status-dot { border-radius: 9999px; min-width: 6px; min-height: 6px; }

.app-accessible-action { border-radius: 12px; }
.app-rounded-tap { border-radius: 12px; -gtk-outline-radius: 12px; }
button.app-inline-text { min-height: 0; padding-top: 0; padding-bottom: 0; }
/* Held by widgets::ColumnStartButton, whose allocation moves the face by its start border and padding, so that
   the face reaches 9 px and its focus ring 13 px into the column's 16-px gutter. */
button.app-standalone-text { min-width: 0; padding-left: 8px; padding-right: 8px; }

.app-search-bar { min-height: 48px; }
entry.app-search-field, entry.app-search-field:focus {
  min-height: 40px;
  padding: 0 4px;
  border: none;
  box-shadow: none;
  background-color: transparent;
}
label.app-search-filter-count {
  padding: 2px 8px;
  border-radius: 9999px;
  background-color: @velmora_tint_wash;
  color: @velmora_tint_on_wash;
  font-size: 12px;
  font-weight: 700;
}
button.app-search-clear {
  min-height: 32px;
  padding: 0 8px;
  border: none;
  border-radius: 8px;
  color: @velmora_danger_as_text;
  font-size: 12px;
}
button.app-search-clear:hover { background-color: alpha(@velmora_danger, 0.08); }
)";

// The call screens: the round call controls and the keypad's keys, the avatar, the cards and sheet over a
// call, and the return-to-call pill.
constexpr std::string_view kCalls = R"(
button.call-control {
  min-width: 64px;
  min-height: 64px;
  padding: 0;
  border-radius: 9999px;
  -gtk-outline-radius: 9999px;
  background-image: none;
  background-color: @velmora_fill_subtle;
  border: 1px solid @velmora_divider;
  box-shadow: none;
  color: @velmora_text_primary;
}
button.call-control:hover { background-color: @velmora_surface_sunken; }
button.call-control.call-active { background-color: @velmora_text_primary; border-color: transparent; color: @velmora_background; }
button.call-control.call-active-tint { background-color: @velmora_tint; border-color: transparent; color: @velmora_on_tint; }
button.call-control.call-danger { background-color: @velmora_danger_fill; border-color: transparent; color: @velmora_on_status_fill; }
button.call-control.call-success { background-color: @velmora_success_fill; border-color: transparent; color: @velmora_on_status_fill; }
button.call-control:disabled { background-color: @velmora_fill_subtle; border: 1px solid @velmora_divider; color: @velmora_text_disabled; }
button.call-control.call-large { min-width: 72px; min-height: 72px; }
button.call-control.call-small { min-width: 48px; min-height: 48px; }
.call-avatar {
  min-width: 88px;
  min-height: 88px;
  border-radius: 9999px;
  background-color: @velmora_fill_subtle;
  border: 1px solid @velmora_divider;
}
.call-card {
  background-color: @velmora_surface_raised;
  border: 1px solid @velmora_divider;
  border-radius: 16px;
  box-shadow: 0 6px 20px @velmora_shadow_tint;
}
.call-pill { background-color: @velmora_surface; border: 1px solid @velmora_divider; border-radius: 9999px; padding: 6px 12px; }
.call-recording-dot { background-color: @velmora_danger; border-radius: 9999px; min-width: 8px; min-height: 8px; }
.call-transcript { background-color: @velmora_surface; border: 1px solid @velmora_divider; border-radius: 12px; }
.call-warning-box { background-color: @velmora_warning_wash; border: 1px solid @velmora_divider; border-radius: 12px; }
.call-sheet {
  background-color: @velmora_surface_raised;
  border: 1px solid @velmora_divider;
  border-radius: 28px 28px 0 0;
}
button.call-row { border: none; border-radius: 0; background-image: none; background-color: transparent; box-shadow: none; padding: 12px 16px; -gtk-outline-radius: 0; }
button.call-row:hover { background-color: @velmora_fill_subtle; }
button.call-row.call-row-selected { background-color: @velmora_tint_wash; }
button.call-return {
  min-height: 48px;
  border-radius: 9999px;
  -gtk-outline-radius: 9999px;
  background-image: none;
  background-color: @velmora_tint;
  border: none;
  color: @velmora_on_tint;
  box-shadow: 0 4px 16px @velmora_shadow_tint;
}
)";

}  // namespace

// Some selectors look redundant but keep a state from losing to a heavier one. A selected list
// tile names .selected.actionable:hover because .app-tap-target.actionable:hover has three classes
// or states against two in .app-list-tile.selected, and would replace the tint under the pointer.
// Title bar buttons repeat :hover and :active for the same reason. The .app-caption-close states
// weigh the same as those, four against four, and win only by standing later, so they must stay
// below. Labels and images set to inherit take the colour of their chip, row or tab, and
// alpha(currentColor, ...) makes a chip's hover shade follow it too.
std::string_view componentRules() { return kComponents; }

// The .call-active, .call-danger and similar variants weigh the same as button.call-control:hover
// and follow it, so a coloured control keeps its fill under the pointer. The :disabled rule
// follows them in turn and restates the whole border, since the variants made its colour
// transparent. A selected call row beats its hover by the same ordering. Buttons set
// background-image to none because an image from the underlying theme would paint over
// background-color. A radius of 9999px is scaled down to fit the box, so a 64 by 64 control gets
// corners of 32px and becomes a circle.
std::string_view callRules() { return kCalls; }

}  // namespace velmora::theme
