/*
 * Shows the call history as a paged list in day sections, with a dialog to call or message the
 * number of a tapped call. A provider change reaches render(), which keeps a copy of the state;
 * showEntries() flattens it into entries_ and applies the difference to the list. The list then
 * asks back by index: entryRow() builds a row, entryKind() tells which rows can stand in for one
 * another, and rebindEntry() puts another call into a made row. All three read entries_, so it
 * must be replaced before changes are applied.
 */
#include "clientcore/features/phone/widgets/recents_view.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/phone/state/phone_tab_signals.h"
#include "clientcore/features/phone/state/phone_texts.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::phone {
namespace {

// Shared by the loading skeleton and the real rows, so the dividers do not shift when the calls
// arrive.
constexpr int kAvatarIndent = 72;
// The key of the entry that ends the list with a next page's failure.
constexpr const char* kPageError = "pageError";
// What a call's row changes when it shows another call of its kind.
constexpr const char* kPartsKey = "velmora-recents-row";

// Pointers into one built row, which does not own them through this struct; they are good only as
// long as that row's widgets live. row() fills in the widgets, and entryRow() adds the kind, as
// only it knows the place in the card.
struct CallRowParts {
  std::string kind;
  widgets::AppListTile* tile = nullptr;
  widgets::ContactAvatar* avatar = nullptr;
  Gtk::Label* time = nullptr;
};

// A call without a remote number still gets an avatar, made from the name shown in its row.
std::string avatarText(const CallHistoryItem& item, const std::string& shownName) {
  return item.remoteNumber().empty() ? shownName : item.remoteNumber();
}

std::string titleText(const std::string& shownName) {
  return PhoneNumberService::isNumberLike(shownName) ? PhoneNumberService::ltrIsolate(shownName) : shownName;
}

std::string timeText(const AppLocalizations& t, const CallHistoryItem& item) {
  return i18n::formatClockTime(
      widgets::formatScopeOf(t),
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(item.createdAt));
}

// Rows of one kind differ only in their texts and actions: the direction's arrow and the danger colour of a
// missed call, and the row's place in its day's card, are the kind's.
std::string callRowKind(const CallHistoryItem& item, widgets::GroupedPlace place) {
  // A missed call at the place with value 1 gives "call.m1". Missed is tested before inbound, so a
  // missed inbound call is 'm' and not 'i'. The place is written as a single character, which
  // works for values 0 to 9.
  std::string kind = "call.";
  kind += item.isMissed() ? 'm' : item.isInbound() ? 'i' : 'o';
  kind += static_cast<char>('0' + static_cast<int>(place));
  return kind;
}

// Wraps refresh() in the task type that onRefresh returns. The task does not wait for the load: it
// ends as soon as refresh() has returned, and the result arrives through the provider.
engine::Task<void> refreshed(engine::ProviderContainer* container) {
  container->read(recentsProvider.notifier()).refresh();
  co_return;
}

}  // namespace

