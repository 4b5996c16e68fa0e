/*
 * Merges device and service contacts into one sorted list, shows it below the default AI numbers,
 * and opens a card per contact that closes with a short string naming the choice. Providers feed
 * merged_ and the AI numbers; render() filters both by query_ into shown_, shownAi_ and entries_,
 * and the row callbacks find their data through those vectors. A new merged_ must therefore be
 * followed by render() before the list asks for a row. render() compares with looks_, the record
 * of what the rows show, and empties it whenever it drops the rows.
 */
#include "clientcore/features/phone/widgets/contacts_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/lazy_rows.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::phone {
namespace {

constexpr const char* kLog = "Contacts";

// Works byte by byte. The search compares text folded here on both sides, so names and e-mails
// must go through it as the query does.
std::string lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char of a non-ASCII letter can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The key under which two spellings of one number meet: the last ten characters, so "12025550143"
// and "2025550143" both give "2025550143". Numbers of seven to nine characters are kept whole and
// meet only an identical one; shorter ones get no key.
std::optional<std::string> listKey(const std::string& digits) {
  if (digits.size() < 7) return std::nullopt;
  return digits.size() >= 10 ? digits.substr(digits.size() - 10) : digits;
}

std::string titleOf(const std::string& name) { return PhoneNumberService::nameOrNumberForDisplay(name); }

// The divider under a contact starts under its name, past the avatar.
constexpr int kAvatarIndent = 72;

// What a contact's row changes when it shows another contact.
constexpr const char* kPartsKey = "velmora-contact-row";

// Borrowed pointers: both widgets are managed and belong to their containers. contactRow()
// attaches one of these to the tile, and rebindEntry() gets it back under the same key.
struct ContactRowParts {
  widgets::AppListTile* tile = nullptr;
  widgets::ContactAvatar* avatar = nullptr;
};

// The number the avatar and the subtitle show (the first as stored), or empty.
std::string firstNumber(const CachedContact& contact) {
  return contact.originalPhoneNumbers().empty() ? "" : contact.originalPhoneNumbers().front();
}

std::string contactSubtitle(const AppLocalizations& t, const CachedContact& contact) {
  const std::string first = firstNumber(contact);
  // The first stored number wins, then the first e-mail, then a fixed text, so the line is filled
  // even for a contact that has only a name.
  return !first.empty()              ? PhoneNumberService::formatForDisplayLtr(first)
         : !contact.emails().empty() ? contact.emails().front()
                                     : t.phoneContactsviewNoContactInfo();
}

// Every type other than "SPEAK_WITH_AI" gets the recorder's title. render() filters by this same
// title, so the search matches the words the row shows.
std::string aiTitle(const AppLocalizations& t, const AINumberEntry& entry) {
  return entry.type == "SPEAK_WITH_AI" ? t.firstRunCapabilityAiAssistant()
                                       : t.firstRunCapabilityMeetingRecorder();
}

// What the user's caller ids allow from a contact's card: whether they loaded, and whether one may call or
// text (else whether one is blocked).
struct CardAccess {
  // While this is false the other two are false as well, since openCard() derives them from the
  // loaded data. The card then lists the numbers with neither buttons nor a hint.
  bool loaded = false;
  bool eligible = false;
  // Set only when eligible is false; it picks which of the two hints the card shows.
  bool blocked = false;
};

// One of the contact's numbers, with message and call while a caller id may be used.
Gtk::Widget* numberRow(const AppLocalizations& t, const std::string& number, bool eligible,
                       engine::DialogHandle handle) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  // The fixed minimum height keeps the rows equally tall whether or not they carry buttons; -1
  // leaves the width to the layout.
  row->set_size_request(-1, 48);
  auto* text = Gtk::make_managed<widgets::PhoneNumberText>(PhoneNumberService::formatForDisplay(number));
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  if (eligible) {
    // The third item of each tuple is the prefix of the card's result. openCard() tests for the
    // same "message:" and "call:", so a change here has to be made there too.
    for (const auto& [glyph, label, action] :
         {std::tuple{widgets::Glyph::chatCircleText, t.commonMessage(), std::string("message:")},
          std::tuple{widgets::Glyph::phone, t.commonCall(), std::string("call:")}}) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      widgets::setGlyphOnly(*button, glyph, 20, label);
      button->get_style_context()->add_class(std::string(theme::css::kIconButton));
      // Drops the prefix's colon: "message:" becomes "phone.contactCard.message".
      widgets::setAutomationId(*button, "phone.contactCard." + action.substr(0, action.size() - 1));
      // The result is put together now and held by value, for example "call:+12025550143", because
      // the loop's variables and the caller's number are only references that may be gone when the
      // click comes.
      button->signal_clicked().connect(
          [handle, result = action + number] { handle.close(std::any(result)); });
      row->pack_start(*button, Gtk::PACK_SHRINK);
    }
  }
  return row;
}

