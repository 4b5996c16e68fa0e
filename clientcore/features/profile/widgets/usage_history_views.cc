/*
 * Builds the GTK widgets that show usage history: a card section, a paginated page, and bottom
 * sheets for one event's detail, the filter choice and the full list. They share one state,
 * historyProvider: the section, the list and the page subscribe to it through watchWidget and
 * redraw when it changes, while retry, filter and next-page actions go back through its notifier.
 * Tapping a row opens the detail sheet in a spawned coroutine. Placeholder instances build
 * skeletons and return before they subscribe.
 */
#include "clientcore/features/profile/widgets/usage_history_views.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/adaptive/window_size_class.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/profile/records/usage_history_item.h"
#include "clientcore/features/profile/state/usage_history_texts.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::profile {
namespace {

using widgets::Glyph;
using widgets::ThemeColor;

constexpr std::string_view kLog = "UsageHistory";
// Start indent of the divider lines, shared by the filter sheet, the section's card rows and the
// paginated list so that their lines match.
constexpr int kRowDividerIndent = 60;

// The glyph in the colour, or in the secondary text colour without one.
Gtk::Image* tintedGlyph(Glyph glyph, int size, const std::optional<ThemeColor>& colour) {
  // Callers pass the optional colour of a HistoryVisual straight in, so a visual without a colour
  // takes the CSS class path below and needs no palette subscription.
  Gtk::Image* icon = widgets::makeGlyph(glyph, size);
  if (!colour) {
    icon->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    return icon;
  }
  // A ThemeColor has no fixed value: it is resolved from the palette and brightness handed to the
  // callback, so the CSS is written there and not once here. The callback holds the icon as a raw
  // pointer, which is why the subscription is bound to that same widget.
  engine::detail::bindToWidget(
      GTK_WIDGET(icon->gobj()), widgets::followPalette(*icon, [icon, colour](const theme::AppColors& colors,
                                                                             theme::Brightness brightness) {
        widgets::setWidgetCss(*icon, "color: " + colour->resolve(colors, brightness).css() + ";");
      }));
  return icon;
}

// Casts the model's code point to the Glyph enum and accepts the result only if it is listed in
// allGlyphs(). The cast alone would let through a number that has no glyph; such a code point
// becomes chatCircle instead.
Glyph glyphOf(IconGlyph icon) {
  const auto glyph = static_cast<Glyph>(static_cast<std::uint32_t>(icon.codePoint));
  const auto& all = widgets::allGlyphs();
  return std::find(all.begin(), all.end(), glyph) != all.end() ? glyph : Glyph::chatCircle;
}

// The result has a colour in each case, unlike the visuals elsewhere that pass std::nullopt and
// end up in the secondary text colour.
HistoryVisual kindVisual(ConversationKind kind) {
  return {glyphOf(conversationKindIcon(kind)), ThemeColor::tone(conversationKindTone(kind))};
}

// The colour is the name of a CSS class, as with the kTextSecondary passed by callers, not a
// colour value.
Gtk::Label* label(const std::string& text, theme::TextRole role, std::string_view colour = {}) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour, .startOnly = true});
}

// Text for the value at the end of a line. It does not wrap and uses tabular digits, so figures in
// successive lines align. consumptionCard() also uses it for durations, and buildHistoryRow()
// creates it empty and fills it when the row is bound.
Gtk::Label* credits(const std::string& text) {
  return widgets::makeTextLabel(text, {.role = theme::TextRole::bodyMedium,
                                       .colour = theme::css::kTextSecondary,
                                       .wrap = widgets::LabelWrap::none,
                                       .tabular = true,
                                       .startOnly = true});
}

// The padding defaults to zero because the skeleton, error and empty views put into a card bring
// their own; the detail sheet's cards ask for 16.
Gtk::Widget* card(Gtk::Widget& content, widgets::Insets padding = widgets::Insets::all(0)) {
  return Gtk::make_managed<widgets::AppCard>(content, widgets::AppCardOptions{.padding = padding});
}

Gtk::Widget* skeletonCard() {
  return card(*Gtk::make_managed<widgets::ListRowSkeleton>(5, true, widgets::Insets::symmetric(16, 8)));
}

// The retry callback captures the notifier by reference, so the notifier has to outlive the
// returned view. A retry calls refresh() and leaves it to the provider's subscribers to replace
// this view when the state changes.
Gtk::Widget* errorBlock(const AppLocalizations& t, std::exception_ptr error, HistoryNotifier& history) {
  return Gtk::make_managed<widgets::RecoveryErrorView>(
      std::move(error), [&history] { history.refresh(); }, t,
      widgets::RecoveryErrorOptions{.errorTitle = t.profileUsageHistoryLoadFailed(),
                                    .padding = {16, 16, 16, 16}});
}

