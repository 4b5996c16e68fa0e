/*
 * Draws the account's registered numbers as a card of rows and runs the actions started from them,
 * such as adding, removing, restoring and caller-id verification. Three provider watches lead to
 * render, which rebuilds the parts around the card and reduces each number to a RowLook;
 * applyLooks compares these looks with shown_ and hands the row list only the changes. The row
 * callbacks read shown_ by index, so shown_ must be replaced before the changes are applied.
 * Buttons spawn coroutines with alive_, and those take the number by value because its row may
 * show another one while they wait.
 */
#include "clientcore/features/numbers/registered_numbers_section.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string_view>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/number_receptionist_line.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/row_parts.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/numbers/caller_id_verification_dialogs.h"
#include "clientcore/features/numbers/number_release_dialogs.h"
#include "clientcore/features/numbers/state/registered_number_writes.h"
#include "clientcore/features/numbers/state/registered_numbers_rules.h"
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::numbers {

namespace {

namespace css = theme::css;

constexpr std::string_view kLogger = "RegisteredNumbers";

Gtk::Label* text(const std::string& value, theme::TextRole role, std::string_view color) {
  return widgets::makeDomainLabel(value, role, color);
}

Gtk::Button* textButton(const std::string& label, const std::string& name) {
  auto* made = Gtk::make_managed<Gtk::Button>(label);
  made->get_style_context()->add_class(std::string(css::kTextButton));
  made->set_halign(Gtk::ALIGN_START);
  made->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAutomationId(*made, name);
  return made;
}

Gtk::Button* iconButton(widgets::Glyph glyph, const std::string& tooltip, const std::string& name) {
  auto* made = Gtk::make_managed<Gtk::Button>();
  widgets::setGlyphOnly(*made, glyph, 20, tooltip);
  made->get_style_context()->add_class(std::string(css::kIconButton));
  widgets::setAutomationId(*made, name);
  made->set_valign(Gtk::ALIGN_CENTER);
  return made;
}

// A 20 px icon and a small text in one tone, with an optional action after them.
Gtk::Box* statusLine(widgets::Glyph glyph, const std::string& value, std::string_view tone,
                     std::string_view textTone, const std::string& name) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Image* icon = widgets::makeGlyph(glyph, 20);
  icon->get_style_context()->add_class(std::string(tone));
  line->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label* label = text(value, theme::TextRole::bodySmall, textTone);
  label->set_valign(Gtk::ALIGN_CENTER);
  line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  widgets::setAutomationId(*line, name);
  return line;
}

// cardRow attaches a row's NumberRowParts under this key and rebindRow looks them up by it, so
// both must use the same one.
constexpr const char* kPartsKey = "velmora-registered-number-row";

// The caller-id line's action: the code of a pending verification, else a verification to start.
const char* callerIdActionOf(const ProfileRegisteredNumber& number) {
  // The suffix ends the button's automation id and is also part of rowKind, so its cases must
  // match the buttons that callerIdRow builds. Any status other than "pending" and "verified"
  // counts as still to be verified.
  if (number.outboundStatus == "pending") return ".entercode";
  return number.outboundStatus != "verified" ? ".verify" : "";
}

// Keeps only the alphanumeric characters of the purchase id, or of the number when there is no
// purchase: "ab-12" gives "numbers.row.ab12" and "+1 555" gives "numbers.row.1555". The ids of the
// row's buttons and lines are this name plus a suffix.
std::string rowName(const ProfileRegisteredNumber& number) {
  std::string id;
  for (const char c : number.purchaseId.value_or(number.number)) {
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // may hold for bytes outside ASCII.
    if (std::isalnum(static_cast<unsigned char>(c))) id.push_back(c);
  }
  return "numbers.row." + id;
}

}  // namespace