// Edit and delete, for a contact kept in the app.
Gtk::Widget* manualActions(const AppLocalizations& t, engine::DialogHandle handle) {
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_homogeneous(true);
  auto* edit = Gtk::make_managed<Gtk::Button>(t.commonEdit());
  edit->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  widgets::setAutomationId(*edit, "phone.contactCard.edit");
  // The dialog is opened for a std::string result, so the any is given a real std::string; a bare
  // literal would store a const char* instead.
  edit->signal_clicked().connect([handle] { handle.close(std::any(std::string("edit"))); });
  auto* remove = Gtk::make_managed<Gtk::Button>(t.commonDelete());
  remove->get_style_context()->add_class(std::string(theme::css::kTextButton));
  remove->get_style_context()->add_class(std::string(theme::css::kDangerText));
  widgets::setAutomationId(*remove, "phone.contactCard.delete");
  remove->signal_clicked().connect([handle] { handle.close(std::any(std::string("delete"))); });
  buttons->pack_start(*edit);
  buttons->pack_start(*remove);
  return buttons;
}

// The contact's card: its name, its numbers, its addresses, and its own actions; each choice closes it.
Gtk::Widget* contactCard(const AppLocalizations& t, const CachedContact& contact, CardAccess access,
                         engine::DialogHandle handle) {
  // Built once from the values passed in; the card does not follow later changes of the contact or
  // of the caller ids.
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* heading = Gtk::make_managed<Gtk::Label>(titleOf(contact.displayName()));
  theme::applyTextRole(*heading, theme::TextRole::titleLarge);
  heading->set_halign(Gtk::ALIGN_START);
  widgets::markHeading(*heading);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  // The hint explains missing buttons, so it needs a number to act on and loaded caller ids.
  // Before they have loaded it would claim that none exists, when that is not yet known.
  if (!contact.originalPhoneNumbers().empty() && access.loaded && !access.eligible) {
    auto* hint = Gtk::make_managed<Gtk::Label>(access.blocked ? t.prepaidCallerIdNoneEligible()
                                                              : t.phoneKeypadviewNoVerifiedCallerId());
    hint->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    hint->set_halign(Gtk::ALIGN_START);
    hint->set_line_wrap(true);
    column->pack_start(*hint, Gtk::PACK_SHRINK);
  }
  for (const std::string& number : contact.originalPhoneNumbers())
    column->pack_start(*numberRow(t, number, access.eligible, handle), Gtk::PACK_SHRINK);
  if (!contact.emails().empty()) {
    column->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    for (const std::string& email : contact.emails()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*widgets::makeGlyph(widgets::Glyph::envelopeSimple, 18), Gtk::PACK_SHRINK);
      auto* address = Gtk::make_managed<Gtk::Label>(email);
      address->set_halign(Gtk::ALIGN_START);
      // Addresses have no button of their own; being selectable lets the user copy them.
      address->set_selectable(true);
      row->pack_start(*address, Gtk::PACK_EXPAND_WIDGET);
      column->pack_start(*row, Gtk::PACK_SHRINK);
    }
  }
  // Only contacts kept in the app get edit and delete, so edit() and remove() are reached from the
  // card for those alone.
  if (contact.isManual()) {
    column->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    column->pack_start(*manualActions(t, handle), Gtk::PACK_SHRINK);
  }
  // GTK 3 widgets start hidden, so the whole tree is shown once everything has been packed.
  column->show_all();
  return column;
}

}  // namespace