Gtk::Widget* emptyBlock(const AppLocalizations& t, const HistoryState& state, HistoryNotifier& history) {
  widgets::EmptyStateOptions options{.title = t.profileUsageHistoryEmpty(),
                                     .message = t.profileUsageHistoryEmptyBody(),
                                     .padding = widgets::Insets::all(24)};
  // An empty result under a filter is a different case from having no history: the assignment
  // replaces the whole options value, so the unfiltered message goes and an action that clears the
  // filter takes its place.
  if (state.type) {
    options = {.title = t.profileUsageHistoryFilterNoMatch(),
               .actionLabel = t.commonClearFilters(),
               .onAction = [&history] { history.setFilter(std::nullopt); },
               .outlined = true,
               .padding = widgets::Insets::all(24)};
  }
  auto* empty = Gtk::make_managed<widgets::EmptyState>(std::move(options));
  widgets::setAutomationId(*empty, "profile.history.empty");
  return empty;
}

// The footer of a list with more rows: a spinner while a page is on its way, its room otherwise.
Gtk::Widget* moreFooter(bool loading) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The fixed height of 48 keeps the list's length the same whether or not a page is loading, so
  // the rows above do not shift.
  box->set_size_request(-1, 48);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  if (loading) spinner->start();
  // Opacity is used instead of hiding because the cards call show_all() on what they contain,
  // which would make a hidden spinner visible again.
  spinner->set_opacity(loading ? 1 : 0);
  return box;
}

// Starts the sheet without waiting for it. The coroutine takes both arguments by value, so the
// references passed here need to last only for this call.
void openDetail(const widgets::ModalContext& modal, const HistoryRow& row) {
  engine::spawn(showHistoryDetailSheet(modal, row), "usage history detail");
}

// One consumption line of the detail sheet.
Gtk::Widget* consumptionCard(const AppLocalizations& t, const ConsumptionItem& item) {
  const i18n::FormatScope scope{.catalog = &t};
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // The category's icon in its tone, the text categories sharing the text message's.
  HistoryVisual visual{Glyph::phone, ThemeColor::tone(AppIconTone::blue)};
  // The phone visual set above is the one for "call", which is why the last branch excludes that
  // category. A category matched by no branch gets the plain currency glyph, so one that is added
  // later still has an icon.
  const std::string& c = item.category;
  if (c == "recording" || c == "voice_notes")
    visual = kindVisual(ConversationKind::recording);
  else if (c == "ai_speaking")
    visual = {Glyph::waveform, ThemeColor::tone(AppIconTone::violet)};
  else if (c == "voicemail")
    visual = kindVisual(ConversationKind::voicemail);
  else if (c == "sms_outbound" || c == "sms_inbound")
    visual = kindVisual(ConversationKind::textMessage);
  else if (c == "reminder")
    visual = {Glyph::bell, ThemeColor::tone(AppIconTone::amber)};
  else if (c == "analysis")
    visual = {Glyph::sparkle, std::nullopt};
  else if (c == "transcription_realtime")
    visual = {Glyph::fileText, std::nullopt};
  else if (c == "web_search")
    visual = {Glyph::globe, ThemeColor::tone(AppIconTone::violet)};
  else if (c != "call")
    visual = {Glyph::currencyDollar, std::nullopt};
  Gtk::Image* icon = tintedGlyph(visual.glyph, 20, visual.color);
  icon->set_valign(Gtk::ALIGN_START);
  top->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->pack_start(*label(consumptionCategoryLabel(t, c), theme::TextRole::titleSmall), Gtk::PACK_SHRINK);
  // The second line appears only when aiModelLabel() yields a value; otherwise the category name
  // stands alone.
  if (const auto model = aiModelLabel(t, item))
    names->pack_start(*label(*model, theme::TextRole::bodySmall, theme::css::kTextSecondary),
                      Gtk::PACK_SHRINK);
  top->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  // An empty amount adds no label at all, which leaves the full width to the names.
  if (const std::string amount = amountLabel(t, item); !amount.empty()) {
    auto* amountView = credits(amount);
    amountView->set_valign(Gtk::ALIGN_START);
    top->pack_end(*amountView, Gtk::PACK_SHRINK);
  }
  column->pack_start(*top, Gtk::PACK_SHRINK);
  // With sources, the card goes on to list what the consumption was charged to, below a divider.
  // Without them it either notes that the use was free or ends after the top line.
  if (item.hasSources()) {
    auto* divider = Gtk::make_managed<Gtk::Box>();
    divider->get_style_context()->add_class(std::string(theme::css::kRowDivider));
    divider->set_size_request(-1, 1);
    column->pack_start(*divider, Gtk::PACK_SHRINK);
    column->pack_start(*label(t.dashboardHistorydetailsheetChargedFrom(), theme::TextRole::labelMedium,
                              theme::css::kTextSecondary),
                       Gtk::PACK_SHRINK);
    // Appends one name and value line to the column. It captures by reference, which is fine while
    // it is called just within this block and not stored.
    auto source = [&](const std::string& name, const std::string& value) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      line->pack_start(*label(name, theme::TextRole::bodyMedium), Gtk::PACK_EXPAND_WIDGET);
      line->pack_end(*credits(value), Gtk::PACK_SHRINK);
      column->pack_start(*line, Gtk::PACK_SHRINK);
    };
    // Sources at zero are left out, and the bundle is measured in seconds while the other three
    // are credits. With bundleSeconds 120, topupCredits 5 and the rest 0, two lines appear: a
    // duration of two minutes and a credit amount of 5.
    if (item.bundleSeconds > 0)
      source(bundleLabel(t, c), i18n::formatCompactDuration(t, std::chrono::seconds(item.bundleSeconds)));
    if (item.monthlyCredits > 0)
      source(t.usageHistorySourceMonthlyAllowance(), i18n::formatCredits(scope, item.monthlyCredits));
    if (item.freeCredits > 0)
      source(t.usageHistorySourceFreeAllowance(), i18n::formatCredits(scope, item.freeCredits));
    if (item.topupCredits > 0)
      source(t.usageHistorySourceTopUpBalance(), i18n::formatCredits(scope, item.topupCredits));
  } else if (item.creditsCharged == 0 && item.amountSeconds > 0) {
    // Needs both conditions of the branch: 90 seconds used at 0 credits shows this note, while 0
    // seconds at 0 credits shows nothing more, since there was no timed use to call included.
    column->pack_start(*label(t.dashboardHistorydetailsheetIncludedAtNoCharge(), theme::TextRole::bodySmall,
                              theme::css::kTextSecondary),
                       Gtk::PACK_SHRINK);
  }
  return card(*column, widgets::Insets::all(16));
}

