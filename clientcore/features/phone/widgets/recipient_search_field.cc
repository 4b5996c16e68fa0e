/*
 * Turns what the user types into a card of suggested recipients and hands one number to the
 * owner's callback. Text changes pass through a single timer into search(), which replaces
 * suggestions_ and has render() rebuild the card from it. Submitting a number or pressing a row
 * cancels that timer first, so no late search follows a choice. A suggestion with several numbers
 * takes a detour through a sheet, run as a coroutine started with alive_.
 */
#include "clientcore/features/phone/widgets/recipient_search_field.h"

#include <gtkmm/label.h>

#include <any>
#include <chrono>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/glass/glass_controls.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/widget_css.h"
#include "clientcore/features/phone/state/recipient_suggestions.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr auto kSearchPause = std::chrono::milliseconds(300);
constexpr int kListHeight = 320;
constexpr int kDividerIndent = 68;

}  // namespace

RecipientSearchField::RecipientSearchField(PhoneActions actions, RecipientSearchFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), actions_(std::move(actions)), options_(std::move(options)) {
  // Read through the member, because the parameter has been moved from by now.
  const AppLocalizations& t = *actions_.texts;
  widgets::setAutomationId(*this, "phone.recipient");
  field_ = Gtk::make_managed<widgets::GlassSearchField>(widgets::GlassSearchFieldOptions{
      .hint = t.jobsCreatejobscreenNameOrPhoneNumber(),
      .closeTooltip = t.commonClose(),
      .onClose =
          [this] {
            // Stopped before the owner is told, so that text still waiting out its pause is not
            // searched after the close. The owner's onClose is optional, while onSelected is
            // called unchecked and must be set.
            debounce_.cancel();
            if (options_.onClose) options_.onClose();
          },
      .autofocus = true,
      .onChanged =
          [this](const std::string& text) {
            // The text is captured by value because the timer fires after this handler has
            // returned. It is trimmed only for the search, so " Ada " is looked up as "Ada" while
            // the field keeps what was typed.
            debounce_.start(kSearchPause, [this, text] { search(utils::trimmedCopy(text)); });
          },
      .onSubmitted =
          [this](const std::string& text) {
            // Text that yields no number falls through untouched: the pending search stays and
            // still brings its suggestions.
            if (const std::optional<std::string> number = recipientFromSubmittedText(text)) {
              debounce_.cancel();
              options_.onSelected(*number);
            }
          },
      .keyboardType = Gtk::INPUT_PURPOSE_FREE_FORM,
      .autocorrect = false});
  widgets::setAutomationId(*field_, "phone.recipient.field");
  widgets::setAutomationId(field_->entry(), "phone.recipient.entry");
  auto* pill = Gtk::make_managed<widgets::AppCard>(
      *field_, widgets::AppCardOptions{.padding = widgets::Insets::symmetric(0, 2), .radius = 9999});
  pill->set_margin_start(16);
  pill->set_margin_end(16);
  pill->set_margin_top(8);
  pill->set_margin_bottom(8);
  pack_start(*pill, Gtk::PACK_SHRINK);

  // The list takes its natural height up to kListHeight and scrolls beyond it. Rows are at least
  // 56 px high, so ten of them need 560 px or more and scroll within 320.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.set_max_content_height(kListHeight);
  scroller_.set_margin_start(16);
  scroller_.set_margin_end(16);
  scroller_.add(list_);
  // Keeps the show_all() below from showing an empty scroller; render() lifts this once there are
  // rows.
  scroller_.set_no_show_all(true);
  pack_start(scroller_, Gtk::PACK_SHRINK);
  show_all();
}

// A widget is mapped again each time it comes back into view. started_ limits the opening search
// to the first time, so a later return keeps the suggestions of the text still in the field.
void RecipientSearchField::on_map() {
  Gtk::Box::on_map();
  if (started_) return;
  started_ = true;
  search("");
}

// The sources are read anew for each search, so a query is matched against what the container
// holds at that moment. The old suggestions are replaced as a whole, and an empty query asks for
// the opening list.
void RecipientSearchField::search(const std::string& query) {
  suggestions_ = recipientSuggestions(recipientSources(*actions_.container), *actions_.texts, query);
  render();
}

void RecipientSearchField::render() {
  // get_children() returns its own vector of pointers, so destroying the children does not disturb
  // the loop.
  for (Gtk::Widget* child : list_.get_children()) gtk_widget_destroy(child->gobj());
  if (suggestions_.empty()) {
    scroller_.hide();
    return;
  }
  std::vector<Gtk::Widget*> rows;
  rows.reserve(suggestions_.size());
  for (const RecipientSuggestion& suggestion : suggestions_) rows.push_back(row(suggestion));
  list_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, kDividerIndent), Gtk::PACK_SHRINK);
  // The flag has to be cleared first: show_all() returns at once on a widget that has it set, and
  // the scroller would stay hidden.
  scroller_.set_no_show_all(false);
  scroller_.show_all();
}