// Works in two passes over the numbers, device contacts first, then the service's. `order`
// remembers when each key was first seen and `byKey` who owns it now, so a takeover by the service
// keeps the key's position.
std::vector<CachedContact> mergedContacts(const ContactsCacheState& cache) {
  std::vector<std::string> order;
  // Points into the lists of `cache`; the contacts are copied into `merged` before the function
  // returns.
  std::unordered_map<std::string, const CachedContact*> byKey;
  for (const CachedContact& contact : cache.contacts()) {
    for (const std::string& number : contact.phoneNumbers()) {
      const std::optional<std::string> key = listKey(number);
      // Among device contacts the first one with a number keeps it.
      if (!key || byKey.contains(*key)) continue;
      order.push_back(*key);
      byKey[*key] = &contact;
    }
  }
  for (const CachedContact& contact : cache.serverContacts()) {
    for (const std::string& number : contact.phoneNumbers()) {
      const std::optional<std::string> key = listKey(number);
      if (!key) continue;
      if (!byKey.contains(*key)) order.push_back(*key);
      // Overwrites without a check, so the service's contact replaces a device contact, and among
      // service contacts the last one wins. A device contact that loses one of two numbers is
      // still listed through the other.
      byKey[*key] = &contact;
    }
  }
  std::vector<CachedContact> merged;
  std::unordered_set<std::string> taken;
  for (const std::string& key : order) {
    const CachedContact* contact = byKey[key];
    // A contact owning several keys turns up once for each; insert().second is true only for the
    // first, so one with three numbers is still added once.
    if (taken.insert(contact->id()).second) merged.push_back(*contact);
  }
  // A contact without numbers has no key and never entered `order`. The service's contacts of that
  // sort are added here; device contacts without a number stay out of the list.
  for (const CachedContact& contact : cache.serverContacts()) {
    if (contact.phoneNumbers().empty() && taken.insert(contact.id()).second) merged.push_back(contact);
  }
  // Stable, so names that are equal apart from case keep the order in which they were merged
  // instead of swapping places from one rebuild to the next.
  std::stable_sort(merged.begin(), merged.end(), [](const CachedContact& a, const CachedContact& b) {
    return lower(a.displayName()) < lower(b.displayName());
  });
  return merged;
}

// The query must already be lower-cased, since only the contact's side is folded here. Numbers are
// compared as stored: with "+1 202-555-0143", the query "202-555" matches and "202555" does not.
bool contactMatches(const CachedContact& contact, const std::string& query) {
  if (query.empty()) return true;
  if (lower(contact.displayName()).find(query) != std::string::npos) return true;
  for (const std::string& number : contact.originalPhoneNumbers())
    if (number.find(query) != std::string::npos) return true;
  for (const std::string& email : contact.emails())
    if (lower(email).find(query) != std::string::npos) return true;
  return false;
}