// Stacks the sheet from top to bottom: header with icon, name, time and total, then the
// description, then one card per breakdown line or a single card for the charge, and a close
// button in compact windows.
Gtk::Widget* detailContent(const widgets::ModalContext& modal, const UsageHistoryItem& item,
                           engine::DialogHandle handle) {
  const AppLocalizations& t = *modal.texts;
  const i18n::FormatScope scope{.catalog = &t};
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  widgets::setAutomationId(*column, "profile.history.detail");
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  const HistoryVisual visual = historyTypeVisual(item.conversationType);
  Gtk::Image* icon = tintedGlyph(visual.glyph, 24, visual.color);
  icon->set_valign(Gtk::ALIGN_START);
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = label(conversationTypeName(t, item.conversationType), theme::TextRole::titleMedium);
  widgets::markHeading(*title);
  names->pack_start(*title, Gtk::PACK_SHRINK);
  // time_point_cast keeps the clock and changes just the tick, to the duration type that
  // system_clock::time_point uses and the formatter is given.
  const auto at = std::chrono::time_point_cast<std::chrono::system_clock::duration>(item.createdAt);
  names->pack_start(
      *label(i18n::formatDateTime(scope, at, true), theme::TextRole::bodySmall, theme::css::kTextSecondary),
      Gtk::PACK_SHRINK);
  header->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  // The header shows a total for a charge above zero; an event that cost nothing has no figure
  // there, not a "0".
  if (item.creditsCharged > 0) {
    auto* charged = credits(i18n::formatCredits(scope, item.creditsCharged));
    charged->set_valign(Gtk::ALIGN_START);
    header->pack_end(*charged, Gtk::PACK_SHRINK);
  }
  column->pack_start(*header, Gtk::PACK_SHRINK);
  if (!item.description.empty())
    column->pack_start(
        *label(PhoneNumberService::formatNumbersInText(item.description), theme::TextRole::bodyMedium),
        Gtk::PACK_SHRINK);
  // A missing breakdown and one with an empty list count as the same thing, so the branches below
  // need not tell them apart.
  const bool hasItems = item.breakdown && !item.breakdown->items.empty();
  if (hasItems) {
    for (const ConsumptionItem& line : item.breakdown->items)
      column->pack_start(*consumptionCard(t, line), Gtk::PACK_SHRINK);
  } else if (item.creditsCharged > 0) {
    // Fallback for a charge without breakdown lines: one card repeats the total with a caption. An
    // event with neither a breakdown nor a charge ends after its description.
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    Gtk::Image* coin = widgets::makeGlyph(Glyph::currencyDollar, 20);
    coin->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    line->pack_start(*coin, Gtk::PACK_SHRINK);
    line->pack_start(*label(t.dashboardHistorydetailsheetCreditsCharged(), theme::TextRole::titleSmall),
                     Gtk::PACK_EXPAND_WIDGET);
    line->pack_end(*credits(i18n::formatCredits(scope, item.creditsCharged)), Gtk::PACK_SHRINK);
    column->pack_start(*card(*line, widgets::Insets::all(16)), Gtk::PACK_SHRINK);
  }
  if (adaptive::isCompact(modal.from)) {
    auto* close = Gtk::make_managed<Gtk::Button>(t.commonClose());
    close->get_style_context()->add_class(std::string(theme::css::kTextButton));
    // The handle is copied into the closure because this function's parameter is gone by the time
    // the button is clicked.
    close->signal_clicked().connect([handle] { handle.close(); });
    column->pack_start(*close, Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start out hidden, so the finished tree has to be shown before it is handed over.
  column->show_all();
  return column;
}

}  // namespace

// The two directional SMS types are matched first, so both get the text message visual whatever
// conversationKindForType() would return for them. A type that maps to no kind gets the list glyph
// with no colour, which tintedGlyph() draws in the secondary text colour.
HistoryVisual historyTypeVisual(std::string_view type) {
  if (type == "sms_outbound" || type == "sms_inbound") return kindVisual(ConversationKind::textMessage);
  if (const std::optional<ConversationKind> kind = conversationKindForType(type)) return kindVisual(*kind);
  return {Glyph::listBullets, std::nullopt};
}

// The present time is a parameter, so a caller can fix the moment that the date is formatted
// against; bindHistoryRow() leaves it at its default.
std::string historyRowSubtitle(const AppLocalizations& t, const HistoryRow& row,
                               std::chrono::system_clock::time_point now) {
  const std::string kind = historyTypeLabel(t, row.conversationType);
  const std::optional<utils::UtcInstant>& at = row.createdAt;
  // An event without a time shows its kind alone, with no separator or blank date after it.
  if (!at) return kind;
  const i18n::FormatScope scope{.catalog = &t};
  const auto when = std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at);
  return t.profileNumbersStatusPair(kind, i18n::formatDateTimeOutsideThisYear(scope, when, now));
}