RegisteredNumbersSection::RegisteredNumbersSection(std::shared_ptr<const AppLocalizations> texts,
                                                   engine::Router& router,
                                                   engine::ProviderContainer& container,
                                                   RegisteredNumbersSectionOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      router_(router),
      container_(container),
      options_(std::move(options)),
      ref_(container) {
  widgets::setAutomationId(*this, "numbers.registered");
  widgets::setAutomationId(rows_, "numbers.registered.rows");
  // The recycling callbacks are set and the parts packed before the watches below are registered,
  // so that a render finds everything in place whenever the first one comes.
  rows_.setRecycling([this](std::size_t index) { return rowKind(index); },
                     [this](Gtk::Widget& row, std::size_t index) { return rebindRow(row, index); });
  set_spacing(8);
  // Shown by render alone: an empty part would still take the spacing.
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&top_, &card_, &bottom_, &rows_, &add_})
    part->set_no_show_all(true);
  card_.pack_start(rows_, Gtk::PACK_SHRINK);
  card_.pack_start(add_, Gtk::PACK_SHRINK);
  pack_start(top_, Gtk::PACK_SHRINK);
  pack_start(card_, Gtk::PACK_SHRINK);
  pack_start(bottom_, Gtk::PACK_SHRINK);
  // The three watches ignore the value they are handed: render reads the providers itself, so a
  // change in one of them is drawn together with the current state of the others.
  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<RegisteredNumbersData>&) { render(); });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { render(); });
  // A keep or restore runs for the whole account (the plan tab's may be the one running).
  engine::watchWidget(ref_, numberRestoreProvider, GTK_WIDGET(gobj()),
                      [this](const NumberRestoreState&) { render(); });
}

void RegisteredNumbersSection::render() {
  // The card's rows stay where they are: only the parts around them are built again.
  widgets::clear(top_);
  // add_ must be emptied even when no data follows: showCard then returns early, and an old add
  // row left here would keep the card visible through the test at the end of render.
  widgets::clear(add_);
  widgets::clear(bottom_);
  // Error and data can come together. An error with data gives the failure view and the rows, an
  // error without data gives the failure alone, and loading with earlier data keeps the rows
  // without a skeleton.
  const engine::AsyncValue<RegisteredNumbersData> value = ref_.read(registeredNumbersProvider);
  const RegisteredNumbersData* data = value.valueOrNull();
  if (value.hasError()) {
    // Above the numbers it had, or in their place.
    auto* failure = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { ref_.invalidate(registeredNumbersProvider); }, *texts_,
        widgets::RecoveryErrorOptions{.padding = widgets::Insets::all(16), .page = data == nullptr});
    top_.pack_start(*failure, Gtk::PACK_SHRINK);
  } else if (!data) {
    top_.pack_start(*skeleton(), Gtk::PACK_SHRINK);
  }
  // Runs after the failure view is packed, because showCard appends its header and status to the
  // same top_ and the failure has to stand above them. It is called with null as well, to take old
  // rows away.
  showCard(data);
  // show_all on a slot itself would do nothing, as the slots are marked no-show-all. So the
  // children are shown one by one, and the slot is visible only if it has any, which keeps an
  // empty slot from taking up spacing.
  for (Gtk::Box* slot : {&top_, &add_, &bottom_}) {
    for (Gtk::Widget* child : slot->get_children()) child->show_all();
    slot->set_visible(!slot->get_children().empty());
  }
  // card_ cannot be tested like the slots: rows_ and add_ are its permanent children, so its child
  // list is never empty. What they hold decides instead, and an account without numbers, which
  // gets neither rows nor an add row, shows no card.
  card_.set_visible(!shown_.empty() || !add_.get_children().empty());
}

Gtk::Widget* RegisteredNumbersSection::skeleton() {
  return Gtk::make_managed<RegisteredNumbersSkeleton>(*texts_);
}