// ref_ is built from the member actions_, not the parameter, which has been moved from by then.
// This relies on actions_ being declared before ref_ in the class, as members are initialized in
// that order.
ContactsView::ContactsView(PhoneActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), actions_(std::move(actions)), ref_(*actions_.container) {
  const AppLocalizations& t = *actions_.texts;
  widgets::setAutomationId(*this, "phone.contacts");
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header->set_margin_start(16);
  header->set_margin_end(16);
  header->set_margin_top(8);
  header->set_margin_bottom(8);
  search_ = Gtk::make_managed<widgets::AppTextField>(
      actions_.texts, widgets::AppTextFieldOptions{.hint = t.phoneContactsviewSearchContacts(),
                                                   .inputAction = widgets::InputAction::search,
                                                   .clearButton = true,
                                                   .onChanged =
                                                       [this](const std::string& text) {
                                                         // The text is captured by value because it is used
                                                         // only when the timer fires. An emptied field gives
                                                         // an empty query, which matches everything.
                                                         debounce_.start(std::chrono::milliseconds(200),
                                                                         [this, text] {
                                                                           query_ = lower(text);
                                                                           render();
                                                                         });
                                                       },
                                                   .prefixIcon = widgets::Glyph::magnifyingGlass,
                                                   .autocorrect = false,
                                                   .suggestions = false});
  widgets::setAutomationId(*search_, "phone.contacts.search");
  header->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
  auto* add = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*add, widgets::Glyph::userPlus, 20, t.phoneContactsviewAddContact());
  add->get_style_context()->add_class(std::string(theme::css::kIconButton));
  add->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAutomationId(*add, "phone.addContact");
  add->signal_clicked().connect([this] { actions_.context.router().push(routes::contactsAdd.str()); });
  header->pack_start(*add, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);
  // This callback and the ones set below receive only a position and resolve it through entries_,
  // so they are valid only while entries_, shown_, shownAi_ and merged_ belong to the same
  // render().
  rows_ = Gtk::make_managed<widgets::LazyRows>([this](std::size_t index) { return entryRow(index); });
  rows_->setRowKey([this](std::size_t index) { return entryKey(index); });
  // A contact's row that scrolls away is handed to the next contact, which shows itself in it.
  rows_->setRecycling([this](std::size_t index) { return entryKind(index); },
                      [this](Gtk::Widget& row, std::size_t index) { return rebindEntry(row, index); });
  rows_->setPadding(widgets::Insets{16, 0, 16, 24});
  widgets::setAutomationId(*rows_, "phone.contacts.list");
  // No horizontal scrolling, so the rows have to fit the width of the page.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.set_hexpand(true);
  scroller_.set_vexpand(true);
  scroller_.add(*rows_);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()),
                      [this](const ContactsCacheState& cache) {
                        // shown_ holds positions in merged_, and these are stale as soon as
                        // merged_ is replaced; render() follows directly to make them anew.
                        merged_ = mergedContacts(cache);
                        render();
                      });
  // The value passed in is ignored because render() reads the provider itself. merged_ does not
  // depend on the AI numbers and is left as it is.
  engine::watchWidget(ref_, aiNumbersProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<AINumbersData>&) { render(); });
  // render() reads merged_ but does not fill it, so the first merge has to come before the first
  // render.
  merged_ = mergedContacts(actions_.container->read(contactsCacheProvider));
  render();
  show_all();
  // Puts the sync off until the main loop is idle, after the page has been constructed. A
  // connect_once handler is not disconnected when the view is destroyed, so it checks the lifetime
  // token before it touches `this`.
  Glib::signal_idle().connect_once([this, alive = alive_.lifetime()] {
    if (!alive.expired()) refresh();
  });
}

// Starts both syncs without waiting for either. Their results are not read here; the list changes
// when contactsCacheProvider reports a new state.
void ContactsView::refresh() {
  ContactsCacheService& cache = actions_.container->read(contactsCacheProvider.notifier());
  engine::spawn(cache.syncContacts(), alive_, "device contacts");
  engine::spawn(ContactSync::syncContactsWithServer(*actions_.container), alive_, "server contacts");
}

void ContactsView::renderSoon() {
  // From a control of the replacement that render() destroys: after its handler has returned.
  queuedRender_.request();
}

