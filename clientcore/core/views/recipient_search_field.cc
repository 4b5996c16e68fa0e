/*
 * Runs a search field with a list of suggested recipients under it. An edit waits in debounce_ and
 * then reaches search(), which reads the sources, stores query_, sources_ and suggestions_, and
 * calls render() to rebuild the rows from them. A tapped row goes to choose(), which passes its
 * number to hand(), or first opens a sheet when the contact has several; hand() reports to
 * options_.onSelected. No search runs from on_map(), clear() or the contacts watch until the field
 * has been mapped once, which started_ records.
 */
#include "clientcore/core/views/recipient_search_field.h"

#include <gtkmm/label.h>

#include <any>
#include <chrono>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glass/glass_controls.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/core/widgets/widget_css.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora {
namespace {

// Given to debounce_ with each edit. Closing, clearing, choosing a row or submitting a number
// cancels a search that is still waiting.
constexpr auto kSearchPause = std::chrono::milliseconds(300);
constexpr int kListHeight = 320;
constexpr int kDividerIndent = 68;

Gtk::Label* secondaryLabel(const std::string& text) {
  return widgets::makeTextLabel(text, {.role = theme::TextRole::bodySmall,
                                       .colour = theme::css::kTextSecondary,
                                       .wrap = widgets::LabelWrap::none,
                                       .xalign = std::nullopt});
}

}  // namespace

RecipientSearchField::RecipientSearchField(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container,
                                           RecipientSearchFieldOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      options_(std::move(options)),
      ref_(container) {
  // The parameters have been moved from by now, so the body reads the members texts_ and options_
  // instead.
  const AppLocalizations& t = *texts_;
  // A host may share its own controller to keep the text across rebuilds. Without one the field
  // makes its own, as clear() and on_map() use it unchecked.
  if (!options_.controller) options_.controller = std::make_shared<widgets::TextController>();
  widgets::setAutomationId(*this, options_.automationId);
  widgets::GlassSearchFieldOptions field{
      .controller = options_.controller,
      .hint = t.jobsCreatejobscreenNameOrPhoneNumber(),
      .closeTooltip = t.commonClose(),
      .onClose =
          [this] {
            // Cancelled before the host is told, so that no waiting search runs once the field has
            // been closed.
            debounce_.cancel();
            if (options_.onClose) options_.onClose();
          },
      .autofocus = options_.autofocus,
      .onChanged =
          [this](const std::string& text) {
            // The text is captured by value because the search runs after this callback has
            // returned. It is trimmed here, so an edit of spaces alone searches like an empty
            // field.
            debounce_.start(kSearchPause, [this, text] { search(utils::trimmedCopy(text)); });
          },
      .onSubmitted =
          [this](const std::string& text) {
            // Text that yields a number is handed on at once, without a name and without waiting
            // for suggestions. Other text does nothing here, and a waiting search still runs.
            if (const std::optional<std::string> number = recipientFromSubmittedText(text)) {
              debounce_.cancel();
              options_.onSelected(*number, std::nullopt);
            }
          },
      .keyboardType = Gtk::INPUT_PURPOSE_FREE_FORM,
      .autocorrect = false};
  field_ = Gtk::make_managed<widgets::GlassSearchField>(std::move(field));
  if (!options_.onClose) {
    // Hiding alone would not last: the show_all() further down would bring the button back.
    field_->closeButton().set_no_show_all(true);
    field_->closeButton().hide();
  }
  widgets::setAutomationId(*field_, options_.automationId + ".field");
  widgets::setAutomationId(field_->entry(), options_.automationId + ".entry");
  auto* pill = Gtk::make_managed<widgets::AppCard>(
      *field_, widgets::AppCardOptions{.padding = widgets::Insets::symmetric(0, 2), .radius = 9999});
  const int inset = options_.purpose == RecipientPurpose::job ? 0 : 16;
  pill->set_margin_start(inset);
  pill->set_margin_end(inset);
  pill->set_margin_top(8);
  pill->set_margin_bottom(8);
  pack_start(*pill, Gtk::PACK_SHRINK);

  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The list is as tall as its rows until it reaches kListHeight, and scrolls from there on.
  // Sideways scrolling is off, so rows have to fit the width.
  scroller_.set_propagate_natural_height(true);
  scroller_.set_max_content_height(kListHeight);
  scroller_.set_margin_start(inset);
  scroller_.set_margin_end(inset);
  scroller_.add(list_);
  // Keeps the empty list out of sight through the show_all() below; render() lifts this when it
  // has something to show.
  scroller_.set_no_show_all(true);
  pack_start(scroller_, Gtk::PACK_SHRINK);
  show_all();

  if (options_.purpose == RecipientPurpose::job) {
    // The address book under an empty field follows a sync of the contacts.
    engine::watchWidget(ref_, contactsCacheProvider, GTK_WIDGET(gobj()), [this](const ContactsCacheState&) {
      // query_ is the last text searched, not what stands in the field at this moment. With a
      // query in force the rows stay as they are until the next search, and before the first map
      // there is nothing to refresh.
      if (started_ && query_.empty()) search("");
    });
  }
}

void RecipientSearchField::on_map() {
  Gtk::Box::on_map();
  // A widget is mapped again each time it is hidden and shown, so the flag limits this first
  // search to one run and later maps keep the rows.
  if (started_) return;
  started_ = true;
  // A host that rebuilds its page keeps the text in its controller: the rows follow it.
  search(utils::trimmedCopy(options_.controller->text()));
}

// Searches at once rather than after the pause. Before the first map it only empties the text,
// which on_map() then reads.
void RecipientSearchField::clear() {
  debounce_.cancel();
  options_.controller->setText("");
  if (started_) search("");
}

// Expects a trimmed query; an empty one is valid. The sources are read anew each time, so a change
// in them shows at the next search, and they are kept because render() needs the address book too.
void RecipientSearchField::search(const std::string& query) {
  query_ = query;
  sources_ = options_.sources ? options_.sources() : container_.read(recipientSourcesProvider)(container_);
  suggestions_ = recipientSuggestions(sources_, *texts_, query, options_.purpose);
  render();
}

void RecipientSearchField::render() {
  const AppLocalizations& t = *texts_;
  widgets::clear(list_);
  const bool job = options_.purpose == RecipientPurpose::job;
  // For a job an empty query offers the address book along with the suggestions. Any other case
  // shows the suggestions alone.
  const std::vector<RecipientSuggestion> shown =
      job && query_.empty() ? recipientContactChoices(sources_.addressBook, suggestions_) : suggestions_;
  if (shown.empty()) {
    // With nothing to show, a job keeps the list open with a line of text that depends on whether
    // a query was made, while other purposes hide the list altogether.
    if (!job) {
      scroller_.hide();
      return;
    }
    auto* none = secondaryLabel(query_.empty() ? t.phoneContactsviewNoContactsAvailable()
                                               : t.searchBarWidgetNoContactsFound());
    none->set_xalign(0);
    none->set_margin_start(16);
    none->set_margin_top(8);
    none->set_margin_bottom(8);
    widgets::setAutomationId(*none, options_.automationId + ".none");
    list_.pack_start(*none, Gtk::PACK_SHRINK);
  } else {
    // The host is asked for its chosen numbers on each render, so a recipient it adds later is
    // marked only when the rows are next built.
    const std::vector<std::string> chosen = options_.chosen ? options_.chosen() : std::vector<std::string>{};
    std::vector<Gtk::Widget*> rows;
    rows.reserve(shown.size());
    for (const RecipientSuggestion& suggestion : shown) rows.push_back(row(suggestion, chosen));
    list_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, kDividerIndent), Gtk::PACK_SHRINK);
  }
  // The flag has to be lifted first, because GTK ignores show_all() on a widget that still carries
  // it.
  scroller_.set_no_show_all(false);
  scroller_.show_all();
}