namespace {

// The parts of a history row that a row of the same kind shows another event in.
struct HistoryRowParts {
  // Neither pointer owns its widget: both are managed by the containers they are packed into, so
  // deleting this struct leaves them alone.
  widgets::AppListTile* tile = nullptr;
  // Stays null for an event charged less than 1 credit; bindHistoryRow() then has no amount to
  // write.
  Gtk::Label* amount = nullptr;
};

// Name under which cardRow() stores the parts on a row and rebindRow() finds them. The stored
// pointer is untyped, so this key must not be used for data of another type.
constexpr const char* kPartsKey = "velmora-history-row";

// An event without a description is titled with its type label; otherwise the phone numbers inside
// the description are formatted for reading.
std::string historyRowTitle(const AppLocalizations& t, const HistoryRow& row) {
  return row.description.empty() ? historyTypeLabel(t, row.conversationType)
                                 : PhoneNumberService::formatNumbersInText(row.description);
}

// What a row of either making shows of its event: texts, the credits charged, and the tap.
void bindHistoryRow(const AppLocalizations& t, const HistoryRowParts& parts, const HistoryRow& row,
                    std::function<void()> onTap) {
  // Binding writes into an existing amount label but does not add or remove one. A row may
  // therefore be reused only for an event on the same side of the 1 credit limit, which rowKind()
  // ensures by putting that in the kind.
  if (parts.amount) {
    const i18n::FormatScope scope{.catalog = &t};
    parts.amount->set_text(widgets::shownTextStart(i18n::formatCredits(scope, row.creditsCharged)).text);
    // The spoken name is separate from the visible text. Without renewing it here, a recycled row
    // would still announce the credits of the event it showed before.
    widgets::setAccessibleName(*parts.amount, t.profileHistoryCreditsUsedSemantics(row.creditsCharged));
  }
  // The glyph is passed again but the icon's colour is not: it is fixed when the tile is built.
  // That is one reason why rowKind() includes the conversation type.
  parts.tile->rebind(historyRowTitle(t, row), historyRowSubtitle(t, row),
                     historyTypeVisual(row.conversationType).glyph, std::move(onTap));
}

// Creates the widgets and leaves their changing content to bindHistoryRow(), so new and recycled
// rows are filled by the same code.
HistoryRowParts buildHistoryRow(const AppLocalizations& t, const HistoryRow& row,
                                std::function<void()> onTap) {
  const HistoryVisual visual = historyTypeVisual(row.conversationType);
  HistoryRowParts parts;
  // The same limit is used in rowKind(); if one changes without the other, a recycled row could
  // lack the amount label its event needs or show one it should not have.
  if (row.creditsCharged >= 1) {
    parts.amount = credits(std::string());
    widgets::keepInAccessibleRow(*parts.amount);
  }
  parts.tile =
      Gtk::make_managed<widgets::AppListTile>(t, widgets::AppListTileOptions{.icon = visual.glyph,
                                                                             .iconColor = visual.color,
                                                                             .title = historyRowTitle(t, row),
                                                                             .subtitle = std::string(),
                                                                             .trailing = parts.amount});
  // Has to come after the tile is created, because binding dereferences parts.tile. It also sets
  // the subtitle, which was left blank in the options above.
  bindHistoryRow(t, parts, row, std::move(onTap));
  widgets::setAutomationId(*parts.tile, "profile.history.row");
  return parts;
}

}  // namespace

// For callers that build a row once and do not rebind it, such as UsageHistoryList; the parts are
// dropped and the managed tile is returned for the caller to pack.
Gtk::Widget* makeHistoryRow(const AppLocalizations& t, const HistoryRow& row, std::function<void()> onTap) {
  return buildHistoryRow(t, row, std::move(onTap)).tile;
}

// Both parameters are taken by value so that they live in the coroutine's frame: the list that the
// row came from may be replaced while the sheet is open.
engine::Task<void> showHistoryDetailSheet(widgets::ModalContext modal, HistoryRow row) {
  const std::optional<UsageHistoryItem>& item = row.detail;
  // The row can be listed although its full record did not parse. In that case the tap is logged
  // with the stored error and no sheet opens.
  if (!item) {
    devLog("A history row did not read", kLog,
           {.level = LogLevel::error, .sendRemote = true, .error = row.detailError});
    co_return;
  }
  // The builder captures its own copy of the item, already taken out of the optional, so it does
  // not depend on the row.
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal,
      [modal, item = *item](engine::DialogHandle handle) -> Gtk::Widget* {
        return detailContent(modal, item, handle);
      },
      widgets::BottomSheetOptions{.borderRadius = 28});
  co_await std::move(sheet);
}