// Rebuilds the shown vectors from scratch and ends in one of four states: a skeleton, the empty
// page, "nothing found", or rows. The first three return early with no rows in the list.
void ContactsView::render() {
  const AppLocalizations& t = *actions_.texts;
  const ContactsCacheState cache = actions_.container->read(contactsCacheProvider);
  const engine::AsyncValue<AINumbersData> ai = actions_.container->read(aiNumbersProvider);
  // All default AI numbers are taken first and filtered only further down, so the check for an
  // empty page can tell "there is nothing" from "nothing matches the search".
  shownAi_.clear();
  if (const AINumbersData* data = ai.valueOrNull())
    for (const AINumberEntry& entry : data->numbers)
      if (entry.isDefault) shownAi_.push_back(entry);
  shown_.clear();
  entries_.clear();
  if (merged_.empty() && shownAi_.empty()) {
    // The empty page waits until the cache has loaded and the AI numbers are past their first
    // load. A reload that still holds an earlier value does not bring the skeleton back, and a
    // failed load does not hold the page up.
    if (cache.isLoaded() && !(ai.isLoading() && !ai.hasValue())) {
      auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
          .icon = widgets::Glyph::addressBook,
          .title = t.phoneContactsviewNoContactsAvailable(),
          .message = t.phoneContactsEmptyBodyNoSync(),
          .actionLabel = t.phoneContactsviewAddContact(),
          .onAction = [this] { actions_.context.router().push(routes::contactsAdd.str()); },
          .actionIcon = widgets::Glyph::userPlus,
          .padding = widgets::Insets::all(8)});
      widgets::setAutomationId(*empty, "phone.contacts.empty");
      rows_->setReplacement(empty);
    } else {
      rows_->setReplacement(Gtk::make_managed<widgets::GroupedRowsSkeleton>(widgets::GroupedRowsOptions{
          .rowsPerCard = {6}, .leadingSize = 40, .dividerIndent = kAvatarIndent}));
    }
    // looks_ must describe the rows the list really holds. Left filled after setCount(0), it would
    // make the next comparison treat dropped rows as still there.
    looks_.clear();
    rows_->setCount(0);
    return;
  }
  // Stores positions, not copies, and walks merged_ in order, so the filtered list stays sorted
  // without another sort.
  for (std::size_t i = 0; i < merged_.size(); ++i)
    if (contactMatches(merged_[i], query_)) shown_.push_back(i);
  // The predicate returns true for entries to drop: those where a query is set and neither the
  // title nor the number contains it.
  std::erase_if(shownAi_, [this, &t](const AINumberEntry& entry) {
    return !query_.empty() && lower(aiTitle(t, entry)).find(query_) == std::string::npos &&
           entry.number.find(query_) == std::string::npos;
  });
  if (shown_.empty() && shownAi_.empty()) {
    // The message quotes the field's text, not query_, which is lower-cased: "Ann " is shown as
    // "Ann" while the search itself ran with "ann ".
    const std::string typed = search_ ? utils::trimmedCopy(search_->text()) : "";
    auto* none = Gtk::make_managed<widgets::EmptyState>(
        widgets::EmptyStateOptions{.icon = widgets::Glyph::magnifyingGlass,
                                   .title = t.phoneContactsviewNoContactsFoundFor(typed),
                                   .secondaryActionLabel = t.commonClear(),
                                   .onSecondaryAction =
                                       [this] {
                                         // A timer still pending holds the old text and would put
                                         // it back into query_ after the reset.
                                         debounce_.cancel();
                                         search_->controller().setText("");
                                         // Cleared here as well, so the full list returns with the
                                         // queued render instead of after the search delay.
                                         query_.clear();
                                         renderSoon();
                                       },
                                   .padding = widgets::Insets::all(8)});
    widgets::setAutomationId(*none, "phone.contacts.noResults");
    rows_->setReplacement(none);
    looks_.clear();
    rows_->setCount(0);
    return;
  }
  // With two AI numbers and three contacts, entries_ becomes header, two AI rows, header, three
  // contact rows: seven entries. The second contact is then entry 5 with index 1, its position in
  // shown_. A header's index is unused.
  if (!shownAi_.empty()) {
    entries_.push_back({EntryKind::aiHeader, 0});
    for (std::size_t i = 0; i < shownAi_.size(); ++i) entries_.push_back({EntryKind::aiNumber, i});
  }
  if (!shown_.empty()) {
    // The contacts get a header only to set them apart from the AI card above; alone on the page
    // they have none.
    if (!shownAi_.empty()) entries_.push_back({EntryKind::contactsHeader, 0});
    for (std::size_t i = 0; i < shown_.size(); ++i) entries_.push_back({EntryKind::contact, i});
  }
  // The rows of entries that look as they did stay; the others are built anew.
  std::vector<Look> looks = entryLooks();
  const widgets::RowChanges changes =
      widgets::rowChanges(looks_, looks, [](const Look& look) { return std::string_view(look.key); });
  looks_ = std::move(looks);
  rows_->setReplacement(nullptr);
  // Comes last because rows built for the changes call back into entryRow(), which reads the new
  // entries_.
  rows_->apply(changes);
}