// actions_ must stay declared ahead of ref_, which is built from its container, and the container
// must not be null. compact_ matters only to emptyView().
RecentsView::RecentsView(PhoneActions actions, bool compact)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      actions_(std::move(actions)),
      compact_(compact),
      ref_(*actions_.container) {
  widgets::setAutomationId(*this, "phone.recents");
  // A plain copy of the pointer, so that the load and refresh callbacks depend on the container
  // and not on the view.
  engine::ProviderContainer* container = actions_.container;
  list_ = Gtk::make_managed<widgets::PaginatedListView>(widgets::PaginatedListOptions{
      .itemBuilder = [this](std::size_t index) { return entryRow(index); },
      // A call keeps its place in view when calls land above it.
      .itemKey = [this](std::size_t index) { return index < entries_.size() ? entries_[index].key : ""; },
      .onLoadMore = [container] { container->read(recentsProvider.notifier()).loadMore(); },
      .onRefresh = [container] { return refreshed(container); },
      .padding = widgets::Insets{16, 8, 16, 24},
      .loadingBuilder =
          [] {
            auto* skeleton = Gtk::make_managed<widgets::GroupedRowsSkeleton>(
                widgets::GroupedRowsOptions{.rowsPerCard = {6},
                                            .withTitles = true,
                                            .leadingSize = 40,
                                            .dividerIndent = kAvatarIndent,
                                            .padding = widgets::Insets{16, 8, 16, 8}});
            widgets::setAutomationId(*skeleton, "phone.recents.loading");
            return skeleton;
          },
      .errorBuilder = [this](std::exception_ptr error) -> Gtk::Widget* {
        // Used for a failure with no calls to show, since render() hands the list an error only
        // when there are no items. With calls present, entryRow() builds a similar view as the
        // last entry.
        auto* view = Gtk::make_managed<widgets::RecoveryErrorView>(
            error, [this] { actions_.container->read(recentsProvider.notifier()).retry(); }, *actions_.texts,
            widgets::RecoveryErrorOptions{.errorTitle = actions_.texts->phoneRecentsLoadFailed(),
                                          .padding = widgets::Insets::all(16)});
        widgets::setAutomationId(*view, "phone.recents.error");
        return view;
      },
      .emptyBuilder = [this] { return emptyView(); }});
  // A call's row that scrolls away is handed to the next call of its kind, which shows itself in it.
  list_->rows().setRecycling(
      [this](std::size_t index) { return entryKind(index); },
      [this](Gtk::Widget& made, std::size_t index) { return rebindEntry(made, index); });
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  engine::watchWidget(ref_, recentsProvider, GTK_WIDGET(gobj()),
                      [this](const engine::PagedListState<CallHistoryItem>& state) { render(state); });
  // A contact's name builds again the rows of the calls it names; the others stay.
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()), [this](const ContactsCacheState&) {
    // Only names can have changed here, so the entry for a failed page is kept if it was there,
    // which the key of the last entry tells. Without items there is nothing to name.
    if (!state_.items.empty()) showEntries(!entries_.empty() && entries_.back().key == kPageError);
  });
  show_all();
}

Gtk::Widget* RecentsView::emptyView() {
  const AppLocalizations& t = *actions_.texts;
  widgets::EmptyStateOptions options{.title = t.phoneRecentsviewNoRecentCalls(),
                                     .message = t.phoneRecentsviewYourCallHistoryWillAppearHer(),
                                     .padding = widgets::Insets::all(24)};
  // Only the compact form offers the button that opens the keypad.
  if (compact_) {
    options.actionLabel = t.phoneRecentsOpenKeypad();
    options.actionIcon = widgets::Glyph::dotsNine;
    options.onAction = [this] { openPhoneKeypad(*actions_.container, actions_.context.router()); };
  }
  auto* view = Gtk::make_managed<widgets::EmptyState>(std::move(options));
  widgets::setAutomationId(*view, "phone.recents.empty");
  return view;
}

// Stores the state before anything else, because showEntries() and entryRow() read state_ and not
// the argument.
void RecentsView::render(const engine::PagedListState<CallHistoryItem>& state) {
  state_ = state;
  // The first page's error wins over the next page's; entryRow() chooses in the same order, so
  // both speak of the same failure.
  const std::exception_ptr error = state.firstPageError ? state.firstPageError : state.nextPageError;
  // With rows shown, a failure is one more entry at the end of the list.
  showEntries(error && !state_.items.empty());
  // Zero pages count as loading even when no load is running yet, so a fresh view does not claim
  // that there are no calls.
  const bool loadingFirst = state.loadingFirstPage || state.pages == 0;
  // After an error the list is not told that more can be loaded, which leaves going on to the
  // retry button. Example: 0 pages, no items and a first page error give a count of 0, no more to
  // load, not loading unless a load runs again, and the error itself; without the error the same
  // state counts as loading.
  list_->update(entries_.size(), !state.atEnd && !error, state.loading() || (loadingFirst && !error),
                state_.items.empty() ? error : nullptr);
}

