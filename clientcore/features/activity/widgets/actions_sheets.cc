/*
 * Builds four bottom sheets that let the user pick a filter, a category or a contact, and returns
 * the pick from a coroutine. A build callback fills a column with chips or rows; a tap closes the
 * dialog handle with the value wrapped in std::any, and the awaiting function hands it back as an
 * optional. The lists of categories and actors that come from providers go through
 * followingSection(), which redraws its part of the sheet while the rest stays as built. Nothing
 * is stored here, so the caller has to apply the result.
 */
#include "clientcore/features/activity/widgets/actions_sheets.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/outcome_format.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/activity/state/contact_label.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::activity {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

Gtk::Label* sectionTitle(const std::string& text) {
  Gtk::Label* label = widgets::makeDomainLabel(text, TextRole::titleSmall, css::kTextPrimary);
  // The heading mark lets assistive technology tell the title from the choices under it.
  widgets::markHeading(*label);
  label->set_margin_bottom(8);
  return label;
}

// A selectable row of the sheets: the label, an optional subtitle and a check while chosen.
Gtk::Widget* checkRow(const AppLocalizations& t, const std::string& label,
                      std::optional<std::string> subtitle, bool selected, std::function<void()> onTap,
                      const std::string& id) {
  // Stays null for a row that is not chosen, so that row gets no check at its end.
  Gtk::Widget* trailing = nullptr;
  if (selected) {
    Gtk::Image* check = widgets::makeGlyph(Glyph::check, 20);
    theme::setCssClass(*check, css::kAccentText);
    trailing = check;
  }
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.title = label,
                                     .subtitle = std::move(subtitle),
                                     .trailing = trailing,
                                     .onTap = std::move(onTap),
                                     .padding = widgets::Insets::symmetric(24, 12),
                                     .selected = selected});
  widgets::setAutomationId(*row, id);
  return row;
}

// A section of a filter sheet that follows its provider: loading, failed (with Retry), loaded.
template <typename Build>
Gtk::Widget* followingSection(engine::Ref ref, const AppLocalizations& t,
                              const engine::FutureProvider<std::vector<std::string>>& provider,
                              std::string failure, Build build) {
  // The holder keeps its place in the sheet while its content is replaced, so the caller packs it
  // once and the sections below it stay in order.
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  const engine::FutureProvider<std::vector<std::string>>* source = &provider;
  // This callback outlives the call, so it copies the failure text, the build function and the
  // ref, and keeps the provider by address. The texts are held by reference, so both they and the
  // provider must live as long as the section.
  auto show = [holder, &t, failure, build, ref,
               source](const engine::AsyncValue<std::vector<std::string>>& value) mutable {
    widgets::clear(*holder);
    // Names are looked for before an error, so a state that carried both would show the names and
    // not the failure row. With neither, the section shows the loading mark.
    if (const std::vector<std::string>* names = value.valueOrNull()) {
      holder->pack_start(*build(*names), Gtk::PACK_SHRINK);
    } else if (value.hasError()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*widgets::makeDomainLabel(failure, TextRole::bodyMedium, css::kTextSecondary),
                      Gtk::PACK_EXPAND_WIDGET);
      auto* retry = Gtk::make_managed<Gtk::Button>(t.commonRetry());
      theme::setCssClass(*retry, css::kTextButton);
      // Retry draws nothing itself: it invalidates the provider, and the watch below redraws the
      // section when the provider's state changes. The ref and the address are copied because the
      // button outlives this pass.
      retry->signal_clicked().connect([ref, source]() mutable { ref.invalidate(*source); });
      row->pack_start(*retry, Gtk::PACK_SHRINK);
      holder->pack_start(*row, Gtk::PACK_SHRINK);
    } else {
      holder->pack_start(*widgets::makeDomainLabel("…", TextRole::bodyMedium, css::kTextTertiary),
                         Gtk::PACK_SHRINK);
    }
    // Children packed after the sheet was first shown start hidden, so each redraw has to show
    // them again.
    holder->show_all();
  };
  // The present state is drawn at once, so names already loaded appear with the sheet; the watch
  // then uses the same callback for later states.
  show(ref.read(provider));
  engine::watchWidget(ref, provider, GTK_WIDGET(holder->gobj()), show);
  return holder;
}

}  // namespace