// A header's look is its key alone. For the other kinds, place and content count too, so an entry
// can keep its key and still need a new row.
std::vector<ContactsView::Look> ContactsView::entryLooks() const {
  std::vector<Look> looks;
  looks.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    Look look{.key = entryKey(i)};
    if (entry.kind == EntryKind::aiNumber) {
      look.place = widgets::groupedPlace(entry.index, shownAi_.size());
      look.ai = shownAi_[entry.index];
    } else if (entry.kind == EntryKind::contact) {
      // The place depends on the neighbours: when a contact is added below the last one, the
      // former last row changes its place and is rebuilt although its contact is the same.
      look.place = widgets::groupedPlace(entry.index, shown_.size());
      // A full copy, because looks_ outlives this merged_. A position or pointer would lead to the
      // new data and hide the very change the comparison is meant to find.
      look.contact = merged_[shown_[entry.index]];
    }
    looks.push_back(std::move(look));
  }
  return looks;
}

// Names an entry by what it stands for and not by its position, so a contact that moves in the
// list is still recognized. The prefixes keep a contact's id from meeting an equal AI number, and
// an index past the end gives an empty key.
std::string ContactsView::entryKey(std::size_t index) const {
  if (index >= entries_.size()) return {};
  const Entry& entry = entries_[index];
  switch (entry.kind) {
    case EntryKind::aiHeader:
      return "header:ai";
    case EntryKind::contactsHeader:
      return "header:contacts";
    case EntryKind::aiNumber:
      return "ai:" + shownAi_[entry.index].number;
    case EntryKind::contact:
      return "contact:" + merged_[shown_[entry.index]].id();
  }
  return {};
}

// Builds a new row for one entry. Unlike entryKey(), it throws for an index past the end, through
// at().
Gtk::Widget* ContactsView::entryRow(std::size_t index) {
  const AppLocalizations& t = *actions_.texts;
  const Entry& entry = entries_.at(index);
  Gtk::Widget* row = nullptr;
  switch (entry.kind) {
    case EntryKind::aiHeader:
    case EntryKind::contactsHeader: {
      // The contacts header stands below the AI card, so it gets an inset of 16 where the first
      // header gets 8.
      const bool ai = entry.kind == EntryKind::aiHeader;
      auto* header = Gtk::make_managed<widgets::AppSectionHeader>(
          ai ? t.appTitle() : t.phoneScreenTabContacts(), nullptr, widgets::Insets{4, ai ? 8 : 16, 4, 4});
      widgets::markHeading(*header);
      row = header;
      break;
    }
    case EntryKind::aiNumber:
      row = Gtk::make_managed<widgets::GroupedCardRow>(*aiRow(shownAi_[entry.index]),
                                                       widgets::groupedPlace(entry.index, shownAi_.size()),
                                                       widgets::kDividerIndentWithIcons);
      break;
    case EntryKind::contact:
      row = Gtk::make_managed<widgets::GroupedCardRow>(*contactRow(merged_[shown_[entry.index]]),
                                                       widgets::groupedPlace(entry.index, shown_.size()),
                                                       kAvatarIndent);
      break;
  }
  row->show_all();
  return row;
}

Gtk::Widget* ContactsView::aiRow(const AINumberEntry& entry) {
  const AppLocalizations& t = *actions_.texts;
  // The same test as in aiTitle(); the two must agree, or a row would pair one service's icon with
  // the other's title.
  const bool assistant = entry.type == "SPEAK_WITH_AI";
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = assistant ? widgets::Glyph::chatCircleText : widgets::Glyph::record,
             .iconColor = widgets::ThemeColor::role(assistant ? &theme::AppColors::brandViolet
                                                              : &theme::AppColors::brandPink),
             .title = aiTitle(t, entry),
             .subtitle = PhoneNumberService::formatForDisplayLtr(entry.number),
             .trailing = widgets::makeGlyph(widgets::Glyph::phone, 20),
             .onTap = [this, number = entry.number] { actions_.call(*this, number, false); }});
  widgets::setAutomationId(*tile, "phone.contacts.ai." + entry.type);
  return tile;
}