// Appends to top_, add_ and bottom_, which render has just cleared, and collects the rows as looks
// instead of widgets. Both ways out pass through applyLooks, so shown_ and the card agree
// afterwards.
void RegisteredNumbersSection::showCard(const RegisteredNumbersData* shown) {
  const AppLocalizations& t = *texts_;
  std::vector<RowLook> looks;
  // An empty list is still a change to apply: it removes the rows that an earlier value had put in
  // the card.
  if (!shown) {
    applyLooks(std::move(looks));
    return;
  }
  const RegisteredNumbersData& data = *shown;
  Gtk::Box* box = &top_;
  box->pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.profileYourRegisteredNumbers()),
                  Gtk::PACK_SHRINK);
  Gtk::Label* status =
      text(registeredNumbersStatusText(t, data), theme::TextRole::bodySmall, css::kTextSecondary);
  widgets::setAutomationId(*status, "numbers.registered.status");
  box->pack_start(*status, Gtk::PACK_SHRINK);
  // A requested purchase that cannot be shown does not stop the list: the note is added under the
  // status and the ordered rows follow as usual.
  const OrderedNumbers ordered = orderRegisteredNumbers(data, options_.requestedPurchaseId);
  if (ordered.requestedUnavailable) {
    Gtk::Label* note = text(t.rentalNumberUnavailable(), theme::TextRole::bodyMedium, css::kWarningText);
    widgets::setAutomationId(*note, "numbers.registered.unavailable");
    box->pack_start(*note, Gtk::PACK_SHRINK);
  }
  if (data.hasRegisteredNumbers()) {
    // The ordered rows are pointers, while shown_ outlives this call, so each look takes a copy of
    // its number. The key follows a number from one render to the next, by purchase id where it
    // has one. restoreIdle() is part of the look so that rows differ once a restore starts or
    // ends, and their buttons are built with the new sensitivity.
    for (const ProfileRegisteredNumber* number : ordered.rows)
      looks.push_back({.key = "number:" + number->purchaseId.value_or(number->number),
                       .number = *number,
                       .enabled = restoreIdle()});
    // The card's last row, always built (where the keyboard and the pointer find it at once).
    add_.pack_start(
        *Gtk::make_managed<widgets::GroupedCardRow>(*addRow(data.canAddMore()), widgets::GroupedPlace::last,
                                                    widgets::kDividerIndentPlain),
        Gtk::PACK_SHRINK);
  } else {
    widgets::EmptyStateOptions empty{.title = t.profileNoNumbersTitle(),
                                     .message = t.profileProfilescreenConnectYourPersonalNumbersTo(),
                                     .padding = {16, 8, 16, 8}};
    // Without room for another number the empty state has no button at all, whereas the add row of
    // a filled card stays in place and is only disabled.
    if (data.canAddMore()) {
      empty.actionLabel = t.profileAddNumberAction();
      empty.actionIcon = widgets::Glyph::plus;
      empty.onAction = [this] { engine::spawn(addNumber(), alive_, "add number"); };
    }
    auto* state = Gtk::make_managed<widgets::EmptyState>(std::move(empty));
    widgets::setAutomationId(*state, "numbers.registered.empty");
    bottom_.pack_start(*state, Gtk::PACK_SHRINK);
  }
  // Independent of the branch above, so this offer can follow either the rows or the empty state.
  // It takes both a free slot and an available "number_provision" service; the availability watch
  // renders again when the latter changes.
  if (data.remainingDIDSlots() > 0 &&
      ref_.read(serviceAvailabilityProvider).isAvailable("number_provision")) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    row->set_border_width(16);
    Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::phone, 24);
    icon->get_style_context()->add_class(std::string(css::kTonePrefix) +
                                         std::string(theme::iconToneName(AppIconTone::blue)));
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    lines->pack_start(*text(t.profileGetDedicatedNumber(), theme::TextRole::bodyLarge, css::kTextPrimary),
                      Gtk::PACK_SHRINK);
    lines->pack_start(*text(t.profileProfilescreenPurchaseAPhoneNumberForInbou(), theme::TextRole::bodySmall,
                            css::kTextSecondary),
                      Gtk::PACK_SHRINK);
    row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*widgets::makeGlyph(widgets::Glyph::caretRight, 20), Gtk::PACK_SHRINK);
    auto* card = Gtk::make_managed<widgets::AppCard>(
        *row, widgets::AppCardOptions{.padding = widgets::Insets::all(0),
                                      .onTap = [this] { router_.push(routes::profileSelectNumber); },
                                      .accessibleName = t.profileGetDedicatedNumber()});
    card->set_margin_top(8);
    widgets::setAutomationId(*card, "numbers.registered.get");
    bottom_.pack_start(*card, Gtk::PACK_SHRINK);
  }
  applyLooks(std::move(looks));
}

void RegisteredNumbersSection::applyLooks(std::vector<RowLook> looks) {
  // The rows that look as they did, in the same place of the card, stay. The add row closes the card.
  std::vector<std::pair<RowLook, widgets::GroupedPlace>> next;
  // The place is stored beside the look because it decides how the row is drawn: a row that moves
  // to another part of the group counts as changed even if its number is the same.
  next.reserve(looks.size());
  // The count includes the add row. Two numbers are placed as 0 and 1 of 3, which leaves the end
  // of the group to the add row that showCard builds as GroupedPlace::last. Moving the elements
  // out does not change looks.size(), so the count holds through the loop.
  for (std::size_t i = 0; i < looks.size(); ++i)
    next.emplace_back(std::move(looks[i]), widgets::groupedPlace(i, looks.size() + 1));
  // The changes are worked out against the old shown_, so this must come before the assignment
  // below. The lambda returns a view into the key and therefore has to take its argument by
  // reference; a copy would be gone before the view is read.
  const widgets::RowChanges changes =
      widgets::rowChanges(shown_, next, [](const auto& look) { return std::string_view(look.first.key); });
  // Replaced before apply, because rowKind, rebindRow and cardRow look up shown_ by the new index.
  // Applying first would give them the previous numbers.
  shown_ = std::move(next);
  rows_.apply(changes);
  rows_.set_visible(!shown_.empty());
}

