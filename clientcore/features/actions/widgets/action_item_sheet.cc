/*
 * Runs the form that edits one action item, from filling it in to saving, deleting or closing it.
 * The form holds its own title, category, contact and due date: a picker changes one of them,
 * marks the form changed and rebuilds the widgets from that state, while typing only marks it
 * changed. The same form stands in a bottom sheet, which it closes through a dialog handle, or
 * inside a host, which it tells through callbacks; finish() is where the two ways part. Dialogs
 * and server calls are awaited in coroutines spawned with the form's alive token.
 */
#include "clientcore/features/actions/widgets/action_item_sheet.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <sigc++/adaptors/track_obj.h>

#include <chrono>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/contact_picker.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/state/contact_label.h"
#include "clientcore/core/views/state/outside_text.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/features/actions/state/action_items_notifier.h"
#include "clientcore/features/actions/widgets/action_item_tile.h"
#include "clientcore/features/actions/widgets/actions_sheets.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::actions {

namespace css = theme::css;
using theme::TextRole;
using widgets::Glyph;

namespace {

constexpr std::string_view kLog = "ActionItem";

// Two choices made at construction shape the form for its whole life. With a handle it is a sheet,
// without one it is embedded and reports through the callbacks. With an action it edits that item
// and offers Delete; without one it creates a new item.
class ActionItemSheetContent : public Gtk::Box {
 public:
  ActionItemSheetContent(widgets::ModalContext context, engine::Ref ref,
                         std::optional<engine::DialogHandle> handle, std::optional<ActionResponse> action,
                         std::optional<std::string> callSid, std::optional<std::string> defaultActor,
                         ActionItemSheetCallbacks callbacks = {})
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        navigator_(context.navigator),
        texts_(context.texts),
        ref_(ref),
        handle_(handle),
        callbacks_(std::move(callbacks)),
        action_(std::move(action)),
        callSid_(std::move(callSid)),
        title_(std::make_shared<widgets::TextController>(action_ ? action_->title : "")) {
    widgets::setAutomationId(*this, "actions.sheet");
    if (action_) {
      category_ = action_->category;
      // The item's own contact wins, then the caller's default, then the personal actor, so actor_
      // has a value even when neither was given.
      actor_ = action_->actor.value_or(defaultActor.value_or(std::string(kPersonalActor)));
      if (const std::optional<ActionTime> due = action_->dueDateDateTime()) due_ = i18n::localFields(*due);
    } else {
      actor_ = defaultActor.value_or(std::string(kPersonalActor));
      // A new item starts in the first known category. If the categories are not loaded or the
      // list is empty, category_ stays unset and save() files the item under kUncategorized.
      const engine::AsyncValue<std::vector<std::string>> known = ref_.read(categoriesProvider);
      if (known.valueOrNull() && !known.valueOrNull()->empty()) category_ = known.valueOrNull()->front();
    }
    set_margin_start(16);
    set_margin_end(16);
    set_margin_bottom(16);
    // The controller received its starting text in the initialiser list, before this listener
    // exists, so filling in an existing title does not count as an edit. Typing refreshes the
    // buttons only; a rebuild here would replace the field being typed in.
    titleChanges_ = title_->changes().listen([this](const std::string&) {
      changed_ = true;
      refreshButtons();
    });
    build();
    signal_key_press_event().connect(sigc::mem_fun(*this, &ActionItemSheetContent::escape), false);
    if (handle_) {
      // Every way out of the sheet (Escape, the barrier, its close button, Back, another page) asks before
      // the edits are dropped; a question already on screen is not asked twice.
      const engine::AliveToken::Weak alive = alive_.weak();
      // Returning false keeps the sheet open. The guard cannot wait for an answer, so with edits
      // pending it refuses the dismissal and spawns requestClose(), which closes the sheet itself
      // if the user agrees to discard. The weak token is tested before any member is read, as the
      // guard may be called after the form is gone.
      handle_->setDismissGuard([this, alive] {
        if (!alive || !changed_) return true;
        if (!askingToClose_) engine::spawn(requestClose(), alive_, "close sheet");
        return false;
      });
    }
  }

