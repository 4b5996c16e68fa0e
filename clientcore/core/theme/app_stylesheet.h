#pragma once

// AppStylesheet: the CSS of the whole app, generated from the design tokens. It names every palette role as
// a colour (@velmora_surface_raised), gives each text role its class, restyles GTK's own widgets (windows,
// header bars, buttons, entries, lists, scrollbars, switches, checks, menus, tooltips, focus rings) and
// dresses the kit's components. The rules are the same for both palettes; only the colour definitions differ.
// Where a rule puts a palette colour on a background it would read too faintly on (the tint on its own wash,
// white on the dark palette's danger), the stylesheet defines the nearest readable tone of it (contrast.h)
// and uses that: @velmora_tint_on_wash, @velmora_accent_on_wash, @velmora_tint_as_text, @velmora_on_danger,
// @velmora_danger_as_text. GTK's placeholder text takes the hint colour (placeholder_text_color).
//
// Kit widgets take the classes below; screens use the same names for their own buttons and labels.

#include <string>
#include <string_view>

#include "clientcore/core/theme/app_colors.h"

namespace velmora::theme {

// Button styles of the kit (GTK's own "suggested-action", "destructive-action" and "flat" map to the first
// three).
namespace css {
inline constexpr std::string_view kFilledButton = "app-filled";
inline constexpr std::string_view kDestructiveButton = "app-destructive";
inline constexpr std::string_view kTextButton = "app-text";
inline constexpr std::string_view kOutlinedButton = "app-outlined";
inline constexpr std::string_view kIconButton = "app-icon";
// A text button in the secondary text colour (the cancel button of dialogs).
inline constexpr std::string_view kSecondary = "app-secondary";
// The cancel button of a dialog (always also a secondary text button).
inline constexpr std::string_view kDialogCancel = "app-dialog-cancel";

// Text colours.
inline constexpr std::string_view kTextPrimary = "fg-primary";
inline constexpr std::string_view kTextSecondary = "fg-secondary";
inline constexpr std::string_view kTextTertiary = "fg-tertiary";
inline constexpr std::string_view kTextDisabled = "fg-disabled";
inline constexpr std::string_view kAccentText = "fg-accent";
// The tint as a text colour of its own palette role (links, tappable titles).
inline constexpr std::string_view kTintText = "fg-tint-text";
inline constexpr std::string_view kDangerText = "fg-danger";
inline constexpr std::string_view kSuccessText = "fg-success";
inline constexpr std::string_view kWarningText = "fg-warning";
// Text in the monospace face with figures of one width (codes and keys).
inline constexpr std::string_view kMonospace = "monospace";

// Surfaces.
inline constexpr std::string_view kCard = "app-card";
// A row of a grouped card standing on its own (GroupedCardRow), square and open where it meets the rows
// above or below it: the first, a middle and the last row (a card's only row is a plain card).
inline constexpr std::string_view kGroupedFirst = "app-grouped-first";
inline constexpr std::string_view kGroupedMiddle = "app-grouped-middle";
inline constexpr std::string_view kGroupedLast = "app-grouped-last";
// The dot beside a conversation with unread messages.
inline constexpr std::string_view kUnreadDot = "app-unread-dot";
inline constexpr std::string_view kBarrier = "app-barrier";
inline constexpr std::string_view kDialogPanel = "app-dialog";
inline constexpr std::string_view kSheetPanel = "app-sheet";
inline constexpr std::string_view kSheetHandle = "app-sheet-handle";
inline constexpr std::string_view kToast = "app-toast";
inline constexpr std::string_view kToastError = "app-toast-error";
inline constexpr std::string_view kSnackBar = "app-snack-bar";
inline constexpr std::string_view kField = "app-field";
inline constexpr std::string_view kFieldLabel = "app-field-label";
inline constexpr std::string_view kWheel = "app-wheel";
inline constexpr std::string_view kWheelBand = "app-wheel-band";
inline constexpr std::string_view kHairline = "app-hairline";

// Avatars, fields, cards, rows, headers, chips, tabs, badges and the search bar.
inline constexpr std::string_view kAvatar = "app-avatar";
// The stand-in of a missing logo: its name's initial on a small rounded square, the size of the logos.
inline constexpr std::string_view kLogoMonogram = "app-logo-monogram";
inline constexpr std::string_view kInputOutline = "app-input";
inline constexpr std::string_view kInputHint = "app-input-hint";
inline constexpr std::string_view kInputPrefix = "app-input-prefix";
inline constexpr std::string_view kInputAction = "app-input-action";
inline constexpr std::string_view kCardTapTarget = "app-card-tap-target";
inline constexpr std::string_view kRowDivider = "app-row-divider";
inline constexpr std::string_view kListTile = "app-list-tile";
inline constexpr std::string_view kPendingLine = "app-pending-line";
inline constexpr std::string_view kBackButton = "app-back-button";
inline constexpr std::string_view kPageHeader = "app-page-header";
inline constexpr std::string_view kHeaderMenu = "app-header-menu";
inline constexpr std::string_view kMenuItem = "app-menu-item";
inline constexpr std::string_view kChip = "app-chip";
inline constexpr std::string_view kChipTapTarget = "app-chip-tap-target";
inline constexpr std::string_view kChipDelete = "app-chip-delete";
inline constexpr std::string_view kStatusBadge = "app-status-badge";
inline constexpr std::string_view kStatusDot = "app-status-dot";
// A status badge's colours (status_badge_colors.h): the grey of a neutral badge, and the prefix of a coloured
// one's class, followed by its colour's text class ("app-status-badge-role-warning",
// "app-status-badge-tone-violet").
inline constexpr std::string_view kStatusBadgeNeutral = "app-status-badge-neutral";
inline constexpr std::string_view kStatusBadgeColor = "app-status-badge-";
inline constexpr std::string_view kAccessibleAction = "app-accessible-action";
inline constexpr std::string_view kCapsuleTab = "app-capsule-tab";
inline constexpr std::string_view kSearchBar = "app-search-bar";
inline constexpr std::string_view kSearchField = "app-search-field";
inline constexpr std::string_view kSearchFilterCount = "app-search-filter-count";
inline constexpr std::string_view kSearchClear = "app-search-clear";
// The touch highlight of the domain elements' tappable rows and blocks: 12 px corners.
inline constexpr std::string_view kRoundedTapTarget = "app-rounded-tap";
// A text button inside one line of text, exactly as high as its owner makes it.
inline constexpr std::string_view kInlineTextButton = "app-inline-text";
// Page frames, states and the sign-in layouts.
inline constexpr std::string_view kPageBackground = "app-page-background";
inline constexpr std::string_view kFormCard = "app-form-card";
inline constexpr std::string_view kLegalLink = "app-legal-link";
// Markdown text: the whole text, its code blocks and its block quotes.
inline constexpr std::string_view kMarkdown = "app-markdown";
inline constexpr std::string_view kMarkdownCode = "app-markdown-code";
inline constexpr std::string_view kMarkdownQuote = "app-markdown-quote";
inline constexpr std::string_view kListFooter = "app-list-footer";
inline constexpr std::string_view kRefreshIndicator = "app-refresh-indicator";
// The navigation chrome: the rail of wide windows with its rows, and the bottom bar of compact ones.
inline constexpr std::string_view kNavRail = "app-nav-rail";
inline constexpr std::string_view kNavRailBrand = "app-nav-rail-brand";
inline constexpr std::string_view kNavRailRow = "app-nav-rail-row";
inline constexpr std::string_view kNavRailSubRow = "app-nav-rail-sub-row";
inline constexpr std::string_view kNavRailAvatar = "app-nav-rail-avatar";
inline constexpr std::string_view kNavRailName = "app-nav-rail-name";
inline constexpr std::string_view kNavRailLogOut = "app-nav-rail-log-out";
inline constexpr std::string_view kBottomBar = "app-bottom-bar";
inline constexpr std::string_view kBottomBarTab = "app-bottom-bar-tab";
inline constexpr std::string_view kBottomBarIndicator = "app-bottom-bar-indicator";
inline constexpr std::string_view kBottomBarHandle = "app-bottom-bar-handle";
inline constexpr std::string_view kBottomBarGrabber = "app-bottom-bar-grabber";
inline constexpr std::string_view kBottomBarFilterChip = "app-bottom-bar-filter-chip";
inline constexpr std::string_view kBottomBarTray = "app-bottom-bar-tray";
inline constexpr std::string_view kBottomBarTool = "app-bottom-bar-tool";
inline constexpr std::string_view kBottomBarToolCircle = "app-bottom-bar-tool-circle";
inline constexpr std::string_view kBottomBarToolBadge = "app-bottom-bar-tool-badge";
inline constexpr std::string_view kBottomBarToolMenu = "app-bottom-bar-tool-menu";
inline constexpr std::string_view kBottomBarToolMenuRow = "app-bottom-bar-tool-menu-row";
inline constexpr std::string_view kBottomBarToolMenuBand = "app-bottom-bar-tool-menu-band";
inline constexpr std::string_view kBottomBarToolMenuDestructive = "app-bottom-bar-tool-menu-destructive";
inline constexpr std::string_view kBottomBarToolMenuCheck = "app-bottom-bar-tool-menu-check";
// The cells of the glass tab island.
inline constexpr std::string_view kIslandTab = "app-island-tab";
// The desktop title bar: its start buttons (the face draws the hover) and its caption buttons.
inline constexpr std::string_view kTitleBarButton = "app-title-bar-button";
inline constexpr std::string_view kCaptionButton = "app-caption-button";
inline constexpr std::string_view kCaptionClose = "app-caption-close";
// The colour of an icon tint: "tone-blue", "tone-violet", "tone-green", "tone-amber", "tone-rose".
inline constexpr std::string_view kTonePrefix = "tone-";
// A palette role as the colour of a widget's text and icons: "role-" and the role's name in the stylesheet
// ("role-danger", "role-brand_violet").
inline constexpr std::string_view kRolePrefix = "role-";
}  // namespace css

// The fill of the bottom bar's selection pill, under the selected tab's label.
Argb bottomBarIndicator(const AppColors& colors, Brightness brightness);

// The stylesheet for one palette.
std::string appStylesheet(const AppColors& colors, Brightness brightness);

}  // namespace velmora::theme
