/*
 * Builds the contents of three bottom sheets and hands back, through a coroutine, what was picked
 * in them: a filter for the actions, a filter for the jobs, or a category. Each sheet has a build
 * closure that makes a column of chips or check rows, and a tap closes the sheet through its
 * DialogHandle with the picked value wrapped in a std::any. The filter sheet is put together from
 * one helper per kind of condition, all reporting to the same callback with the complete next
 * filter. Nothing is stored or applied here: the caller gets an optional and acts on it.
 */
#include "clientcore/features/actions/widgets/actions_sheets.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/choice_sheet_rows.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

// Marked as a heading as well as styled like one, so that assistive technology can tell the
// sections of the sheet apart.
Gtk::Label* sectionTitle(const std::string& text) {
  Gtk::Label* label = widgets::makeDomainLabel(text, TextRole::titleSmall, css::kTextPrimary);
  widgets::markHeading(*label);
  label->set_margin_bottom(8);
  return label;
}

using ChooseFilter = std::function<void(ActionsFilter next)>;

// An empty box 24 pixels high; the -1 leaves its width to the layout.
Gtk::Widget* sectionGap() {
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 24);
  return gap;
}

// A chip per category, once the names have loaded.
Gtk::Widget* categoryChoices(engine::Ref& ref, const AppLocalizations& t, const ActionsFilter& current,
                             ChooseFilter choose) {
  // The builder below holds `t` by reference but `current` and `choose` by value, as it can run
  // after this function has returned. The strings therefore have to outlive the widget; the
  // sheet's coroutine holds a shared pointer to them while it waits.
  return widgets::followingChoices(
      ref, t, categoriesProvider, t.actionsCategoriesLoadFailed(),
      [&t, current, choose](const std::vector<std::string>& names) -> Gtk::Widget* {
        auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
        for (const std::string& name : names) {
          const bool selected = current.category == name;
          auto* chip = Gtk::make_managed<widgets::AppChip>(
              t,
              widgets::AppChipOptions{.label = categoryDisplayName(name, t),
                                      .selected = selected,
                                      .onTap = [choose, name, selected]() mutable {
                                        // The next filter is built from scratch, not from
                                        // `current`, so a pick here drops a contact or due-date
                                        // condition that was on. Tapping the selected chip gives
                                        // the empty filter, which turns filtering off.
                                        choose(selected ? ActionsFilter{} : ActionsFilter{.category = name});
                                      }});
          // The id is made from the stored name and not from the translated label, so it stays the
          // same in every language.
          widgets::setAutomationId(*chip, "actions.filter.category." + name);
          chips->append(*chip);
        }
        return chips;
      });
}

// The text to show for an actor. The personal actor is tested first and gets a translated name; of
// the others, those that look like a phone number are formatted as one. This is for display: the
// filter and the automation id keep the raw value.
std::string actorLabel(const AppLocalizations& t, const std::string& actor) {
  if (isPersonalActor(actor)) return t.dashboardActionitemdetailsheetPersonalActor();
  return looksLikePhoneNumber(actor) ? PhoneNumberService::formatForDisplayLtr(outsideDisplayText(actor))
                                     : outsideDisplayText(actor);
}

// A check row per contact of the items and events, once they have loaded.
Gtk::Widget* contactChoices(engine::Ref& ref, const AppLocalizations& t, const ActionsFilter& current,
                            ChooseFilter choose) {
  return widgets::followingChoices(
      ref, t, actionsEventsActorsProvider, t.actionsContactsLoadFailed(),
      [&t, current, choose](const std::vector<std::string>& actors) -> Gtk::Widget* {
        auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        // With no contacts the loop below adds no rows, so this label is what keeps the section
        // from being blank.
        if (actors.empty()) {
          rows->pack_start(*widgets::makeDomainLabel(t.dashboardActionsscreenNoActorsAvailable(),
                                                     TextRole::bodyMedium, css::kTextSecondary),
                           Gtk::PACK_SHRINK);
        }
        for (const std::string& actor : actors) {
          const bool selected = current.actor == actor;
          rows->pack_start(*widgets::choiceCheckRow(
                               t, actorLabel(t, actor), std::nullopt, selected,
                               [choose, actor, selected]() mutable {
                                 // As with the categories, the filter carries this one condition
                                 // or, when the selected row is tapped again, none.
                                 choose(selected ? ActionsFilter{} : ActionsFilter{.actor = actor});
                               },
                               "actions.filter.contact." + actor),
                           Gtk::PACK_SHRINK);
        }
        return rows;
      });
}

// A chip per due-date condition.
Gtk::Widget* dueDateChoices(const AppLocalizations& t, const ActionsFilter& current, ChooseFilter choose) {
  auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
  // The order here is the order of the chips and also decides their automation ids.
  const std::pair<DueDateFilter, std::string> dues[] = {
      {DueDateFilter::overdue, t.dayItemsPanelOverdueLabel()},
      {DueDateFilter::dueToday, t.actionsScreenFilterDueToday()},
      {DueDateFilter::dueThisWeek, t.actionsScreenFilterThisWeek()},
      {DueDateFilter::hasDueDate, t.actionsScreenFilterHasDueDate()},
      {DueDateFilter::noDueDate, t.actionsScreenFilterNoDueDate()},
  };
  int index = 0;
  for (const auto& [due, label] : dues) {
    const bool selected = current.dueDate == due;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = label,
               .icon = due == DueDateFilter::overdue ? std::optional<Glyph>(Glyph::warning) : std::nullopt,
               .selected = selected,
               .onTap = [choose, due, selected]() mutable {
                 // `due` is copied into the closure, because the array it comes from is gone once
                 // this function returns.
                 choose(selected ? ActionsFilter{} : ActionsFilter{.dueDate = due});
               }});
    // Numbered by position: overdue gets actions.filter.due.0 and no due date gets
    // actions.filter.due.4. Inserting or moving a condition renumbers those after it.
    widgets::setAutomationId(*chip, "actions.filter.due." + std::to_string(index++));
    chips->append(*chip);
  }
  return chips;
}

}  // namespace