// Rebuilds the whole entry list from state_ and the contact names, then lets the comparison find
// what really changed. withError adds the failure as the last entry.
void RecentsView::showEntries(bool withError) {
  ContactsCacheService& contacts = actions_.container->read(contactsCacheProvider.notifier());
  std::vector<widgets::GroupedSection<ShownCall>> days;
  // The groups hold positions in state_.items and not the calls themselves, so each call is
  // fetched by index.
  for (const auto& [heading, indices] : groupCallsByDay(*actions_.texts, state_.items)) {
    widgets::GroupedSection<ShownCall>& day =
        days.emplace_back(widgets::GroupedSection<ShownCall>{heading, {}});
    day.items.reserve(indices.size());
    for (const std::size_t i : indices) {
      const CallHistoryItem& item = state_.items[i];
      // The looked-up name becomes part of the entry, so that a contact's change shows up in the
      // comparison below.
      day.items.push_back({item, contacts.lookupByPhone(item.remoteNumber()).displayName});
    }
  }
  // The session id identifies a call from one update to the next, so a call that moves down
  // because newer ones arrived is still known as the same entry.
  std::vector<widgets::SectionEntry<ShownCall>> entries =
      widgets::sectionEntries(days, [](const ShownCall& shown) { return shown.call.callSessionId; });
  // This entry carries a key and no call, so code that meets it must test the key before reaching
  // for an item, as entryRow() does.
  if (withError) entries.push_back({.key = kPageError});
  // Must run while entries_ still holds the old list, and the new list must be in place before
  // apply(), as the list's callbacks index into entries_.
  const widgets::RowChanges changes = widgets::rowChanges(entries_, entries, widgets::entryKey<ShownCall>);
  entries_ = std::move(entries);
  list_->rows().apply(changes);
}

// Makes one of three things: the failure view, a day's heading or a call in its card. An index
// past the end gives null.
Gtk::Widget* RecentsView::entryRow(std::size_t index) {
  if (index >= entries_.size()) return nullptr;
  const widgets::SectionEntry<ShownCall>& entry = entries_[index];
  if (entry.key == kPageError) {
    // Read when the row is built, so the view shows the error held in state_ at that time.
    const std::exception_ptr error = state_.firstPageError ? state_.firstPageError : state_.nextPageError;
    auto* view = Gtk::make_managed<widgets::RecoveryErrorView>(
        error, [this] { actions_.container->read(recentsProvider.notifier()).retry(); }, *actions_.texts,
        widgets::RecoveryErrorOptions{.errorTitle = actions_.texts->phoneRecentsLoadFailed(),
                                      .padding = widgets::Insets::all(16)});
    widgets::setAutomationId(*view, "phone.recents.pageError");
    view->show_all();
    return view;
  }
  Gtk::Widget* made = nullptr;
  if (entry.header()) {
    auto* header =
        Gtk::make_managed<widgets::AppSectionHeader>(entry.section, nullptr, widgets::Insets{4, 16, 4, 8});
    widgets::markHeading(*header);
    made = header;
  } else {
    Gtk::Widget* tile = row(entry.item->call, entry.item->name);
    made = Gtk::make_managed<widgets::GroupedCardRow>(*tile, entry.place, kAvatarIndent);
    // row() hung the parts on the tile, but rebindEntry() is given the outer card row, so they are
    // taken off the tile and kept on the card row instead. The kind is set in between, as an empty
    // one would make rebindEntry() refuse the row.
    auto* parts = static_cast<CallRowParts*>(tile->steal_data(kPartsKey));
    parts->kind = callRowKind(entry.item->call, entry.place);
    widgets::keepRowParts(*made, kPartsKey, parts);
  }
  made->show_all();
  return made;
}

