/*
 * Asks in a modal dialog which occurrences of a series are meant. The three public functions only
 * choose the title, message and options; ask() builds the dialog from them, one button per option
 * and a cancel button below. A click closes the dialog with its scope, which travels as a std::any
 * through the dialog handle and comes back as the result of the awaited task. Nothing is changed
 * or deleted here: the caller acts on the answer.
 */
#include "clientcore/core/views/recurrence_scope_dialogs.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"

namespace velmora::widgets {

namespace css = theme::css;
using theme::TextRole;

namespace {

// One button of the dialog: the scope it answers with, its label, and a second line that is left
// out when empty.
struct Option {
  RecurrenceEditScope scope;
  std::string label;
  std::string description;
};

// The strings and options are taken by value, so the coroutine owns them across its suspension.
// `context` is a reference, which the coroutine does not copy: the caller must keep it alive while
// the task runs. `destructive` changes only the colour of the option labels, not what a click
// does.
engine::Task<std::optional<RecurrenceEditScope>> ask(const ModalContext& context, std::string titleText,
                                                     std::string message, std::vector<Option> options,
                                                     bool destructive) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  // Captures copies, including the shared pointer to the texts, so the builder does not depend on
  // the locals of ask() whenever the dialog runs it.
  const auto build = [texts, titleText, message, options,
                      destructive](engine::DialogHandle handle) -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    Gtk::Label* title = makeDomainLabel(titleText, TextRole::titleLarge, css::kTextPrimary);
    markHeading(*title);
    column->pack_start(*title, Gtk::PACK_SHRINK);
    column->pack_start(*makeDomainLabel(message, TextRole::bodyLarge, css::kTextSecondary), Gtk::PACK_SHRINK);
    for (const Option& option : options) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      theme::setCssClass(*button, css::kTextButton);
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      content->pack_start(*makeDomainLabel(option.label, TextRole::titleSmall,
                                           destructive ? css::kDangerText : css::kTextPrimary),
                          Gtk::PACK_SHRINK);
      if (!option.description.empty())
        content->pack_start(*makeDomainLabel(option.description, TextRole::bodySmall, css::kTextSecondary),
                            Gtk::PACK_SHRINK);
      button->add(*content);
      // -1 leaves the width to the content; 48 is a minimum height, so an option without a
      // description is as easy to hit as one with two lines.
      button->set_size_request(-1, 48);
      setAccessibleName(*button, option.label);
      // The id comes from the scope and not from the label, so it stays the same in every
      // language.
      setAutomationId(*button, "recurrence.scope." + recurrenceScopeName(option.scope));
      // The handler outlives this loop, so it takes its own copy of the scope instead of a
      // reference to `option`.
      const RecurrenceEditScope chosen = option.scope;
      button->signal_clicked().connect(
          [handle, chosen] { handle.close(std::make_any<RecurrenceEditScope>(chosen)); });
      column->pack_start(*button, Gtk::PACK_SHRINK);
    }
    Gtk::Button* cancel = dialogCancelButton(t.commonCancel());
    cancel->set_halign(Gtk::ALIGN_END);
    // Closes without a value, which the caller receives as an empty optional and must treat as
    // "change nothing".
    cancel->signal_clicked().connect([handle] { handle.close(); });
    column->pack_start(*cancel, Gtk::PACK_SHRINK);
    column->show_all();
    return column;
  };
  engine::Task<std::optional<RecurrenceEditScope>> dialog =
      showAppDialog<RecurrenceEditScope>(context, build);
  co_return co_await std::move(dialog);
}

}  // namespace

// The labels already say what each scope covers, so the descriptions stay empty and each button
// has a single line.
engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceEditScope(const ModalContext& context) {
  const AppLocalizations& t = *context.texts;
  engine::Task<std::optional<RecurrenceEditScope>> asking =
      ask(context, t.recurrenceEditDialogEditTitle(), t.recurrenceEditDialogEditMessage(),
          {{RecurrenceEditScope::thisEvent, t.recurrenceEditThisEventOnly(), ""},
           {RecurrenceEditScope::thisAndFuture, t.recurrenceEditThisAndFuture(), ""},
           {RecurrenceEditScope::all, t.recurrenceEditAllEventsInSeries(), ""}},
          false);
  co_return co_await std::move(asking);
}

// Needs only the context, for callers that have no occurrence at hand; showRecurrenceDeleteScope()
// can also name the date.
engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceDeleteScopePlain(const ModalContext& context) {
  const AppLocalizations& t = *context.texts;
  engine::Task<std::optional<RecurrenceEditScope>> asking = ask(
      context, t.dashboardRecurrenceEditDialogDeleteRecurringEvent(), t.recurrenceEditDialogDeleteMessage(),
      {{RecurrenceEditScope::thisEvent, t.recurrenceEditThisEventOnly(), ""},
       {RecurrenceEditScope::thisAndFuture, t.recurrenceEditThisAndFuture(), ""},
       {RecurrenceEditScope::all, t.recurrenceEditAllEventsInSeries(),
        t.recurrenceEditDeleteAllDescription()}},
      true);
  co_return co_await std::move(asking);
}

// Builds its options step by step because their number depends on where the delete started. From a
// series header there are two, this event and all, and the message names the series by its title;
// from an occurrence there are three, with "this and following" in the middle.
engine::Task<std::optional<RecurrenceEditScope>> showRecurrenceDeleteScope(const ModalContext& context,
                                                                           RecurrenceDeleteContext deleting) {
  const AppLocalizations& t = *context.texts;
  const i18n::FormatScope scope = formatScopeOf(t);
  // Follows the clock and locale of the user's texts. An empty result leaves the first option
  // without its second line, rather than with a sentence that lacks its date.
  const std::string when = deleting.formattedDateTime(scope.use24h, i18n::localeTagOf(scope));
  std::vector<Option> options{{RecurrenceEditScope::thisEvent, t.recurrenceEditThisEventOnly(),
                               when.empty() ? "" : t.recurrenceEditOnlyRemoveEvent(when)}};
  if (!deleting.isFromHeader)
    options.push_back({RecurrenceEditScope::thisAndFuture, t.recurrenceEditThisAndFuture(), ""});
  options.push_back({RecurrenceEditScope::all, t.recurrenceEditAllEventsInSeries(),
                     t.recurrenceEditDeleteAllDescription()});
  engine::Task<std::optional<RecurrenceEditScope>> asking =
      ask(context,
          deleting.isFromHeader ? t.dashboardRecurrenceEditDialogDeleteRecurringEvent()
                                : t.calendarEventDeleteTitle(),
          deleting.isFromHeader ? t.recurrenceEditDialogDeleteSeriesMessage(deleting.title)
                                : t.recurrenceEditDialogDeleteMessage(),
          std::move(options), true);
  co_return co_await std::move(asking);
}

}  // namespace velmora::widgets