// The container is held by reference, here and in the tap handlers, so it must outlive the sheet.
engine::Task<void> showHistoryFilterSheet(widgets::ModalContext modal, engine::ProviderContainer& container) {
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal,
      [modal, &container](engine::DialogHandle handle) -> Gtk::Widget* {
        const AppLocalizations& t = *modal.texts;
        // Read once while the sheet is built. The tick need not follow later changes, since
        // choosing a row closes the sheet.
        const std::optional<std::string> current = container.read(historyProvider).type;
        std::vector<Gtk::Widget*> rows;
        auto add = [&](std::optional<std::string> value, HistoryVisual visual, const std::string& name) {
          // Compares two optionals: two empty ones are equal, so the "all types" row is ticked
          // when no filter is set. With a filter of "sms_inbound", only the row holding that value
          // matches.
          const bool selected = value == current;
          Gtk::Widget* check = nullptr;
          if (selected) {
            Gtk::Image* mark = widgets::makeGlyph(Glyph::check, 20);
            mark->get_style_context()->add_class(std::string(theme::css::kAccentText));
            check = mark;
          }
          auto* row = Gtk::make_managed<widgets::AppListTile>(
              t, widgets::AppListTileOptions{
                     .icon = visual.glyph,
                     .iconColor = visual.color,
                     .title = name,
                     .trailing = check,
                     .onTap =
                         [&container, handle, value] {
                           // The filter is set before the sheet closes, so code that waits for the
                           // sheet already finds the new filter in the state. An empty value
                           // clears the filter.
                           container.read(historyProvider.notifier()).setFilter(value);
                           handle.close(true);
                         },
                     .selected = selected,
                 });
          // Gives ids such as "profile.history.filter.sms_inbound"; the row without a value ends
          // in "all".
          widgets::setAutomationId(*row, "profile.history.filter." + value.value_or("all"));
          rows.push_back(row);
        };
        add(std::nullopt, {Glyph::funnelSimple, std::nullopt}, t.profileScreenFilterAllTypes());
        for (std::string_view type : kUsageHistoryTypes) {
          // The list of types holds string views, while the tap handler keeps its value beyond
          // this loop, so each one is copied into a string.
          const std::string value(type);
          add(value, historyTypeVisual(type), historyFilterName(t, value));
        }
        auto* list = Gtk::make_managed<widgets::GroupedRows>(rows, kRowDividerIndent);
        list->show_all();
        return list;
      },
      widgets::BottomSheetOptions{.title = modal.texts->profileUsageHistoryFilterTitle()});
  co_await std::move(sheet);
}

// Shows the history section in a sheet with a filter button in the title bar, waits until the
// sheet closes and then resets the shared filter.
engine::Task<void> showFullHistorySheet(widgets::ModalContext modal, engine::ProviderContainer& container) {
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      modal,
      [modal, &container](engine::DialogHandle) -> Gtk::Widget* {
        // The two false arguments are placeholder and header: a live section without a title,
        // which then loads further pages by watching the sheet's own scrolling area.
        auto* list = Gtk::make_managed<UsageHistorySection>(modal.texts, container, modal, false, false);
        widgets::setAutomationId(*list, "profile.history.list");
        // Requests seven tenths of the window height in integer arithmetic, but at least 240: a
        // height of 800 gives 560, while 300 gives 210 and is raised to 240. The share stays below
        // the sheet's limit of 0.85.
        list->set_size_request(-1, std::max(240, adaptive::windowHeightOf(modal.from) * 7 / 10));
        list->show_all();
        return list;
      },
      widgets::BottomSheetOptions{
          .maxHeightFactor = 0.85,
          .title = modal.texts->profileUsageHistoryTitle(),
          .trailing = [modal, &container](engine::DialogHandle) -> Gtk::Widget* {
            auto* filter = Gtk::make_managed<Gtk::Button>();
            filter->set_image(*widgets::makeGlyph(Glyph::funnelSimple, 20));
            filter->get_style_context()->add_class(std::string(theme::css::kIconButton));
            const bool filtered = container.read(historyProvider).type.has_value();
            // The accent colour marks a filter that is set when the button is built.
            filter->get_style_context()->add_class(
                std::string(filtered ? theme::css::kAccentText : theme::css::kTextSecondary));
            filter->set_tooltip_text(modal.texts->profileScreenFilterHistoryTooltip());
            widgets::setAccessibleName(*filter, modal.texts->profileScreenFilterHistoryTooltip());
            widgets::setAutomationId(*filter, "profile.history.sheet.filter");
            filter->signal_clicked().connect([modal, &container, filter] {
              // Makes this button the widget the filter sheet comes from, in place of the one that
              // opened the history sheet.
              widgets::ModalContext from{modal.navigator, modal.texts, *filter};
              engine::spawn(showHistoryFilterSheet(from, container), "usage history filter");
            });
            return filter;
          }});
  // The reset that follows must wait for this: run earlier, it would clear the filter while the
  // sheet is still showing its result.
  co_await std::move(sheet);
  // The sheet's filter was for the sheet only.
  container.read(historyProvider.notifier()).setFilter(std::nullopt);
}