// Completes with the filter to use next. An empty filter is a real answer, meaning that the
// conditions were cleared, so callers must tell it apart from an optional without a value.
engine::Task<std::optional<ActionsFilter>> showActionsFilterSheet(const widgets::ModalContext& context,
                                                                  engine::Ref ref, ActionsFilter current) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  // Mutable because the helpers take the captured `ref` as a non-const reference.
  const auto build = [texts, ref, current](engine::DialogHandle handle) mutable -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_margin_start(16);
    column->set_margin_end(16);
    column->set_margin_bottom(16);
    // Any choice ends the sheet at once, so the selected marks never need updating while it is
    // open. The std::any must hold exactly an ActionsFilter, the type that showAppBottomSheet is
    // asked for below.
    const ChooseFilter choose = [handle](ActionsFilter next) {
      handle.close(std::make_any<ActionsFilter>(next));
    };
    column->pack_start(*sectionTitle(t.dashboardActionsscreenByCategory()), Gtk::PACK_SHRINK);
    column->pack_start(*categoryChoices(ref, t, current, choose), Gtk::PACK_SHRINK);
    column->pack_start(*sectionGap(), Gtk::PACK_SHRINK);
    column->pack_start(*sectionTitle(t.dashboardCalendareventdetailsheetActorLabel()), Gtk::PACK_SHRINK);
    column->pack_start(*contactChoices(ref, t, current, choose), Gtk::PACK_SHRINK);
    column->pack_start(*sectionGap(), Gtk::PACK_SHRINK);
    column->pack_start(*sectionTitle(t.dashboardActionitemdetailsheetDueDate()), Gtk::PACK_SHRINK);
    column->pack_start(*dueDateChoices(t, current, choose), Gtk::PACK_SHRINK);
    // GTK 3 widgets start hidden, so the column and what was packed into it have to be shown
    // explicitly.
    column->show_all();
    return column;
  };
  widgets::BottomSheetOptions options{.title = texts->activityFilter()};
  // The clear button is offered just when there is something to clear. It closes with an empty
  // filter, the same answer as tapping the selected choice again.
  if (!current.empty()) {
    options.trailing = [texts](engine::DialogHandle handle) -> Gtk::Widget* {
      auto* clear = Gtk::make_managed<Gtk::Button>(texts->commonClear());
      theme::setCssClass(*clear, css::kTextButton);
      widgets::setAutomationId(*clear, "actions.filter.clear");
      clear->signal_clicked().connect(
          [handle]() mutable { handle.close(std::make_any<ActionsFilter>(ActionsFilter{})); });
      return clear;
    };
  }
  engine::Task<std::optional<ActionsFilter>> sheet =
      widgets::showAppBottomSheet<ActionsFilter>(context, build, options);
  co_return co_await std::move(sheet);
}

// Completes with the value of the tapped row, not its label. Unlike in the actions filter, tapping
// the selected row does not switch it off: it answers with the same value again, and the first row
// is the way back to all jobs.
engine::Task<std::optional<std::string>> showJobsFilterSheet(const widgets::ModalContext& context,
                                                             std::optional<std::string> current) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  const auto build = [texts, current](engine::DialogHandle handle) -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const std::pair<std::string, std::string> rows[] = {{"", t.jobsFilterAll()},
                                                        {"scheduled", t.jobsHomeFilterScheduled()},
                                                        {"in_progress", t.jobsHomeFilterActive()},
                                                        {"completed", t.jobsHomeFilterCompleted()},
                                                        {"failed", t.jobsFilterFailed()}};
    for (const auto& [value, label] : rows) {
      // Without a current filter the fallback matches the first row, so the row for all jobs is
      // the one checked.
      const bool selected = current.value_or("") == value;
      column->pack_start(*widgets::choiceCheckRow(
                             t, label, std::nullopt, selected,
                             [handle, value]() mutable { handle.close(std::make_any<std::string>(value)); },
                             "actions.jobs_filter." + (value.empty() ? std::string("all") : value)),
                         Gtk::PACK_SHRINK);
    }
    column->show_all();
    return column;
  };
  engine::Task<std::optional<std::string>> sheet =
      widgets::showAppBottomSheet<std::string>(context, build, {.title = texts->activityFilter()});
  co_return co_await std::move(sheet);
}

// Completes with the stored name of the tapped category, while the rows show its display name.
// Tapping the current one answers with that same name. An empty list gives a sheet without rows.
engine::Task<std::optional<std::string>> showCategoryPicker(const widgets::ModalContext& context,
                                                            std::string title,
                                                            const std::vector<std::string>& categories,
                                                            std::optional<std::string> current) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  // The closure keeps its own copies of the list and the current name, so building the rows does
  // not read the caller's vector.
  const auto build = [texts, categories, current](engine::DialogHandle handle) -> Gtk::Widget* {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    for (const std::string& name : categories) {
      column->pack_start(*widgets::choiceCheckRow(
                             *texts, categoryDisplayName(name, *texts), std::nullopt, current == name,
                             [handle, name]() mutable { handle.close(std::make_any<std::string>(name)); },
                             "actions.category_picker." + name),
                         Gtk::PACK_SHRINK);
    }
    column->show_all();
    return column;
  };
  engine::Task<std::optional<std::string>> sheet =
      widgets::showAppBottomSheet<std::string>(context, build, {.title = std::move(title)});
  co_return co_await std::move(sheet);
}

}  // namespace velmora::actions