// What a built row keeps so that rebindRow can show another number in it. The handlers in the head
// and the caller-id line read `number` through a reference to this struct when clicked, so it has
// to live as long as those buttons and is updated in place. The widgets belong to their containers
// and are only pointed to here; trailing, callerId and callerIdAction stay null when the row has
// no such part.
struct RegisteredNumbersSection::NumberRowParts {
  ProfileRegisteredNumber number;
  Gtk::Widget* row = nullptr;
  Gtk::Label* title = nullptr;
  Gtk::Label* shown = nullptr;
  Gtk::Button* trailing = nullptr;
  Gtk::Box* callerId = nullptr;
  Gtk::Button* callerIdAction = nullptr;
};

Gtk::Widget* RegisteredNumbersSection::cardRow(std::size_t index) {
  if (index >= shown_.size()) return nullptr;
  const auto& [look, place] = shown_[index];
  // On the heap, because handlers connected in numberRow capture a reference to the parts that
  // outlasts this call. The number must be set first, as numberRow reads it from here. The
  // dereference relies on showCard, which puts a number in every look it makes.
  auto* parts = new NumberRowParts{.number = *look.number};
  auto* row =
      Gtk::make_managed<widgets::GroupedCardRow>(*numberRow(*parts), place, widgets::kDividerIndentPlain);
  widgets::keepRowParts(*row, kPartsKey, parts);
  row->show_all();
  return row;
}

// Names the structure of a row. Two rows of one kind have the same widgets in the same place of
// the group and differ only in the texts, ids and number that rebindRow replaces.
std::string RegisteredNumbersSection::rowKind(std::size_t index) const {
  if (index >= shown_.size() || !shown_[index].first.number) return {};
  const ProfileRegisteredNumber& number = *shown_[index].first.number;
  // These rows get an empty kind because rebindRow updates none of the parts tested here, and the
  // schedule, keep and restore handlers hold their own copy of the number. The buttons that depend
  // on restoreIdle() are also found only in such rows. A new optional part of a row has to be
  // either excluded here or encoded below.
  if (scheduleRowPart(number) != ScheduleRowPart::none || number.isReleasing() ||
      !retentionLines(*texts_, number).empty() || retentionActionLabel(*texts_, number) ||
      showsReceptionistLine(number))
    return {};
  const std::optional<CallerIdLine> callerId = callerIdLine(number);
  return "number." + std::to_string(static_cast<int>(shown_[index].second)) + "." +
         (number.status == "pending" ? "pending"
          : number.isPrimary         ? "primary"
                                     : "") +
         "." + std::to_string(static_cast<int>(numberRowTrailing(number))) + "." +
         (callerId ? std::to_string(static_cast<int>(*callerId)) + callerIdActionOf(number) : "");
}

bool RegisteredNumbersSection::rebindRow(Gtk::Widget& row, std::size_t index) {
  // The list hands on only a row of the kind of row `index` (rowKind).
  auto* parts = widgets::rowPartsOf<NumberRowParts>(row, kPartsKey);
  if (!parts) return false;
  const ProfileRegisteredNumber& number = *shown_[index].first.number;
  // This assignment changes the copy that the click handlers read, so the trailing and caller-id
  // buttons act on the new number without being connected again.
  parts->number = number;
  const std::string name = rowName(number);
  widgets::setAutomationId(*parts->row, name);
  parts->title->set_text(widgets::shownTextStart(number.displayLabel(*texts_)).text);
  parts->shown->set_text(registeredNumberDisplay(number));
  // A trailing button exists only for remove and checkStatus, and the kind ensures that the old
  // and the new number have the same one, so testing for remove is enough to choose the suffix.
  if (parts->trailing)
    widgets::setAutomationId(
        *parts->trailing,
        name + (numberRowTrailing(number) == NumberRowTrailing::remove ? ".remove" : ".status"));
  if (parts->callerId) widgets::setAutomationId(*parts->callerId, name + ".callerid");
  // The action cannot be empty here: callerIdActionOf returns "" only for "verified", and
  // callerIdRow builds no button for that status.
  if (parts->callerIdAction)
    widgets::setAutomationId(*parts->callerIdAction, name + callerIdActionOf(number));
  return true;
}