// Has three forms. A placeholder shows a skeleton and does not subscribe; with a header it shows a
// title and a button that opens the full list; without one it expects to sit in a scrolled window
// and asks for more pages itself.
UsageHistorySection::UsageHistorySection(std::shared_ptr<const AppLocalizations> texts,
                                         engine::ProviderContainer& container, widgets::ModalContext modal,
                                         bool placeholder, bool header)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      container_(container),
      modal_(modal),
      ref_(container) {
  widgets::setAutomationId(*this, "profile.history");
  widgets::setAutomationId(rows_, "profile.history.rows");
  // A row that scrolls away is handed to the next event's row of its kind, which shows its own event in it.
  rows_.setRecycling([this](std::size_t index) { return rowKind(index); },
                     [this](Gtk::Widget& row, std::size_t index) { return rebindRow(row, index); });
  // Stays null for a placeholder, whose header then has no button to press.
  Gtk::Button* all = nullptr;
  if (!placeholder) {
    all = Gtk::make_managed<Gtk::Button>();
    all->set_image(*widgets::makeGlyph(Glyph::arrowSquareOut, 20));
    all->get_style_context()->add_class(std::string(theme::css::kIconButton));
    all->set_tooltip_text(texts_->profileScreenViewFullScreenTooltip());
    widgets::setAccessibleName(*all, texts_->profileScreenViewFullScreenTooltip());
    widgets::setAutomationId(*all, "profile.history.all");
    all->signal_clicked().connect(
        [this] { engine::spawn(showFullHistorySheet(modal_, container_), alive_, "usage history sheet"); });
  }
  if (header) {
    pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(texts_->profileUsageHistoryTitle(), all,
                                                             widgets::Insets{4, 0, 4, 8}),
               Gtk::PACK_SHRINK);
  } else {
    // The next page as the end of the sheet's scrolling area comes near.
    signal_map().connect([this] {
      // The search for the scrolled window waits for the map signal because the section has no
      // parent yet during construction. Mapping can happen more than once, so an existing
      // connection is kept and not doubled.
      auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
      if (!scroller || scrolled_.connected()) return;
      Glib::RefPtr<Gtk::Adjustment> adjustment = scroller->get_vadjustment();
      scrolled_ = adjustment->signal_value_changed().connect([this, adjustment] {
        // What is left below the visible part is upper minus value minus page size. With an upper
        // of 2000 and a page of 500, a value of 1200 leaves 300 and returns, while 1300 leaves 200
        // and loads. This runs at each scroll change, so loadMore() can be called several times
        // within that strip.
        if (adjustment->get_upper() - adjustment->get_value() - adjustment->get_page_size() > 200) return;
        container_.read(historyProvider.notifier()).loadMore();
      });
    });
  }
  pack_start(card_, Gtk::PACK_SHRINK);
  // The rows, kept in place from one render to the next, or what stands instead of them; each shown by
  // render alone.
  rows_.set_no_show_all(true);
  // Without the flag, show_all() at the end of this constructor, or the one the full sheet calls
  // on the section, would reveal both boxes together.
  states_.set_no_show_all(true);
  card_.pack_start(rows_, Gtk::PACK_SHRINK);
  card_.pack_start(states_, Gtk::PACK_SHRINK);
  if (placeholder) {
    Gtk::Widget* skeleton = skeletonCard();
    states_.pack_start(*skeleton, Gtk::PACK_SHRINK);
    // show_all() does not descend into a widget marked no-show-all, so the skeleton and its box
    // have to be shown by hand.
    skeleton->show_all();
    states_.show();
    show_all();
    return;
  }
  // Subscribes last, when rows_ and states_ are already packed, since render() writes to both.
  engine::watchWidget(ref_, historyProvider, GTK_WIDGET(gobj()),
                      [this](const HistoryState& state) { render(state); });
  show_all();
}