 private:
  // Dialogs opened from the form get the form itself as their widget, not the one that the opener
  // of the sheet passed in.
  widgets::ModalContext modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

  // Throws all child widgets away and makes them anew from the members, so a changed value needs
  // no update code of its own. The typed title survives because it lives in title_, which outlasts
  // the field. Pointers to child widgets go stale here; save_ and delete_ are the ones kept, and
  // both are set again below.
  void build() {
    const AppLocalizations& t = *texts_;
    widgets::clear(*this);
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.dashboardCalendareventdetailsheetEventName(),
                                             .controller = title_,
                                             .capitalization = widgets::Capitalization::sentences,
                                             .maxLines = 5,
                                             .minLines = 1});
    widgets::setAutomationId(*field, "actions.sheet.title");
    pack_start(*field, Gtk::PACK_SHRINK);
    pack_start(*detailRows(), Gtk::PACK_SHRINK);
    if (action_) pack_start(*deleteButton(), Gtk::PACK_SHRINK);
    pack_start(*actionButtons(), Gtk::PACK_SHRINK);
    // New buttons start out sensitive, so their state has to be applied again once both exist.
    refreshButtons();
    show_all();
  }

  // The category, due date and contact rows in one card.
  Gtk::Widget* detailRows() {
    const AppLocalizations& t = *texts_;
    std::vector<Gtk::Widget*> rows;
    auto* categoryRow = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = Glyph::tag,
               .title = t.dashboardActionsscreenByCategory(),
               .subtitle = categoryDisplayName(category_, t),
               .chevron = true,
               .onTap = [this] { engine::spawn(pickCategory(), alive_, "category picker"); }});
    widgets::setAutomationId(*categoryRow, "actions.sheet.category");
    rows.push_back(categoryRow);
    rows.push_back(dueRow());
    auto* contactRow = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = Glyph::user,
               .title = t.dashboardCalendareventdetailsheetActorLabel(),
               .subtitle = actorName(actor_),
               .chevron = true,
               .onTap = [this] { engine::spawn(pickActor(), alive_, "contact picker"); }});
    widgets::setAutomationId(*contactRow, "actions.sheet.contact");
    rows.push_back(contactRow);
    return Gtk::make_managed<widgets::AppGroupedCard>(rows);
  }

  // The due date, in the danger colour once overdue, with a button that clears it.
  Gtk::Widget* dueRow() {
    const AppLocalizations& t = *texts_;
    Gtk::Widget* clear = nullptr;
    if (due_) {
      auto* button = Gtk::make_managed<Gtk::Button>();
      theme::setCssClass(*button, css::kIconButton);
      button->set_image(*widgets::makeGlyph(Glyph::close, 16));
      button->set_tooltip_text(t.actionItemClearDueDate());
      widgets::setAccessibleName(*button, t.actionItemClearDueDate());
      widgets::setAutomationId(*button, "actions.sheet.clear_due");
      button->signal_clicked().connect([this] {
        due_.reset();
        changed_ = true;
        // The rebuild destroys the very button whose click is being handled, so it waits until the
        // signal has finished. track_obj drops the pending call if the form is destroyed first.
        Glib::signal_idle().connect_once(sigc::track_obj([this] { build(); }, *this));
      });
      clear = button;
    }
    // Whole local days are compared, not times: an item due yesterday gives -1 and is overdue,
    // while one due at 09:00 today still gives 0 in the afternoon and keeps the normal colour.
    const bool overdue =
        due_ && i18n::localDaysBetween(std::chrono::system_clock::now(), i18n::localTime(*due_)) < 0;
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = Glyph::calendarBlank,
               .iconColor = overdue ? std::optional<widgets::ThemeColor>(
                                          widgets::ThemeColor::role(&theme::AppColors::danger))
                                    : std::nullopt,
               .title = t.dashboardActionitemdetailsheetDueDate(),
               .subtitle = dueText(),
               .trailing = clear,
               .chevron = !due_,
               .onTap = [this] { engine::spawn(pickDueDate(), alive_, "due date picker"); }});
    widgets::setAutomationId(*row, "actions.sheet.due");
    return row;
  }

  Gtk::Widget* deleteButton() {
    const AppLocalizations& t = *texts_;
    // Kept in a member so that refreshButtons() can disable it during a save. It is made only for
    // an existing item, which is what lets deleteAction() dereference action_ without a test.
    delete_ = Gtk::make_managed<Gtk::Button>();
    theme::setCssClass(*delete_, css::kTextButton);
    delete_->add(*widgets::makeDomainLabel(t.actionItemDeleteConfirmAction(), TextRole::labelLarge,
                                           css::kDangerText, {.centred = true}));
    widgets::setAccessibleName(*delete_, t.actionItemDeleteConfirmAction());
    widgets::setAutomationId(*delete_, "actions.sheet.delete");
    delete_->signal_clicked().connect([this] { engine::spawn(deleteAction(), alive_, "delete action"); });
    return delete_;
  }

  // Cancel (in a sheet) and Save.
  Gtk::Widget* actionButtons() {
    const AppLocalizations& t = *texts_;
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    buttons->set_homogeneous(true);
    auto* cancel = Gtk::make_managed<Gtk::Button>(t.commonCancel());
    theme::setCssClass(*cancel, css::kOutlinedButton);
    widgets::setAutomationId(*cancel, "actions.sheet.cancel");
    cancel->signal_clicked().connect([this] { engine::spawn(requestClose(), alive_, "close sheet"); });
    save_ = Gtk::make_managed<Gtk::Button>(saving_ ? "…" : t.commonSave());
    theme::setCssClass(*save_, css::kFilledButton);
    widgets::setAutomationId(*save_, "actions.sheet.save");
    save_->signal_clicked().connect([this] { engine::spawn(save(), alive_, "save action"); });
    // In a detail pane the pane's close button stands for Cancel, and Escape asks as Cancel does.
    if (handle_) buttons->pack_start(*cancel);
    buttons->pack_start(*save_);
    return buttons;
  }

  // Serves the embedded form only, and only when its host can close it. A sheet's Escape goes
  // through the dismiss guard instead, so handling it here too would start a second way out.
  // Returning true stops the key from travelling further.
  bool escape(GdkEventKey* key) {
    if (handle_ || key->keyval != GDK_KEY_Escape || !callbacks_.onClose) return false;
    engine::spawn(requestClose(), alive_, "close sheet");
    return true;
  }

  // A title of nothing but blanks blocks saving, so a new item cannot be saved by choosing a
  // category alone: picking it sets changed_, but the trimmed title is still empty.
  bool canSave() const { return changed_ && !saving_ && !widgets::trimmedText(title_->text()).empty(); }

  // The null tests matter: both pointers are null until the first build, and delete_ stays null
  // for a new item. Call this after every change to changed_, saving_ or the title that does not
  // end in build().
  void refreshButtons() {
    if (save_) save_->set_sensitive(canSave());
    if (delete_) delete_->set_sensitive(!saving_);
  }

  // A real time such as 14:30 is shown with its date, while 23:59 marks a date without a time and
  // is worded like the due date on a list tile, for example as tomorrow.
  std::string dueText() const {
    const AppLocalizations& t = *texts_;
    if (!due_) return t.actionItemNoDueDate();
    const ActionTime at = i18n::localTime(*due_);
    if (due_->hour != 23 || due_->minute != 59) return formatOutcomeWhen(widgets::formatScopeOf(t), at);
    // dueDateText() takes an item, so a throwaway one carries the date. It needs the same floating
    // encoding that save() sends, or the day could shift with the time zone.
    ActionResponse probe;
    probe.dueDate = floatingDueDate(due_->year, due_->month, due_->day, due_->hour, due_->minute);
    return ActionItemTile::dueDateText(t, probe);
  }

  // The resolver captures a copy of ref_ rather than the form, so a picker can keep it without
  // depending on the form's lifetime. The cache is read at each lookup, not when the resolver is
  // made.
  ContactNameResolver contacts() {
    return [ref = ref_](std::string_view number) mutable {
      return ref.read(contactsCacheProvider.notifier()).lookupByPhone(number);
    };
  }

  // A saved contact's number reads as the contact's name.
  std::string actorName(const std::string& actor) {
    const widgets::ContactLabel shown =
        widgets::contactLabel(actor, contacts(), texts_->dashboardActionitemdetailsheetPersonalActor());
    // Isolating a number keeps its digits and plus sign in order inside right-to-left text. Any
    // other label goes through outsideDisplayText before it is shown.
    return shown.isNumber ? PhoneNumberService::ltrIsolate(shown.label) : outsideDisplayText(shown.label);
  }

  // If the categories are not available, the picker opens with an empty list rather than not at
  // all. Closing it without a choice leaves the form and changed_ as they were.
  engine::Task<void> pickCategory() {
    const engine::AsyncValue<std::vector<std::string>> known = ref_.read(categoriesProvider);
    const std::vector<std::string> names =
        known.valueOrNull() ? *known.valueOrNull() : std::vector<std::string>{};
    engine::Task<std::optional<std::string>> picking =
        showCategoryPicker(modal(), texts_->dashboardActionitemdetailsheetSelectCategory(), names, category_);
    const std::optional<std::string> chosen = co_await std::move(picking);
    if (!chosen) co_return;
    category_ = *chosen;
    changed_ = true;
    build();
  }

  engine::Task<void> pickActor() {
    // The weak token is a local, so it can still be read after the wait even if the form has been
    // destroyed meanwhile. That is why it is tested before actor_ or any other member is touched.
    engine::AliveToken::Weak alive = alive_.weak();
    engine::Task<std::optional<std::string>> picking = widgets::showContactPicker(
        modal(), ref_, texts_->dashboardActionitemdetailsheetSelectActor(), actor_, contacts());
    const std::optional<std::string> chosen = co_await std::move(picking);
    if (!alive || !chosen) co_return;
    actor_ = *chosen;
    changed_ = true;
    build();
  }

  // Without a due date the picker starts at today 23:59, so accepting the proposed time gives a
  // day without a time. With one it starts at the current value.
  engine::Task<void> pickDueDate() {
    const widgets::CivilDateTime now = widgets::civilNow();
    widgets::CivilDateTime initial = now;
    if (due_) {
      initial = {due_->year, due_->month, due_->day, due_->hour, due_->minute};
    } else {
      initial.hour = 23;
      initial.minute = 59;
    }
    // The limits are counted in days from today: 365 back, so that an overdue item can keep a past
    // date, and 1825 ahead, which is five times 365.
    const long today = widgets::daysFromCivil(now.year, now.month, now.day);
    widgets::CivilDateTime minimum = widgets::civilFromDays(today - 365);
    widgets::CivilDateTime maximum = widgets::civilFromDays(today + 1825);
    engine::Task<std::optional<widgets::CivilDateTime>> picking = widgets::showGlassDateTimePicker(
        modal(), initial, minimum, maximum, texts_->actionItemDetailSheetDueDateTitle());
    const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
    if (!chosen) co_return;
    due_ = i18n::CivilDateTime{.year = chosen->year,
                               .month = chosen->month,
                               .day = chosen->day,
                               .hour = chosen->hour,
                               .minute = chosen->minute};
    changed_ = true;
    build();
  }

  // Cancel, Escape and the dismiss guard all come here. An unchanged form closes at once; a
  // changed one closes only after the question is answered with discard.
  engine::Task<void> requestClose() {
    if (askingToClose_) co_return;
    if (changed_) {
      // Set before the wait and cleared right after it, so that further attempts to close while
      // the question is on screen return early and the guard does not spawn another. If the user
      // keeps editing, the next attempt asks again.
      askingToClose_ = true;
      const AppLocalizations& t = *texts_;
      engine::Task<bool> asking =
          widgets::showAppConfirmDialog(modal(), {.title = t.commonDiscardChangesTitle(),
                                                  .message = t.actionItemDiscardMessage(),
                                                  .confirmLabel = t.commonDiscard(),
                                                  .destructive = true,
                                                  .cancelText = t.commonKeepEditing()});
      const bool discard = co_await std::move(asking);
      askingToClose_ = false;
      if (!discard) co_return;
    }
    finish(callbacks_.onClose);
  }

  // The sheet closes (with true after a change); the embedded form calls its host after the current event,
  // as the host may take it away.
  void finish(const std::function<void()>& embedded, bool changed = false) {
    if (handle_) {
      if (changed) {
        handle_->close(std::make_any<bool>(true));
      } else {
        handle_->close();
      }
      return;
    }
    // The parameter refers to a member of callbacks_, which may be gone when the idle call runs.
    // The copy keeps the function alive on its own, and the call touches nothing of the form.
    const std::function<void()> call = embedded;
    Glib::signal_idle().connect_once([call] {
      if (call) call();
    });
  }

  // Sends the whole form, not only the fields that were edited, and then either closes or shows
  // the error and stays open with the user's input intact.
  engine::Task<void> save() {
    // The button's state is not relied on alone: a second click that was already queued finds
    // saving_ set and ends here, so an item is not created twice.
    if (!canSave()) co_return;
    saving_ = true;
    refreshButtons();
    const std::string content = widgets::trimmedText(title_->text());
    std::optional<std::int64_t> due;
    if (due_) due = floatingDueDate(due_->year, due_->month, due_->day, due_->hour, due_->minute);
    // The save is the lists' own work: closing the sheet meanwhile ends this wait, not the save, whose
    // outcome still reaches the lists (and its refusal the screen beneath).
    ActionItemsNotifier& operations = ref_.read(actionItemsProvider.notifier());
    // An empty dueDate does not by itself say that a date was removed, so clearDueDate does: it is
    // true only when the item had a date and the form has none. An item that never had one sends
    // false and no date. The call id goes only with a new item.
    engine::Task<void> saving =
        action_ ? operations.updateAction(action_->id,
                                          ActionUpdate{.actor = actor_,
                                                       .category = category_,
                                                       .clearDueDate = action_->dueDate.has_value() && !due_,
                                                       .content = content,
                                                       .dueDate = due},
                                          alive_.weak())
                : operations.createAction(
                      NewAction{.actor = actor_.empty() ? std::string(kPersonalActor) : actor_,
                                .callSid = callSid_,
                                .category = category_.value_or(std::string(kUncategorized)),
                                .content = content,
                                .dueDate = due},
                      alive_.weak());
    // settle() turns an exception into an outcome, so saving_ is reset on the failure path as
    // well. Otherwise one refused save would leave both buttons disabled.
    const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(saving));
    saving_ = false;
    if (outcome.failed()) {
      devError("Error saving changes",
               {.name = std::string(kLog), .error = engine::describeException(outcome.error())});
      widgets::showApiErrorNotification(*this, *texts_, outcome.error(),
                                        {.prefix = texts_->actionItemSaveFailed()});
      // saving_ is already false and changed_ still true, so this enables Save again for another
      // try.
      refreshButtons();
      co_return;
    }
    finish(callbacks_.onSaved, true);
  }

  // Asks first, then deletes through the service directly rather than through the notifier that
  // save() uses. The form reports the deletion with true, and the opener is left to update what it
  // shows.
  engine::Task<void> deleteAction() {
    const AppLocalizations& t = *texts_;
    engine::Task<bool> asking =
        widgets::showAppConfirmDialog(modal(), {.title = t.actionItemTileDeleteItem("action"),
                                                .message = t.actionItemTileDeleteConfirmation(action_->title),
                                                .confirmLabel = t.actionItemDeleteConfirmAction(),
                                                .destructive = true});
    if (!co_await std::move(asking)) co_return;
    // The shared pointer stays in the coroutine's frame, so the service outlives the request even
    // if the provider lets go of it meanwhile.
    std::shared_ptr<ActionsService> service = ref_.read(actionsServiceProvider);
    engine::Task<void> request = service->deleteAction(action_->id);
    engine::Task<engine::JobOutcome<void>> settled = engine::settle(std::move(request));
    const engine::JobOutcome<void> outcome = co_await std::move(settled);
    if (outcome.failed()) {
      widgets::showApiErrorNotification(*this, t, outcome.error(),
                                        {.prefix = t.actionsDeleteActionItemFailed()});
      co_return;
    }
    finish(callbacks_.onDeleted, true);
  }

  engine::RootNavigator& navigator_;
  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  std::optional<engine::DialogHandle> handle_;
  ActionItemSheetCallbacks callbacks_;
  std::optional<ActionResponse> action_;
  std::optional<std::string> callSid_;
  std::shared_ptr<widgets::TextController> title_;
  std::optional<std::string> category_;
  std::string actor_;
  // Local calendar fields rather than an instant. localTime() turns them into an instant for
  // display and comparison, floatingDueDate() into the number that is saved.
  std::optional<i18n::CivilDateTime> due_;
  // Set by every edit and not cleared again, so setting a value back to what it was still counts
  // as a change.
  bool changed_ = false;
  bool askingToClose_ = false;
  bool saving_ = false;
  Gtk::Button* save_ = nullptr;
  Gtk::Button* delete_ = nullptr;
  engine::Subscription titleChanges_;
  // Declared last so that it is destroyed first: weak tokens report the form as gone before any
  // other member goes away. Keep new members above it.
  engine::AliveToken alive_;
};

}  // namespace