Gtk::Widget* RegisteredNumbersSection::addRow(bool enabled) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_border_width(16);
  Gtk::Image* icon = widgets::makeGlyph(widgets::Glyph::plus, 20);
  icon->get_style_context()->add_class(std::string(css::kAccentText));
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*text(texts_->profileAddNumberAction(), theme::TextRole::bodyLarge,
                        enabled ? css::kAccentText : css::kTextDisabled),
                  Gtk::PACK_EXPAND_WIDGET);
  auto* target = Gtk::make_managed<widgets::TapTarget>();
  target->add(*row);
  target->setRole(widgets::TapTarget::Role::button);
  widgets::setAccessibleName(*target, texts_->profileAddNumberAction());
  widgets::setAutomationId(*target, "numbers.registered.add");
  target->setOnTap([this] { engine::spawn(addNumber(), alive_, "add number"); });
  // With no room left the row is disabled instead of left out, and its label was already given the
  // disabled colour above. The next render builds it again, so the state is never switched on an
  // existing row.
  target->setEnabled(enabled);
  return target;
}

// Reads the number from `parts` and writes back the widgets that rebindRow needs later. The
// schedule, retention and receptionist parts leave nothing in `parts`, since rows that have them
// are not rebound.
Gtk::Widget* RegisteredNumbersSection::numberRow(NumberRowParts& parts) {
  const ProfileRegisteredNumber& number = parts.number;
  const std::string name = rowName(number);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  row->set_border_width(16);
  widgets::setAutomationId(*row, name);
  parts.row = row;
  row->pack_start(*numberRowHead(parts, name), Gtk::PACK_SHRINK);
  addScheduleParts(*row, number, name);
  addRetentionParts(*row, number, name);
  if (Gtk::Widget* callerId = callerIdRow(parts, name)) row->pack_start(*callerId, Gtk::PACK_SHRINK);
  if (Gtk::Widget* receptionist = receptionistLine(number)) row->pack_start(*receptionist, Gtk::PACK_SHRINK);
  return row;
}

Gtk::Widget* RegisteredNumbersSection::numberRowHead(NumberRowParts& parts, const std::string& name) {
  const AppLocalizations& t = *texts_;
  const ProfileRegisteredNumber& number = parts.number;
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  parts.title = text(number.displayLabel(t), theme::TextRole::titleMedium, css::kTextPrimary);
  titleLine->pack_start(*parts.title, Gtk::PACK_SHRINK);
  // One badge at most: a pending number that is also primary shows only the pending one. rowKind
  // repeats this order, so the two must be changed together.
  if (number.status == "pending") {
    titleLine->pack_start(*Gtk::make_managed<widgets::AppStatusBadge>(widgets::AppStatusBadgeOptions{
                              .label = t.profileScreenNumberPendingBadge(),
                              .color = widgets::ThemeColor::role(&theme::AppColors::warning)}),
                          Gtk::PACK_SHRINK);
  } else if (number.isPrimary) {
    titleLine->pack_start(*Gtk::make_managed<widgets::AppStatusBadge>(
                              widgets::AppStatusBadgeOptions{.label = t.profileScreenNumberPrimaryBadge()}),
                          Gtk::PACK_SHRINK);
  }
  lines->pack_start(*titleLine, Gtk::PACK_SHRINK);
  auto* shown = Gtk::make_managed<widgets::PhoneNumberText>(registeredNumberDisplay(number));
  shown->get_style_context()->add_class(std::string(css::kTextSecondary));
  // Figures of one width by the stylesheet's class: rules of the row's own would be parsed for each row.
  theme::setCssClass(*shown, theme::kTabularClass);
  lines->pack_start(*shown, Gtk::PACK_SHRINK);
  parts.shown = shown;
  head->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  switch (numberRowTrailing(number)) {
    case NumberRowTrailing::remove: {
      Gtk::Button* remove =
          iconButton(widgets::Glyph::trash, t.profileRemoveNumberAction(), name + ".remove");
      // On the number the row shows now (a row handed on shows another).
      remove->signal_clicked().connect(
          [this, &parts] { engine::spawn(confirmDeleteNumber(parts.number), alive_, "remove number"); });
      head->pack_start(*remove, Gtk::PACK_SHRINK);
      parts.trailing = remove;
      break;
    }
    case NumberRowTrailing::checkStatus: {
      Gtk::Button* check =
          iconButton(widgets::Glyph::arrowClockwise, t.numberReleaseCheckStatus(), name + ".status");
      // Runs the same coroutine as the trash button: confirmDeleteNumber itself checks
      // isReleasing() and, for a purchased number, opens the status dialog instead of the
      // scheduling one. `parts` is a reference parameter, so the capture binds to the struct and
      // remains valid after this function returns.
      check->signal_clicked().connect(
          [this, &parts] { engine::spawn(confirmDeleteNumber(parts.number), alive_, "release status"); });
      head->pack_start(*check, Gtk::PACK_SHRINK);
      parts.trailing = check;
      break;
    }
    case NumberRowTrailing::none:
      break;
  }
  return head;
}