// Turns the state into either a list of row looks or a single view that stands in their place,
// then updates the card to match.
void UsageHistorySection::render(const HistoryState& state) {
  // The rows stay in place: only the card's other views are built again.
  widgets::clear(states_);
  const AppLocalizations& t = *texts_;
  HistoryNotifier& history = container_.read(historyProvider.notifier());
  std::vector<RowLook> looks;
  Gtk::Widget* view = nullptr;
  // Once there are rows they stay visible: an error goes above them as a row of its own and the
  // footer below them. Without rows, exactly one of the error, empty or skeleton views is built.
  if (!state.items().empty()) {
    if (state.error()) looks.push_back({.key = "error", .error = state.error()});
    for (std::size_t i = 0; i < state.items().size(); ++i) {
      // Named by the service's key of the event, else by its place.
      const std::string& key = state.items()[i].key;
      // The prefixes keep event keys apart from the fixed "error" and "more" keys: an event whose
      // key is "more" becomes "row:more", and one without a key at index 3 becomes "#3".
      looks.push_back(
          {.key = key.empty() ? "#" + std::to_string(i) : "row:" + key, .item = state.items()[i]});
    }
    if (state.hasMore()) looks.push_back({.key = "more", .loading = state.isLoading()});
  } else if (!state.isLoading() && state.error()) {
    view = card(*errorBlock(t, state.error(), history));
  } else if (!state.isLoading() && !state.hasMore()) {
    view = card(*emptyBlock(t, state, history));
  } else {
    // Reached while loading, and also when nothing is loading but hasMore() still holds. The empty
    // view is thus not shown until it is known that there are no more pages.
    view = skeletonCard();
  }
  // The rows that look as they did, in the same place of the card, stay: a next page adds its own.
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> next = widgets::withGroupedPlaces(looks);
  // Compares the previous looks with the new ones by key, so this must run while shown_ still
  // holds the previous render.
  const widgets::RowChanges changes =
      widgets::rowChanges(shown_, next, [](const auto& look) { return std::string_view(look.first.key); });
  // Must come before apply(), because rowKind() and rebindRow(), which rows_ calls for recycling,
  // look up their index in shown_ and would otherwise read the old events.
  shown_ = std::move(next);
  rows_.apply(changes);
  rows_.set_visible(!shown_.empty());
  if (view) {
    states_.pack_start(*view, Gtk::PACK_SHRINK);
    view->show_all();
  }
  // A view is built exactly when there are no items, so one of rows_ and states_ is visible and
  // the other hidden.
  states_.set_visible(view != nullptr);
  // The optional listener runs last, when the widgets already reflect the state it receives.
  if (onState) onState(state);
}

// An empty result means the row cannot be recycled: the index is out of range, or the row is an
// error or the footer. Otherwise the parts are joined: a place numbered 1, 3 credits and
// "sms_inbound" give "event.1csms_inbound", and 0 credits give "event.1-sms_inbound".
std::string UsageHistorySection::rowKind(std::size_t index) const {
  if (index >= shown_.size() || !shown_[index].first.item) return {};
  const auto& [look, place] = shown_[index];
  // Rows of one kind have the same corners and divider, the same icon in the same colour, and credits or
  // none at their end.
  return "event." + std::to_string(static_cast<int>(place)) + (look.item->creditsCharged >= 1 ? 'c' : '-') +
         look.item->conversationType;
}

// Builds the row at an index of shown_: an event if the look has an item, an error block if it has
// an error, and otherwise the footer. An index past the end gives null.
Gtk::Widget* UsageHistorySection::cardRow(std::size_t index) {
  if (index >= shown_.size()) return nullptr;
  const auto& [look, place] = shown_[index];
  Gtk::Widget* content = nullptr;
  HistoryRowParts* parts = nullptr;
  if (look.item) {
    // The event is copied into the tap closure because shown_ is replaced at the next render,
    // which would leave a reference to it dangling. The parts are allocated on the heap since they
    // have to live as long as the row.
    parts = new HistoryRowParts(
        buildHistoryRow(*texts_, *look.item, [this, row = *look.item] { openDetail(modal_, row); }));
    content = parts->tile;
  } else if (look.error) {
    content = errorBlock(*texts_, look.error, container_.read(historyProvider.notifier()));
  } else {
    content = moreFooter(look.loading);
  }
  auto* row = Gtk::make_managed<widgets::GroupedCardRow>(*content, place, kRowDividerIndent);
  // The row takes ownership: the destroy callback deletes the struct along with the row. Error and
  // footer rows store nothing, and rebindRow() recognises them by that.
  if (parts) row->set_data(kPartsKey, parts, [](void* data) { delete static_cast<HistoryRowParts*>(data); });
  row->show_all();
  return row;
}

// Returns false when the row or the event is unsuitable. It does not check that their kinds agree,
// so the caller must pick a row whose rowKind() equals that of the index.
bool UsageHistorySection::rebindRow(Gtk::Widget& row, std::size_t index) {
  auto* parts = static_cast<HistoryRowParts*>(row.get_data(kPartsKey));
  // A kind that is not empty also proves that the index is in range and that the look has an item,
  // which the dereference on the next line relies on.
  if (!parts || rowKind(index).empty()) return false;
  const HistoryRow& item = *shown_[index].first.item;
  // Capturing the reference by value copies the event, and the new handler replaces the one that
  // would still open the row's earlier event.
  bindHistoryRow(*texts_, *parts, item, [this, item] { openDetail(modal_, item); });
  return true;
}