Gtk::Widget* RecipientSearchField::row(const RecipientSuggestion& suggestion) {
  const AppLocalizations& t = *actions_.texts;
  // A direct number gets a glyph in place of an avatar, and no number as its second line when it
  // has no detail.
  const bool direct = suggestion.matchType == RecipientMatchType::directNumber;
  Gtk::Widget* leading =
      direct ? static_cast<Gtk::Widget*>(widgets::makeGlyph(widgets::Glyph::dotsNine, 24))
             : Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
                   .nameOrNumber = suggestion.phone,
                   .displayName = suggestion.contactId ? std::optional(suggestion.displayName) : std::nullopt,
                   .size = 36});
  // The suggestion's own detail wins over the formatted number as the second line.
  std::optional<std::string> second = suggestion.detail;
  if (!second && !direct) second = PhoneNumberService::formatForDisplayLtr(suggestion.phone);
  Gtk::Widget* count = nullptr;
  if (suggestion.phoneNumbers.size() > 1) {
    auto* label = Gtk::make_managed<Gtk::Label>(
        t.phoneRecipientsearchfieldPhoneNumberCount(static_cast<int>(suggestion.phoneNumbers.size())));
    theme::applyTextRole(*label, theme::TextRole::bodySmall);
    theme::setCssClass(*label, theme::css::kTextSecondary);
    count = label;
  }
  // A title that is itself a number is isolated as left-to-right, or a right-to-left language
  // could move its "+" to the other end. The tap handler holds its own copy of the suggestion,
  // since the next search replaces suggestions_.
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.leading = leading,
                                     .title = PhoneNumberService::isNumberLike(suggestion.displayName)
                                                  ? PhoneNumberService::ltrIsolate(suggestion.displayName)
                                                  : suggestion.displayName,
                                     .subtitle = second,
                                     .trailing = count,
                                     .onTap = [this, suggestion] { choose(suggestion); },
                                     .titleMaxLines = 1,
                                     .subtitleMaxLines = 1});
  tile->set_size_request(-1, 56);
  widgets::setAutomationId(*tile, "phone.recipient.suggestion." + recipientNumberKey(suggestion.phone));
  return tile;
}

void RecipientSearchField::choose(const RecipientSuggestion& suggestion) {
  debounce_.cancel();
  // Covers an empty list as well as a single number: in both cases the suggestion's value is what
  // is handed on.
  if (suggestion.phoneNumbers.size() <= 1) {
    options_.onSelected(suggestion.value);
    return;
  }
  // Several numbers: the user picks one, handed on exactly as the contact stores it.
  widgets::ModalContext modal{actions_.context.router().rootNavigator(), actions_.texts, *this};
  // The lambda captures nothing and takes all it needs as parameters, because a coroutine copies
  // its parameters into its frame, while captures would die with the temporary lambda at the first
  // suspension.
  engine::spawn(
      [](RecipientSearchField* self, widgets::ModalContext modal,
         RecipientSuggestion suggestion) -> engine::Task<void> {
        const std::shared_ptr<const AppLocalizations> texts = self->actions_.texts;
        const std::vector<std::string> numbers = suggestion.phoneNumbers;
        engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
            modal,
            [texts, numbers](engine::DialogHandle handle) -> Gtk::Widget* {
              std::vector<Gtk::Widget*> rows;
              for (std::size_t i = 0; i < numbers.size(); ++i) {
                // The row shows the formatted number but closes the sheet with the stored one. The
                // std::any must hold a std::string, the type the sheet is opened for.
                auto* number = Gtk::make_managed<widgets::AppListTile>(
                    *texts, widgets::AppListTileOptions{
                                .icon = widgets::Glyph::phone,
                                .title = PhoneNumberService::ltrIsolate(
                                    PhoneNumberService::formatForDisplay(numbers[i])),
                                .onTap = [handle, stored = numbers[i]] { handle.close(std::any(stored)); }});
                widgets::setAutomationId(*number, "phone.recipient.number." + std::to_string(i));
                rows.push_back(number);
              }
              auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows);
              card->show_all();
              return card;
            },
            widgets::BottomSheetOptions{.title = suggestion.displayName});
        const std::optional<std::string> chosen = co_await std::move(sheet);
        // A sheet closed without a choice gives no value; nothing is handed on and the suggestions
        // stay as they were.
        if (chosen) self->options_.onSelected(*chosen);
      }(this, modal, suggestion),
      alive_, "recipient numbers");
}

}  // namespace velmora