void RegisteredNumbersSection::addScheduleParts(Gtk::Box& row, const ProfileRegisteredNumber& number,
                                                const std::string& name) {
  const AppLocalizations& t = *texts_;
  switch (scheduleRowPart(number)) {
    case ScheduleRowPart::scheduleAction: {
      Gtk::Button* schedule = textButton(t.numberScheduleAction(), name + ".schedule");
      // Captures a copy of the number, unlike the head's buttons. That is enough here because a
      // row with schedule parts has an empty kind and is built anew when its look changes.
      schedule->signal_clicked().connect(
          [this, number] { engine::spawn(confirmDeleteNumber(number), alive_, "schedule release"); });
      row.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*schedule), Gtk::PACK_SHRINK);
      break;
    }
    case ScheduleRowPart::scheduledDetails: {
      // The dereference relies on scheduleRowPart giving scheduledDetails only for a number that
      // has a releaseSchedule.
      row.pack_start(*Gtk::make_managed<NumberReleaseScheduleDetails>(t, *number.releaseSchedule),
                     Gtk::PACK_SHRINK);
      if (offersScheduleKeep(number)) {
        Gtk::Button* keep = textButton(t.rentalKeepNumber(), name + ".keep");
        // The sensitivity is fixed when the button is built. When a keep or restore starts or
        // ends, the watch on numberRestoreProvider renders again and the changed look brings a new
        // button.
        keep->set_sensitive(restoreIdle());
        keep->signal_clicked().connect(
            [this, number] { engine::spawn(keepScheduled(number), alive_, "keep number"); });
        row.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*keep), Gtk::PACK_SHRINK);
      }
      break;
    }
    case ScheduleRowPart::none:
      break;
  }
}

void RegisteredNumbersSection::addRetentionParts(Gtk::Box& row, const ProfileRegisteredNumber& number,
                                                 const std::string& name) {
  const AppLocalizations& t = *texts_;
  if (number.isReleasing()) {
    row.pack_start(*text(t.numberReleasePending(), theme::TextRole::bodySmall, css::kWarningText),
                   Gtk::PACK_SHRINK);
  }
  // The notice above, these lines and the action below are decided separately, so a row can show
  // any combination of them. Each of the three also gives the row an empty kind in rowKind.
  for (const std::string& line : retentionLines(t, number)) {
    row.pack_start(*text(line, theme::TextRole::bodySmall, css::kTextSecondary), Gtk::PACK_SHRINK);
  }
  if (const std::optional<std::string> restore = retentionActionLabel(t, number)) {
    Gtk::Button* action = textButton(*restore, name + ".restore");
    // Gated like the keep button, since both actions go through numberRestoreProvider.
    action->set_sensitive(restoreIdle());
    action->signal_clicked().connect(
        [this, number] { engine::spawn(restoreNumber(number), alive_, "restore number"); });
    row.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*action), Gtk::PACK_SHRINK);
  }
}

// Returns null when the number has no caller-id line, and numberRow then packs nothing. The text
// follows callerIdLine while the button follows outboundStatus. As the two are chosen separately,
// rowKind records both.
Gtk::Box* RegisteredNumbersSection::callerIdRow(NumberRowParts& parts, const std::string& name) {
  const AppLocalizations& t = *texts_;
  const ProfileRegisteredNumber& number = parts.number;
  const std::optional<CallerIdLine> callerId = callerIdLine(number);
  if (!callerId) return nullptr;
  Gtk::Box* line = nullptr;
  switch (*callerId) {
    case CallerIdLine::blocked:
      line = statusLine(widgets::Glyph::warning, t.prepaidCallerIdNotEligibleStatus(), css::kWarningText,
                        css::kWarningText, name + ".callerid");
      break;
    case CallerIdLine::verified:
      line = statusLine(widgets::Glyph::checkCircle, t.profileOutboundVerified(), css::kSuccessText,
                        css::kSuccessText, name + ".callerid");
      break;
    case CallerIdLine::pending:
      line = statusLine(widgets::Glyph::clock, t.profileOutboundPending(), css::kTextSecondary,
                        css::kTextSecondary, name + ".callerid");
      break;
    case CallerIdLine::notVerified:
      line = statusLine(widgets::Glyph::info, t.profileOutboundNotVerified(), css::kTextSecondary,
                        css::kTextSecondary, name + ".callerid");
      break;
  }
  parts.callerId = line;
  if (number.outboundStatus == "pending") {
    Gtk::Button* enter = textButton(t.profileProfilescreenEnterCode(), name + ".entercode");
    // `parts` outlives this function, so the handler sees the number the row shows at the moment
    // of the click. verifyWithCode takes the string by value and keeps that number even if the row
    // is rebound while the dialog is open.
    enter->signal_clicked().connect(
        [this, &parts] { engine::spawn(verifyWithCode(parts.number.number), alive_, "enter code"); });
    line->pack_start(*enter, Gtk::PACK_SHRINK);
    parts.callerIdAction = enter;
  } else if (number.outboundStatus != "verified") {
    Gtk::Button* verify = textButton(t.commonVerify(), name + ".verify");
    verify->signal_clicked().connect(
        [this, &parts] { engine::spawn(startOutboundVerification(parts.number), alive_, "verify number"); });
    line->pack_start(*verify, Gtk::PACK_SHRINK);
    parts.callerIdAction = verify;
  }
  return line;
}