// Wraps a PaginatedListView whose builders read state_, the copy that render() keeps, and places
// an error box beside it for the case where an error takes the list's place.
UsageHistoryList::UsageHistoryList(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, widgets::ModalContext modal,
                                   widgets::Insets padding)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      container_(container),
      modal_(modal),
      ref_(container) {
  widgets::setAutomationId(*this, "profile.history.list");
  // Kept as a pointer so that the list's closures can capture it by value; the notifier has to
  // outlive the list.
  HistoryNotifier* history = &container_.read(historyProvider.notifier());
  list_ = Gtk::make_managed<widgets::PaginatedListView>(widgets::PaginatedListOptions{
      .itemBuilder = [this](std::size_t index) -> Gtk::Widget* {
        // at() throws if the index is not in state_, so render() updates state_ before it passes
        // the list on. The row is copied because the tap closure outlives this call.
        const HistoryRow row = state_.items().at(index);
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        // The divider belongs to the row below it, so none is drawn before the first row or after
        // the last: three rows have two dividers.
        if (index > 0) {
          auto* divider = Gtk::make_managed<Gtk::Box>();
          divider->get_style_context()->add_class(std::string(theme::css::kRowDivider));
          divider->set_size_request(-1, 1);
          divider->set_margin_start(kRowDividerIndent);
          box->pack_start(*divider, Gtk::PACK_SHRINK);
        }
        box->pack_start(*makeHistoryRow(*texts_, row, [this, row] { openDetail(modal_, row); }),
                        Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      .onLoadMore = [history] { history->loadMore(); },
      .onRefresh = [history]() -> engine::Task<void> {
        // The task does not wait for new data: it ends once refresh() returns, and the result
        // arrives through the provider subscription.
        history->refresh();
        co_return;
      },
      .padding = padding,
      .loadingBuilder = [] { return Gtk::make_managed<widgets::ListRowSkeleton>(5); },
      .errorBuilder = [this,
                       history](std::exception_ptr error) { return errorBlock(*texts_, error, *history); },
      .emptyBuilder = [this, history] { return emptyBlock(*texts_, state_, *history); },
  });
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  errorBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  errorBox_->set_valign(Gtk::ALIGN_CENTER);
  errorBox_->set_vexpand(true);
  // Keeps the show_all() of UsageHistoryPage from revealing an empty box next to the list;
  // render() decides which of the two is visible.
  errorBox_->set_no_show_all(true);
  pack_start(*errorBox_, Gtk::PACK_EXPAND_WIDGET);
  engine::watchWidget(ref_, historyProvider, GTK_WIDGET(gobj()),
                      [this](const HistoryState& state) { render(state); });
}

void UsageHistoryList::render(const HistoryState& state) {
  // Stored first, because the item and empty builders read state_ when the list calls them.
  state_ = state;
  // An error over rows replaces the whole list.
  const bool replace = state.error() && !state.items().empty();
  // Cleared on each render, so error blocks from earlier states do not pile up.
  widgets::clear(*errorBox_);
  // An error without rows does not take this path: the list stays visible and its own errorBuilder
  // handles it.
  if (replace) {
    Gtk::Widget* error = errorBlock(*texts_, state.error(), container_.read(historyProvider.notifier()));
    errorBox_->pack_start(*error, Gtk::PACK_SHRINK);
    error->show_all();
    list_->hide();
    errorBox_->show();
  } else {
    errorBox_->hide();
    // The qualified call is needed because the list's own show(), which takes a state, hides the
    // show() of Gtk::Widget by name.
    list_->Gtk::Widget::show();
  }
  // replaced_ still holds the previous render's outcome here, so the reload runs just on the
  // change from a replaced list back to a visible one. Assigning it before this test would mean
  // the reload never happens.
  if (replaced_ && !replace) list_->reload();
  replaced_ = replace;
  // Runs even while the list is hidden behind the error, so the list widget keeps receiving the
  // current state.
  list_->show(state.list);
}

// Puts a filter button above a UsageHistoryList. Both follow historyProvider on their own, so a
// choice in the filter sheet updates the label and the rows without the page passing anything
// between them.
UsageHistoryPage::UsageHistoryPage(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, widgets::ModalContext modal,
                                   bool placeholder)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      texts_(std::move(texts)),
      container_(container),
      modal_(modal),
      ref_(container) {
  widgets::setAutomationId(*this, "profile.history.page");
  filter_.get_style_context()->add_class(std::string(theme::css::kTextButton));
  filter_.set_tooltip_text(texts_->profileScreenFilterHistoryTooltip());
  widgets::setAutomationId(filter_, "profile.history.filter");
  // The compact profile sets the page 8 px inside its column: the funnel starts where the avatar and the tabs
  // above start.
  auto* filter = Gtk::make_managed<widgets::ColumnStartButton>(filter_);
  filter->set_margin_start(8);
  pack_start(*filter, Gtk::PACK_SHRINK);
  if (placeholder) {
    widgets::setGlyphAndLabel(filter_, Glyph::funnelSimple, 18, texts_->profileScreenFilterAllTypes());
    // The placeholder returns before a click handler is connected, so the button is disabled to
    // show that it cannot be used.
    filter_.set_sensitive(false);
    pack_start(*Gtk::make_managed<widgets::ListRowSkeleton>(5), Gtk::PACK_SHRINK);
    show_all();
    return;
  }
  filter_.signal_clicked().connect(
      [this] { engine::spawn(showHistoryFilterSheet(modal_, container_), alive_, "usage history filter"); });
  auto* list = Gtk::make_managed<UsageHistoryList>(texts_, container_, modal_, widgets::Insets{0, 0, 0, 24});
  pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  // This subscription just relabels the button with the current filter; the rows are redrawn by
  // the list's own one.
  engine::watchWidget(ref_, historyProvider, GTK_WIDGET(gobj()), [this](const HistoryState& state) {
    widgets::setGlyphAndLabel(filter_, Glyph::funnelSimple, 18, historyFilterName(*texts_, state.type));
  });
  show_all();
}

}  // namespace velmora::profile