// Builds the tile of a call and attaches its CallRowParts with the kind still empty; entryRow()
// completes and takes over that struct, so a caller has to do the same.
Gtk::Widget* RecentsView::row(const CallHistoryItem& item, const std::string& shownName) {
  const AppLocalizations& t = *actions_.texts;
  auto* avatar = Gtk::make_managed<widgets::ContactAvatar>(
      widgets::ContactAvatar::Options{.nameOrNumber = avatarText(item, shownName),
                                      .size = 40,
                                      .resolver = contactsCacheNameResolver(*actions_.container)});
  auto* trailing = Gtk::make_managed<Gtk::Label>(timeText(t, item));
  theme::applyTextRole(*trailing, theme::TextRole::bodySmall);
  trailing->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  trailing->get_style_context()->add_class(std::string(theme::kTabularClass));
  // The tap handler holds its own copy of the call, because item refers into entries_, which is
  // replaced at each update while the row may stay.
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .leading = avatar,
             .title = titleText(shownName),
             .subtitle = callRowDetail(t, item),
             .trailing = trailing,
             .onTap = [this, item] { open(item); },
             .subtitleMaxLines = 1,
             .subtitleColor = item.isMissed()
                                  ? std::optional(widgets::ThemeColor::role(&theme::AppColors::danger))
                                  : std::nullopt});
  tile->titleView().set_ellipsize(Pango::ELLIPSIZE_END);
  // The danger colour is set only when the tile is built and rebinding does not touch it, which is
  // why missed calls are a kind of their own.
  if (item.isMissed()) tile->titleView().get_style_context()->add_class(std::string(theme::css::kDangerText));
  // The direction of the call before its detail line.
  if (Gtk::Label* detail = tile->subtitleView()) {
    // The arrow needs the detail label to sit directly in a box; otherwise the row is left without
    // one.
    if (auto* parent = dynamic_cast<Gtk::Box*>(detail->get_parent())) {
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      Gtk::Image* arrow = widgets::makeGlyph(item.isMissed()    ? widgets::Glyph::phoneX
                                             : item.isInbound() ? widgets::Glyph::phoneIncoming
                                                                : widgets::Glyph::phoneOutgoing,
                                             14);
      arrow->get_style_context()->add_class(
          std::string(item.isMissed() ? theme::css::kDangerText : theme::css::kTextSecondary));
      // Removing the label drops the parent's reference, which could be the last one, so an extra
      // reference holds it until the new line has taken it in.
      detail->reference();
      parent->remove(*detail);
      line->pack_start(*arrow, Gtk::PACK_SHRINK);
      line->pack_start(*detail, Gtk::PACK_EXPAND_WIDGET);
      detail->unreference();
      parent->pack_start(*line, Gtk::PACK_SHRINK);
    }
  }
  widgets::setAutomationId(*tile, "phone.recents.row." + item.callSessionId);
  // The parts are hung on the tile so that they can leave this method beside the returned widget.
  tile->set_data(kPartsKey, new CallRowParts{.tile = tile, .avatar = avatar, .time = trailing});
  return tile;
}

// Headings and indices past the end have an empty kind, which rebindEntry() never accepts.
std::string RecentsView::entryKind(std::size_t index) const {
  if (index >= entries_.size() || entries_[index].header()) return {};
  return callRowKind(entries_[index].item->call, entries_[index].place);
}

// Returns false, with the row untouched, when it cannot show this call. Rebinding leaves the
// arrow, the danger colour and the place in the card as they are, so the kinds must be equal: a
// row of kind "call.o1" can take another outgoing call at that place but not "call.m1".
bool RecentsView::rebindEntry(Gtk::Widget& made, std::size_t index) {
  auto* parts = widgets::rowPartsOf<CallRowParts>(made, kPartsKey);
  if (!parts || index >= entries_.size() || parts->kind.empty() || parts->kind != entryKind(index))
    return false;
  const AppLocalizations& t = *actions_.texts;
  const CallHistoryItem& item = entries_[index].item->call;
  const std::string& shownName = entries_[index].item->name;
  parts->avatar->setNameOrNumber(avatarText(item, shownName));
  // The tap handler is replaced along with the texts; otherwise a tap would open the call the row
  // showed before.
  parts->tile->rebind(titleText(shownName), callRowDetail(t, item), std::nullopt,
                      [this, item] { open(item); });
  // Two calls can have the same clock text, and the label is then left alone.
  if (const std::string time = timeText(t, item); parts->time->get_text() != time)
    parts->time->set_text(time);
  // The id names the call and not the widget, so it has to follow the row to its new call.
  widgets::setAutomationId(*parts->tile, "phone.recents.row." + item.callSessionId);
  return true;
}