Gtk::Widget* RecipientSearchField::row(const RecipientSuggestion& suggestion,
                                       const std::vector<std::string>& chosen) {
  const AppLocalizations& t = *texts_;
  const bool job = options_.purpose == RecipientPurpose::job;
  const bool direct = suggestion.matchType == RecipientMatchType::directNumber;
  Gtk::Widget* leading =
      direct ? static_cast<Gtk::Widget*>(widgets::makeGlyph(widgets::Glyph::dotsNine, 24))
             : Gtk::make_managed<widgets::ContactAvatar>(widgets::ContactAvatar::Options{
                   .nameOrNumber = suggestion.phone,
                   .displayName = suggestion.contactId ? std::optional(suggestion.displayName) : std::nullopt,
                   .size = job ? 32.0 : 36.0});
  // The suggestion's own detail comes first, then its formatted number. A direct number without
  // detail gets no second line.
  std::optional<std::string> second = suggestion.detail;
  if (!second && !direct) second = PhoneNumberService::formatForDisplayLtr(suggestion.phone);
  const bool added = job && recipientAlreadyAdded(suggestion, chosen);
  // One mark at most, in order of weight: already added, several numbers, recent. A recent contact
  // with three numbers shows the count in a job, and only the check once it has been added. The
  // added and recent marks belong to jobs alone.
  Gtk::Widget* trailing = nullptr;
  const int numbers = static_cast<int>(suggestion.phoneNumbers.size());
  if (added) {
    auto* mark = widgets::makeGlyph(widgets::Glyph::checkCircle, 20);
    widgets::setAccessibleName(*mark, t.jobsCreatejobscreenContactAlreadyAdded());
    mark->set_tooltip_text(t.jobsCreatejobscreenContactAlreadyAdded());
    widgets::setAutomationId(*mark, options_.automationId + ".added");
    trailing = mark;
  } else if (numbers > 1) {
    trailing = secondaryLabel(job ? t.jobsCreatejobscreenPhoneNumberCount(numbers)
                                  : t.phoneRecipientsearchfieldPhoneNumberCount(numbers));
  } else if (job && suggestion.matchType == RecipientMatchType::recent) {
    trailing = widgets::makeGlyph(widgets::Glyph::clockCounterClockwise, 18);
  }
  // The tap handler copies the suggestion because suggestions_ is replaced by the next search. An
  // added row gets an empty handler and is disabled, so it can't be chosen twice. A name that is
  // really a number is isolated left to right, which keeps its characters in order within
  // right-to-left text.
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .leading = leading,
             .title = PhoneNumberService::isNumberLike(suggestion.displayName)
                          ? PhoneNumberService::ltrIsolate(suggestion.displayName)
                          : suggestion.displayName,
             .subtitle = second,
             .trailing = trailing,
             .onTap = added ? std::function<void()>()
                            : std::function<void()>([this, suggestion] { choose(suggestion); }),
             .enabled = !added,
             .titleMaxLines = 1,
             .subtitleMaxLines = 1});
  tile->set_size_request(-1, 56);
  // Built from the number rather than the position, so the identifier stays with the recipient
  // when the order of the results changes.
  widgets::setAutomationId(*tile,
                           options_.automationId + ".suggestion." + recipientNumberKey(suggestion.phone));
  return tile;
}