// Any choice closes the sheet with a whole new filter that replaces the current one and is not
// merged with it. With a category set, tapping an actor returns a filter holding that actor alone.
// Tapping the choice already in force returns an empty filter, as the clear button does; that is
// still a value, and differs from an empty optional.
engine::Task<std::optional<ActionsFilter>> showActionsFilterSheet(const widgets::ModalContext& context,
                                                                  engine::Ref ref, ActionsFilter current) {
  // The coroutine's frame holds this pointer while it awaits the sheet, which keeps the texts
  // alive for the callbacks that capture `t` by reference.
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  const auto build = [texts, ref, current](engine::DialogHandle handle) mutable -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_margin_start(16);
    column->set_margin_end(16);
    column->set_margin_bottom(16);
    // std::any gives its content back only as the exact type stored, so this must stay the type
    // that showAppBottomSheet is called with below.
    const auto choose = [handle](ActionsFilter next) { handle.close(std::make_any<ActionsFilter>(next)); };
    column->pack_start(*sectionTitle(t.dashboardActionsscreenByCategory()), Gtk::PACK_SHRINK);
    column->pack_start(
        *followingSection(ref, t, categoriesProvider, t.actionsCategoriesLoadFailed(),
                          [&t, current, choose](const std::vector<std::string>& names) -> Gtk::Widget* {
                            auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
                            for (const std::string& name : names) {
                              // The selected flag is fixed when the chip is built, which is enough
                              // because a tap closes the sheet instead of updating the chips.
                              const bool selected = current.category == name;
                              // The chip shows the display name, but the filter and the automation
                              // id carry the raw name. Changing the language therefore changes the
                              // label and not the value returned.
                              auto* chip = Gtk::make_managed<widgets::AppChip>(
                                  t, widgets::AppChipOptions{.label = categoryDisplayName(name, t),
                                                             .selected = selected,
                                                             .onTap = [choose, name, selected]() mutable {
                                                               choose(selected
                                                                          ? ActionsFilter{}
                                                                          : ActionsFilter{.category = name});
                                                             }});
                              widgets::setAutomationId(*chip, "actions.filter.category." + name);
                              chips->append(*chip);
                            }
                            return chips;
                          }),
        Gtk::PACK_SHRINK);
    auto* gap1 = Gtk::make_managed<Gtk::Box>();
    gap1->set_size_request(-1, 24);
    column->pack_start(*gap1, Gtk::PACK_SHRINK);
    column->pack_start(*sectionTitle(t.dashboardCalendareventdetailsheetActorLabel()), Gtk::PACK_SHRINK);
    column->pack_start(
        *followingSection(
            ref, t, actionsEventsActorsProvider, t.actionsContactsLoadFailed(),
            [&t, current, choose](const std::vector<std::string>& actors) -> Gtk::Widget* {
              auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
              // A list that loaded without any actors says so in words, which tells it apart from
              // the loading and failed states that followingSection() draws.
              if (actors.empty()) {
                rows->pack_start(*widgets::makeDomainLabel(t.dashboardActionsscreenNoActorsAvailable(),
                                                           TextRole::bodyMedium, css::kTextSecondary),
                                 Gtk::PACK_SHRINK);
              }
              for (const std::string& actor : actors) {
                const bool selected = current.actor == actor;
                // Three cases, tested in this order: a personal actor gets the fixed translated
                // label; one that looks like a phone number is passed through outsideDisplayText()
                // and then formatted left to right; anything else only goes through
                // outsideDisplayText(). The filter and the id below use the raw actor, so
                // formatting never alters what is matched.
                const std::string label =
                    isPersonalActor(actor)
                        ? t.dashboardActionitemdetailsheetPersonalActor()
                        : (looksLikePhoneNumber(actor)
                               ? PhoneNumberService::formatForDisplayLtr(outsideDisplayText(actor))
                               : outsideDisplayText(actor));
                rows->pack_start(*checkRow(
                                     t, label, std::nullopt, selected,
                                     [choose, actor, selected]() mutable {
                                       choose(selected ? ActionsFilter{} : ActionsFilter{.actor = actor});
                                     },
                                     "actions.filter.contact." + actor),
                                 Gtk::PACK_SHRINK);
              }
              return rows;
            }),
        Gtk::PACK_SHRINK);
    auto* gap2 = Gtk::make_managed<Gtk::Box>();
    gap2->set_size_request(-1, 24);
    column->pack_start(*gap2, Gtk::PACK_SHRINK);
    column->pack_start(*sectionTitle(t.dashboardActionitemdetailsheetDueDate()), Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
    const std::pair<DueDateFilter, std::string> dues[] = {
        {DueDateFilter::overdue, t.dayItemsPanelOverdueLabel()},
        {DueDateFilter::dueToday, t.actionsScreenFilterDueToday()},
        {DueDateFilter::dueThisWeek, t.actionsScreenFilterThisWeek()},
        {DueDateFilter::hasDueDate, t.actionsScreenFilterHasDueDate()},
        {DueDateFilter::noDueDate, t.actionsScreenFilterNoDueDate()},
    };
    // The automation ids count positions in the table above: overdue is 0 and noDueDate is 4.
    // Inserting or reordering entries shifts these ids, even though the filter values stay right.
    int index = 0;
    for (const auto& [due, label] : dues) {
      const bool selected = current.dueDate == due;
      auto* chip = Gtk::make_managed<widgets::AppChip>(
          t, widgets::AppChipOptions{
                 .label = label,
                 .icon = due == DueDateFilter::overdue ? std::optional<Glyph>(Glyph::warning) : std::nullopt,
                 .selected = selected,
                 .onTap = [choose, due, selected]() mutable {
                   choose(selected ? ActionsFilter{} : ActionsFilter{.dueDate = due});
                 }});
      widgets::setAutomationId(*chip, "actions.filter.due." + std::to_string(index++));
      chips->append(*chip);
    }
    column->pack_start(*chips, Gtk::PACK_SHRINK);
    column->show_all();
    return column;
  };
  widgets::BottomSheetOptions options{.title = texts->activityFilter()};
  // The clear button is offered only when some filter is in force; otherwise the sheet has no
  // trailing widget.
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

// Returns the value of the tapped row and not its label: the row for active jobs gives
// "in_progress", whatever the language. The values are also compared with `current` to place the
// check, so both sides must use the same spelling.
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
      const bool selected = current.value_or("") == value;
      // Tapping the checked row returns its value again; it does not clear the filter as a chosen
      // chip does in the actions filter sheet.
      column->pack_start(*checkRow(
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

// The rows come from the given list in its own order and are drawn once, without following a
// provider. A `current` that is not in the list leaves every row unchecked, and a list without
// entries gives a column without rows.
engine::Task<std::optional<std::string>> showCategoryPicker(const widgets::ModalContext& context,
                                                            std::string title,
                                                            const std::vector<std::string>& categories,
                                                            std::optional<std::string> current) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  const auto build = [texts, categories, current](engine::DialogHandle handle) -> Gtk::Widget* {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    for (const std::string& name : categories) {
      column->pack_start(*checkRow(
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

// Offers the known actors plus the personal one and returns the raw actor string, never the
// contact name shown for it. Names come from `resolver` each time the list is drawn, so a reload
// of the actors also resolves them anew.
engine::Task<std::optional<std::string>> showContactPicker(const widgets::ModalContext& context,
                                                           engine::Ref ref, std::string title,
                                                           std::string current,
                                                           ContactNameResolver resolver) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  const auto build = [texts, ref, current, resolver](engine::DialogHandle handle) mutable -> Gtk::Widget* {
    const AppLocalizations& t = *texts;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_margin_bottom(16);
    column->pack_start(
        *followingSection(
            ref, t, actionsEventsActorsProvider, t.actionsContactsLoadFailed(),
            [&t, handle, current, resolver](const std::vector<std::string>& known) mutable -> Gtk::Widget* {
              // A copy is needed because the list passed in is const and the personal actor may
              // have to be added.
              std::vector<std::string> actors = known;
              // The personal actor is always on offer, and goes first when it has to be added: two
              // known actors, neither of them personal, give three rows. If the list already holds
              // one, it keeps its place and no second one appears.
              if (std::none_of(actors.begin(), actors.end(),
                               [](const std::string& actor) { return isPersonalActor(actor); }))
                actors.insert(actors.begin(), std::string(kPersonalActor));
              auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
              const std::string personal = t.dashboardActionitemdetailsheetPersonalActor();
              for (const std::string& actor : actors) {
                const actions::ContactLabel shown = actions::contactLabel(actor, resolver, personal);
                // The isolate keeps a number's plus sign and digit groups in order inside
                // right-to-left text. Names get no isolate; they go through outsideDisplayText()
                // instead.
                const std::string label = shown.isNumber ? PhoneNumberService::ltrIsolate(shown.label)
                                                         : outsideDisplayText(shown.label);
                // Stays empty unless contactLabel() gives a second line, so the other rows have no
                // subtitle.
                std::optional<std::string> number;
                if (shown.secondLine) number = PhoneNumberService::ltrIsolate(*shown.secondLine);
                // Personal actors are matched by isPersonalActor() on both sides, so the check
                // appears even if `current` and the listed entry are spelled differently. Any
                // other actor has to equal `current` exactly; the same number written in another
                // format is not marked.
                const bool selected = isPersonalActor(current) ? isPersonalActor(actor) : actor == current;
                rows->pack_start(
                    *checkRow(
                        t, label, number, selected,
                        [handle, actor]() mutable { handle.close(std::make_any<std::string>(actor)); },
                        "actions.contact_picker." + actor),
                    Gtk::PACK_SHRINK);
              }
              return rows;
            }),
        Gtk::PACK_SHRINK);
    column->show_all();
    return column;
  };
  engine::Task<std::optional<std::string>> sheet =
      widgets::showAppBottomSheet<std::string>(context, build, {.title = std::move(title)});
  co_return co_await std::move(sheet);
}

}  // namespace velmora::activity