// Offers to call or message the number of a call. The contact is looked up at the tap, so the
// dialog can show a newer name than the one the row was built with.
void RecentsView::open(const CallHistoryItem& item) {
  const AppLocalizations& t = *actions_.texts;
  const std::string number = item.remoteNumber();
  // Both choices of the dialog need a number, so a call without one ends here with a notification.
  if (number.empty()) {
    widgets::AppNotificationOverlay::show(*this, t.phoneRecentsviewNoPhoneNumberAvailable());
    return;
  }
  const ContactLookupResult who =
      actions_.container->read(contactsCacheProvider.notifier()).lookupByPhone(number);
  const std::string formatted = PhoneNumberService::formatForDisplay(number);
  // A known contact gives two lines, the name and below it the formatted number. For an unknown
  // number the title is already the formatted number, so no second line is passed.
  const std::string title = who.contactId ? who.displayName : formatted;
  widgets::ModalContext modal{actions_.context.router().rootNavigator(), actions_.texts, *this};
  // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
  // parameters into its own frame, while captures would stay in the lambda object, a temporary
  // that is gone before the dialog is answered.
  engine::spawn(
      [](RecentsView* self, widgets::ModalContext modal, std::string title, std::optional<std::string> second,
         std::string number) -> engine::Task<void> {
        // The dialog's builder shares ownership of the texts, so it needs no access to the view.
        const std::shared_ptr<const AppLocalizations> texts = self->actions_.texts;
        engine::Task<std::optional<std::string>> dialog = widgets::showAppDialog<std::string>(
            modal,
            [texts, title, second](engine::DialogHandle handle) -> Gtk::Widget* {
              auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
              auto* heading =
                  Gtk::make_managed<Gtk::Label>(PhoneNumberService::nameOrNumberForDisplay(title));
              theme::applyTextRole(*heading, theme::TextRole::titleLarge);
              heading->set_halign(Gtk::ALIGN_START);
              column->pack_start(*heading, Gtk::PACK_SHRINK);
              if (second)
                column->pack_start(*Gtk::make_managed<widgets::PhoneNumberText>(*second), Gtk::PACK_SHRINK);
              auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
              buttons->set_halign(Gtk::ALIGN_END);
              auto* message = Gtk::make_managed<Gtk::Button>();
              widgets::setGlyphAndLabel(*message, widgets::Glyph::chatCircleText, 16, texts->commonMessage());
              message->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
              widgets::setAutomationId(*message, "phone.recents.dialog.message");
              // The value is wrapped as std::string, the type asked of showAppDialog; a bare
              // literal would be stored in the std::any as a character pointer.
              message->signal_clicked().connect([handle] { handle.close(std::any(std::string("message"))); });
              auto* call = Gtk::make_managed<Gtk::Button>();
              widgets::setGlyphAndLabel(*call, widgets::Glyph::phone, 16, texts->commonCall());
              call->get_style_context()->add_class(std::string(theme::css::kFilledButton));
              widgets::setAutomationId(*call, "phone.recents.dialog.call");
              call->signal_clicked().connect([handle] { handle.close(std::any(std::string("call"))); });
              buttons->pack_start(*message, Gtk::PACK_SHRINK);
              buttons->pack_start(*call, Gtk::PACK_SHRINK);
              column->pack_start(*buttons, Gtk::PACK_SHRINK);
              column->show_all();
              call->grab_focus();
              return column;
            },
            widgets::AppDialogOptions{.accessibleTitle = title});
        // An empty result equals neither word below, so a dialog closed without a choice does
        // nothing.
        const std::optional<std::string> choice = co_await std::move(dialog);
        // The number goes on as the call recorded it; the formatted form is only for display.
        if (choice == "call") self->actions_.call(*self, number);
        if (choice == "message") self->actions_.message(number);
      }(this, modal, title, who.contactId ? std::optional(formatted) : std::nullopt, number),
      alive_, "recents call dialog");
}

}  // namespace velmora::phone