std::int64_t floatingDueDate(int year, int month, int day, int hour, int minute) {
  using namespace std::chrono;
  // No time zone takes part, so the same fields give the same number on every machine: 2 January
  // 1970 at 01:00 gives 86400 + 3600 = 90000. The month must be 1 to 12. A day past the month's
  // end runs on into the next month, so 31 April counts as 1 May.
  const sys_days date = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)};
  return duration_cast<seconds>((date + hours{hour} + minutes{minute}).time_since_epoch()).count();
}

Gtk::Widget* makeActionItemDetailSheetContent(const widgets::ModalContext& context, engine::Ref ref,
                                              std::optional<ActionResponse> action,
                                              ActionItemSheetCallbacks callbacks) {
  // The missing handle is what makes the form embedded. A new item started here has no call id and
  // belongs to the personal actor, as no default is passed.
  return Gtk::make_managed<ActionItemSheetContent>(context, ref, std::nullopt, std::move(action),
                                                   std::nullopt, std::nullopt, std::move(callbacks));
}

engine::Task<bool> showActionItemDetailSheet(const widgets::ModalContext& context, engine::Ref ref,
                                             std::optional<ActionResponse> action,
                                             std::optional<std::string> callSid,
                                             std::optional<std::string> defaultActor) {
  // The parameter is a reference, which a coroutine does not copy into its frame. The builder
  // therefore captures a copy of its own, along with copies of the other arguments.
  const widgets::ModalContext kept = context;
  const auto build = [kept, ref, action, callSid, defaultActor](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<ActionItemSheetContent>(kept, ref, handle, action, callSid, defaultActor);
  };
  const std::string title =
      action ? context.texts->actionItemEditAction() : context.texts->actionItemNewAction();
  engine::Task<std::optional<bool>> sheet =
      widgets::showAppBottomSheet<bool>(context, build, {.maxHeightFactor = 0.85, .title = title});
  const std::optional<bool> result = co_await std::move(sheet);
  // Only a save or a delete closes the sheet with a value; every other way out leaves the result
  // empty, which the caller sees as false.
  co_return result.value_or(false);
}

}  // namespace velmora::actions