// Whatever is set here from the contact must also be set in rebindEntry(), or a recycled row would
// keep showing that part of the previous contact.
Gtk::Widget* ContactsView::contactRow(const CachedContact& contact) {
  const AppLocalizations& t = *actions_.texts;
  const std::string first = firstNumber(contact);
  // The first number identifies the avatar; the name stands in for it when the contact has none.
  // rebindEntry() makes the same choice.
  auto* avatar = Gtk::make_managed<widgets::ContactAvatar>(
      widgets::ContactAvatar::Options{.nameOrNumber = first.empty() ? contact.displayName() : first,
                                      .displayName = contact.displayName(),
                                      .size = 40});
  // The tap action holds a copy of the contact, since the reference passed in points into merged_,
  // which the next change of the cache replaces.
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.leading = avatar,
                                     .title = titleOf(contact.displayName()),
                                     .subtitle = contactSubtitle(t, contact),
                                     .onTap = [this, contact] { openCard(contact); },
                                     .subtitleMaxLines = 1});
  widgets::setAutomationId(*tile, "phone.contacts.row." + contact.id());
  widgets::keepRowParts(*tile, kPartsKey, new ContactRowParts{.tile = tile, .avatar = avatar});
  return tile;
}

// Contacts' rows differ only in their texts and action; the place in the card is the kind's.
std::string ContactsView::entryKind(std::size_t index) const {
  if (index >= entries_.size() || entries_[index].kind != EntryKind::contact) return {};
  // rebindEntry() changes texts, avatar and action but not the row's place, so a row may only go
  // to a contact with the same place.
  return "contact." +
         std::to_string(static_cast<int>(widgets::groupedPlace(entries_[index].index, shown_.size())));
}

// Returns false before anything has been changed when the row cannot be reused, so a refused row
// is left as it was.
bool ContactsView::rebindEntry(Gtk::Widget& row, std::size_t index) {
  auto* card = dynamic_cast<widgets::GroupedCardRow*>(&row);
  const std::string kind = entryKind(index);
  // An empty kind also covers indexes past the end and entries that are not contacts. That makes
  // the lookup through entries_ and shown_ further down valid.
  if (!card || kind.empty() || kind != "contact." + std::to_string(static_cast<int>(card->place())))
    return false;
  ContactRowParts* parts = nullptr;
  for (Gtk::Widget* child : card->get_children())
    if (auto* tile = dynamic_cast<widgets::AppListTile*>(child))
      parts = widgets::rowPartsOf<ContactRowParts>(*tile, kPartsKey);
  if (!parts) return false;
  const AppLocalizations& t = *actions_.texts;
  const CachedContact& contact = merged_[shown_[entries_[index].index]];
  const std::string first = firstNumber(contact);
  parts->avatar->setNameOrNumber(first.empty() ? contact.displayName() : first, contact.displayName());
  parts->tile->rebind(titleOf(contact.displayName()), contactSubtitle(t, contact), std::nullopt,
                      [this, contact] { openCard(contact); });
  widgets::setAutomationId(*parts->tile, "phone.contacts.row." + contact.id());
  return true;
}