// A direct number is reported without a name; any other suggestion passes its display name as
// stored, without the isolation used on screen.
void RecipientSearchField::hand(const std::string& number, const RecipientSuggestion& suggestion) {
  const bool direct = suggestion.matchType == RecipientMatchType::directNumber;
  options_.onSelected(number, direct ? std::nullopt : std::optional(suggestion.displayName));
}

void RecipientSearchField::choose(const RecipientSuggestion& suggestion) {
  debounce_.cancel();
  // Covers a suggestion with an empty number list as well as one with a single number: both hand
  // on value.
  if (suggestion.phoneNumbers.size() <= 1) {
    hand(suggestion.value, suggestion);
    return;
  }
  // Several numbers: the user picks one, handed on exactly as the contact stores it.
  widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  // The lambda captures nothing and takes its data as parameters, since a coroutine copies
  // parameters into its frame while captures would vanish with the temporary lambda. self is a
  // bare pointer that keeps nothing alive; alive_ goes to spawn() beside the task.
  engine::spawn(
      [](RecipientSearchField* self, widgets::ModalContext modal,
         RecipientSuggestion suggestion) -> engine::Task<void> {
        // These locals are copied into the sheet's builder, which therefore needs neither self nor
        // the suggestion.
        const std::shared_ptr<const AppLocalizations> texts = self->texts_;
        const std::vector<std::string> numbers = suggestion.phoneNumbers;
        const bool job = self->options_.purpose == RecipientPurpose::job;
        const std::string id = self->options_.automationId;
        // The name is needed inside the sheet only for a job, where the title asks for a number;
        // otherwise the title is already the display name.
        const std::optional<std::string> name =
            job ? std::optional(PhoneNumberService::isNumberLike(suggestion.displayName)
                                    ? PhoneNumberService::ltrIsolate(suggestion.displayName)
                                    : suggestion.displayName)
                : std::nullopt;
        engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
            modal,
            [texts, numbers, name, id](engine::DialogHandle handle) -> Gtk::Widget* {
              std::vector<Gtk::Widget*> rows;
              for (std::size_t i = 0; i < numbers.size(); ++i) {
                // The tile shows a formatted number but closes with the stored one. The std::any
                // holds a std::string, the same type the sheet is opened for.
                auto* number = Gtk::make_managed<widgets::AppListTile>(
                    *texts, widgets::AppListTileOptions{
                                .icon = widgets::Glyph::phone,
                                .title = PhoneNumberService::ltrIsolate(
                                    PhoneNumberService::formatForDisplay(numbers[i])),
                                .onTap = [handle, stored = numbers[i]] { handle.close(std::any(stored)); }});
                widgets::setAutomationId(*number, id + ".number." + std::to_string(i));
                rows.push_back(number);
              }
              auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows);
              if (!name) {
                card->show_all();
                return card;
              }
              auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
              auto* who = Gtk::make_managed<Gtk::Label>(*name);
              who->set_xalign(0);
              who->set_ellipsize(Pango::ELLIPSIZE_END);
              who->set_margin_start(24);
              who->set_margin_end(24);
              theme::applyTextRole(*who, theme::TextRole::titleSmall);
              column->pack_start(*who, Gtk::PACK_SHRINK);
              column->pack_start(*card, Gtk::PACK_SHRINK);
              column->show_all();
              return column;
            },
            widgets::BottomSheetOptions{.title = job ? texts->jobsCreatejobscreenSelectNumber()
                                                     : suggestion.displayName});
        const std::optional<std::string> chosen = co_await std::move(sheet);
        // An empty result hands nothing on and leaves the field as it was. A picked number goes
        // out with the name of the same suggestion.
        if (chosen) self->hand(*chosen, suggestion);
      }(this, modal, suggestion),
      alive_, "recipient numbers");
}

}  // namespace velmora