Gtk::Widget* RegisteredNumbersSection::receptionistLine(const ProfileRegisteredNumber& number) {
  if (!showsReceptionistLine(number)) return nullptr;
  // The receptionist feature draws the line unless the page gave its own.
  Gtk::Widget* line = nullptr;
  // The page's own callback takes precedence even if it returns null; the provider's factory is
  // not asked after that. A null from either, or an empty factory, leaves the row without the
  // line.
  if (options_.receptionistLine) {
    line = options_.receptionistLine(number.number);
  } else if (const widgets::NumberReceptionistLineFactory factory =
                 container_.read(widgets::numberReceptionistLineProvider)) {
    line = factory(container_, router_, texts_, number.number);
  }
  return line;
}

engine::Task<void> RegisteredNumbersSection::addNumber() {
  const widgets::ModalContext context{router_.rootNavigator(), texts_, *this};
  engine::Task<bool> adding = showAddNumberSheet(context, container_);
  // A false answer ends the flow without a message; the success notification is shown only once
  // the sheet has reported true.
  if (co_await std::move(adding)) {
    widgets::AppNotificationOverlay::show(*this, texts_->profileProfilescreenNumberAddedSuccessfully(), false,
                                          true);
  }
}

// The number is taken by value on purpose: a reference would point into the row's parts, which
// rebindRow may overwrite while this coroutine is suspended.
engine::Task<void> RegisteredNumbersSection::startOutboundVerification(ProfileRegisteredNumber number) {
  engine::Task<void> starting =
      ref_.read(registeredNumberWritesProvider.notifier()).startCallerIdVerification(number.number);
  // settle delivers a failure as an outcome to inspect, so it can be shown here and the code
  // dialog is not opened. The row's enter-code button skips this step and goes straight to
  // verifyWithCode.
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(starting));
  if (outcome.failed()) {
    widgets::warnAndShowApiError(*this, *texts_, outcome.error(), "Failed to start caller ID verification",
                                 kLogger);
    co_return;
  }
  engine::Task<void> verifying = verifyWithCode(number.number);
  co_await std::move(verifying);
}

engine::Task<void> RegisteredNumbersSection::verifyWithCode(std::string number) {
  const widgets::ModalContext context{router_.rootNavigator(), texts_, *this};
  engine::Task<std::optional<OutboundVerified>> asking =
      showVerificationCodeDialog(context, container_, number);
  const std::optional<OutboundVerified> verified = co_await std::move(asking);
  // No answer means nothing was verified, and the flow ends without a notification or a change of
  // page.
  if (!verified) co_return;
  widgets::AppNotificationOverlay::show(*this, texts_->profileProfilescreenNumberVerifiedForOutboundCal(),
                                        false, true);
  if (verified->openVoiceRecognitionOnboarding) router_.push(routes::onboardingVoiceRecognition);
}