// Reads the caller ids once, at the tap. `data` points into the local `numbers`, so only the three
// flags derived from it are passed on to the task.
void ContactsView::openCard(const CachedContact& contact) {
  const engine::AsyncValue<RegisteredNumbersData> numbers =
      actions_.container->read(registeredNumbersProvider);
  const RegisteredNumbersData* data = numbers.valueOrNull();
  const bool eligible = data && !selectableCallerIds(data->registeredNumbers).empty();
  const bool blocked = data && !eligible && !blockedCallerIds(data->registeredNumbers).empty();
  widgets::ModalContext modal{actions_.context.router().rootNavigator(), actions_.texts, *this};
  // The lambda captures nothing and takes everything as parameters. A coroutine copies its
  // parameters into its own frame, while captures live in the lambda object, which is a temporary
  // gone once this statement ends.
  engine::spawn(
      [](ContactsView* self, widgets::ModalContext modal, CachedContact contact, bool loaded, bool eligible,
         bool blocked) -> engine::Task<void> {
        // A shared copy of the texts, so the builder that is handed to the dialog does not have to
        // reach them through the view.
        const std::shared_ptr<const AppLocalizations> texts = self->actions_.texts;
        engine::Task<std::optional<std::string>> dialog = widgets::showAppDialog<std::string>(
            modal,
            [texts, contact, loaded, eligible, blocked](engine::DialogHandle handle) -> Gtk::Widget* {
              // The flags fill CardAccess in the order of its fields: loaded, eligible, blocked.
              // All three are bool, so a swap would compile without complaint.
              return contactCard(*texts, contact, {loaded, eligible, blocked}, handle);
            },
            widgets::AppDialogOptions{.accessibleTitle = contact.displayName()});
        const std::optional<std::string> choice = co_await std::move(dialog);
        // No value means the card was closed without a choice.
        if (!choice) co_return;
        // Cuts off the prefix, eight characters here and five for "call:", so
        // "message:+12025550143" passes on "+12025550143".
        if (choice->starts_with("message:")) self->actions_.message(choice->substr(8));
        if (choice->starts_with("call:")) self->actions_.call(*self, choice->substr(5));
        if (*choice == "edit") self->edit(contact);
        if (*choice == "delete") {
          engine::Task<void> removal = self->remove(contact);
          co_await std::move(removal);
        }
      }(this, modal, contact, data != nullptr, eligible, blocked),
      alive_, "contact card");
}

// Turns the cached contact into the form the edit page receives. The cached contact is read here
// only for plain numbers and addresses, so each number is labelled mobile and each address
// personal.
void ContactsView::edit(const CachedContact& contact) {
  const AppLocalizations& t = *actions_.texts;
  std::vector<ContactPhoneNumber> phones;
  for (const std::string& entered : contact.originalPhoneNumbers()) {
    // The number as the user stored it ("+" and all), so an edit that leaves it alone keeps its form.
    phones.emplace_back(entered, entered, t.phoneContactLabelMobile());
  }
  std::vector<ContactEmail> emails;
  for (const std::string& address : contact.emails())
    emails.emplace_back(address, t.phoneContactLabelPersonal());
  const ServerContact server(contact.id(), contact.displayName(), std::move(phones), std::move(emails),
                             std::nullopt, ServerContact::kManualSource);
  // The any holds its own copy of the contact, so the page does not depend on this function's
  // locals.
  actions_.context.router().push(routes::contactsEdit.str(), std::any(server));
}

// Takes the contact by value: the coroutine is suspended during the question and the delete, and a
// reference might not last that long.
engine::Task<void> ContactsView::remove(CachedContact contact) {
  const AppLocalizations& t = *actions_.texts;
  widgets::ModalContext modal{actions_.context.router().rootNavigator(), actions_.texts, *this};
  engine::Task<bool> asked = widgets::showAppConfirmDialog(
      modal,
      widgets::ConfirmDialog{.title = t.phoneContactsviewDeleteContact(),
                             .message = t.phoneContactsviewDeleteContactConfirmation(contact.displayName()),
                             .confirmLabel = t.phoneContactsDeleteContactAction(),
                             .destructive = true});
  // Any answer but a yes ends here, before the cache has been touched.
  if (!co_await std::move(asked)) co_return;
  // The delete is the cache's own work: the list follows it also when this view has gone meanwhile.
  engine::Task<void> deleting =
      actions_.container->read(contactsCacheProvider.notifier()).deleteContact(contact.id());
  // settle() hands a failure back as an outcome instead of letting it be thrown out of the
  // co_await, so it can be logged and shown to the user here.
  const engine::JobOutcome<void> answer = co_await engine::settle(std::move(deleting));
  if (answer.failed()) {
    devLog("Failed to delete contact", kLog,
           {.level = LogLevel::warn, .error = engine::describeException(answer.error())});
    widgets::AppNotificationOverlay::show(*this, t.phoneContactsviewFailedToDeleteContact(), true);
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.phoneContactsviewContactDeleted(), false, true);
}

}  // namespace velmora::phone