// Takes one of three paths. A purchased number already being released gets the status dialog, any
// other purchased number gets the dialog that previews and confirms a scheduled release, and a
// number that was not purchased is removed after a plain question. `t` can be used after each wait
// because texts_ owns the object it refers to.
engine::Task<void> RegisteredNumbersSection::confirmDeleteNumber(ProfileRegisteredNumber number) {
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{router_.rootNavigator(), texts_, *this};
  if (number.isPurchasedDid) {
    std::optional<NumberReleaseTarget> target;
    try {
      // A missing phone number or purchase id is passed as an empty string, which leaves the
      // decision to create. Whatever it rejects with a std::exception ends in an error
      // notification before any dialog opens. `target` is an optional because it is assigned
      // inside the try block and needed after it.
      target = NumberReleaseTarget::create(number.phoneE164.value_or(""), number.purchaseId.value_or(""));
    } catch (const std::exception&) {
      widgets::AppNotificationOverlay::show(*this, t.numberReleaseUnqualified(), true);
      co_return;
    }
    // `writes` is used only to make the dialogs' arguments, before the coroutine suspends, and is
    // not touched afterwards.
    RegisteredNumberWritesNotifier& writes = ref_.read(registeredNumberWritesProvider.notifier());
    if (number.isReleasing()) {
      engine::Task<std::optional<bool>> following =
          showNumberReleaseDialog(context, *target, writes.releaseStatus());
      co_await std::move(following);
    } else {
      engine::Task<std::optional<bool>> scheduling =
          showNumberReleaseScheduleDialog(context, *target, writes.releasePreview(), writes.releaseConfirm());
      co_await std::move(scheduling);
    }
    // The dialog's answer is not looked at: the numbers are loaded again after either dialog,
    // including when it was closed without a decision.
    ref_.invalidate(registeredNumbersProvider);
    co_return;
  }
  // The dialog's texts are named first and set one by one: GCC 12 mishandles temporaries inside an
  // aggregate initializer in a co_await expression.
  const std::string shown = PhoneNumberService::ltrIsolate(registeredNumberDisplay(number));
  widgets::ConfirmDialog question;
  question.title = t.profileProfilescreenDeleteNumber();
  // The number goes in as a left-to-right run, so that its digits and leading plus keep their
  // order inside a right-to-left sentence.
  question.message = t.profileRemoveNumberBody(shown);
  question.confirmLabel = t.profileRemoveNumberAction();
  question.destructive = true;
  engine::Task<bool> asking = widgets::showAppConfirmDialog(context, std::move(question));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed) co_return;
  // Reached only after a confirmed question and only for numbers that were not purchased; the
  // purchased ones have returned above.
  engine::Task<void> removal = ref_.read(registeredNumberWritesProvider.notifier()).remove(number.number);
  engine::JobOutcome<void> outcome = co_await engine::settle(std::move(removal));
  if (outcome.failed()) {
    widgets::warnAndShowApiError(*this, t, outcome.error(), "Failed to remove number", kLogger,
                                 {.prefix = t.profileScreenDeleteNumberErrorPrefix()});
    co_return;
  }
  widgets::AppNotificationOverlay::show(*this, t.profileProfilescreenNumberDeleted(), false, true);
}

// Reads the shared provider instead of a flag of this section. The buttons keep the value they
// were built with until the next render.
bool RegisteredNumbersSection::restoreIdle() { return ref_.read(numberRestoreProvider).idle(); }

engine::Task<void> RegisteredNumbersSection::restoreNumber(ProfileRegisteredNumber number) {
  engine::Task<NumberRestoreAnswer> restoring =
      ref_.read(numberRestoreProvider.notifier()).restoreNumber(texts_, number);
  const engine::JobOutcome<NumberRestoreAnswer> answer = co_await engine::settle(std::move(restoring));
  // The notice or error is shown first, and the slot request follows. needsSlot is read only once
  // failed() is ruled out, since a failed outcome has no answer to read. Without an onSlotRequired
  // callback the flow ends with the notice.
  showRestoreAnswer(answer);
  if (!answer.failed() && answer.value().needsSlot && options_.onSlotRequired)
    options_.onSlotRequired(number);
}

engine::Task<void> RegisteredNumbersSection::keepScheduled(ProfileRegisteredNumber number) {
  // Both values are dereferenced below, so a number without a schedule, or with one that has no
  // generation, ends here silently. The ids come from the release schedule, not from the rental
  // retention that numbersRentalSheet reads.
  if (!number.releaseSchedule || !number.releaseSchedule->generation()) co_return;
  engine::Task<NumberRestoreAnswer> keeping =
      ref_.read(numberRestoreProvider.notifier())
          .numberNeedsSlot(texts_, number.releaseSchedule->purchaseId(),
                           *number.releaseSchedule->generation(), true);
  showRestoreAnswer(co_await engine::settle(std::move(keeping)));
}

// Shared by restoring and keeping. A failure is logged and shown as an API error, a success shows
// its notice if it has one, and a success without a notice shows nothing.
void RegisteredNumbersSection::showRestoreAnswer(const engine::JobOutcome<NumberRestoreAnswer>& answer) {
  if (answer.failed()) {
    widgets::warnAndShowApiError(*this, *texts_, answer.error(), "Failed to restore number", kLogger);
  } else if (answer.value().notice) {
    widgets::AppNotificationOverlay::show(*this, *answer.value().notice);
  }
}

}  // namespace velmora::numbers
