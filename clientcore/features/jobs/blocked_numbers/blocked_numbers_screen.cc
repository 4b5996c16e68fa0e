/*
 * Draws the list of blocked numbers and runs the two changes a user can make to it, blocking and
 * unblocking. Two watched providers drive the drawing, the list itself and the notifier's busy
 * state, and both lead to render(), which rebuilds column and footer. A change goes from a button
 * through a dialog to the notifier, and its outcome comes back as a notification; the new list
 * arrives separately, once the notifier has invalidated the list provider. The add dialog hands
 * back a number only after it was normalized, so the screen never sends the text as typed.
 */
#include "clientcore/features/jobs/blocked_numbers/blocked_numbers_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/jobs/blocked_numbers/state/blocked_numbers_notifier.h"
#include "clientcore/features/jobs/blocked_numbers/state/dnc_list_provider.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kLog = "BlockedNumbers";

// What the dialog yields when it is confirmed. Cancelling closes it without a value, so the caller
// can tell "nothing chosen" from a number with an empty note.
struct NumberToBlock {
  std::string phone;  // E.164
  std::string note;
};

Gtk::Label* label(const std::string& text, std::string_view css) {
  return widgets::makeTextLabel(text, {.colour = css});
}

// The dialog that takes the number to block and a note.
class AddNumberForm : public Gtk::Box {
 public:
  using Normalize = std::function<engine::Task<std::optional<std::string>>(std::string raw)>;

  // Builds the fields and buttons once. They are never rebuilt, so the handlers below can reach
  // them through the members for as long as the form exists.
  AddNumberForm(std::shared_ptr<const AppLocalizations> texts, engine::DialogHandle handle,
                Normalize normalize)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        texts_(std::move(texts)),
        handle_(handle),
        normalize_(std::move(normalize)) {
    // Read through the member: the parameter was moved from in the initializer list, and a
    // moved-from shared_ptr is null.
    const AppLocalizations& t = *texts_;
    widgets::setAutomationId(*this, "blocked_numbers.add");
    auto* title = label(t.blockedNumbersAddTitle(), theme::css::kTextPrimary);
    title->get_style_context()->add_class("title-3");
    widgets::markHeading(*title);
    pack_start(*title, Gtk::PACK_SHRINK);
    phone_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.blockedNumbersPhoneLabel(),
                                             .hint = t.blockedNumbersPhoneHint(),
                                             .keyboardType = widgets::KeyboardType::phone,
                                             .inputAction = widgets::InputAction::next,
                                             .autofillHints = {"telephoneNumber"},
                                             .autofocus = true,
                                             .onChanged =
                                                 [this](const std::string&) {
                                                   // The first change after a failure takes the error
                                                   // away; error_ spares the later keystrokes another
                                                   // setError().
                                                   if (error_) {
                                                     error_ = false;
                                                     phone_->setError(std::nullopt);
                                                   }
                                                 },
                                             .autocorrect = false});
    widgets::setAutomationId(*phone_, "blocked_numbers.add.phone");
    pack_start(*phone_, Gtk::PACK_SHRINK);
    note_ = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = t.blockedNumbersNoteLabel(),
                                             .hint = t.blockedNumbersNoteHint(),
                                             .inputAction = widgets::InputAction::done,
                                             .capitalization = widgets::Capitalization::sentences,
                                             .onSubmitted = [this](const std::string&) { submit(); }});
    widgets::setAutomationId(*note_, "blocked_numbers.add.note");
    pack_start(*note_, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = Gtk::make_managed<Gtk::Button>(t.commonCancel());
    cancel->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*cancel, "blocked_numbers.add.cancel");
    cancel->signal_clicked().connect([this] { handle_.close(); });
    block_ = Gtk::make_managed<Gtk::Button>(t.blockedNumbersBlockAction());
    block_->get_style_context()->add_class(std::string(theme::css::kFilledButton));
    widgets::setAutomationId(*block_, "blocked_numbers.add.submit");
    block_->signal_clicked().connect([this] { submit(); });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*block_, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // A cheap count of digits comes first, the asynchronous normalization second. "12345" has five
  // digits and is turned down on the spot; "+1 415 555 0100" has eleven and goes on to finish().
  void submit() {
    // Submitting from the note field does not go through the button, so a disabled button alone
    // would not stop a second run while the first one waits.
    if (submitting_) return;
    const std::string raw = utils::trimmedCopy(phone_->text());
    if (!hasEnoughDigits(raw)) {
      showError();
      return;
    }
    // Set before the task is spawned, because finish() clears it: set afterwards, a normalization
    // that ended at once could leave the form locked.
    submitting_ = true;
    block_->set_sensitive(false);
    engine::spawn(finish(raw), alive_, "block number");
  }

  // Takes the text by value, as the caller's string is gone by the time the coroutine resumes.
  engine::Task<void> finish(std::string raw) {
    engine::Task<std::optional<std::string>> normalizing = normalize_(raw);
    const std::optional<std::string> e164 = co_await std::move(normalizing);
    // Unlocked before the result is looked at, so that a refused number can be corrected and sent
    // again.
    submitting_ = false;
    block_->set_sensitive(true);
    if (!e164) {
      showError();
      co_return;
    }
    // The note is read only now, so what was typed during the normalization is included. An empty
    // note is passed on as an empty string.
    handle_.close(NumberToBlock{*e164, utils::trimmedCopy(note_->text())});
  }

  // Sets the flag together with the field's error, since the change handler relies on the flag to
  // know that there is an error to clear.
  void showError() {
    error_ = true;
    phone_->setError(texts_->blockedNumbersInvalidPhone());
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  // Supplied by the screen, which works out the region for national numbers; the form itself needs
  // no access to the providers.
  Normalize normalize_;
  // The three widget pointers do not own anything: managed widgets belong to the container they
  // are packed into.
  widgets::AppTextField* phone_ = nullptr;
  widgets::AppTextField* note_ = nullptr;
  Gtk::Button* block_ = nullptr;
  // True from an accepted submit until its normalization has ended.
  bool submitting_ = false;
  bool error_ = false;
  // Declared last and therefore destroyed first, before the members that a task bound to it would
  // use.
  engine::AliveToken alive_;
};

}  // namespace

// A missing reason is read from the service as an empty string and so ends up with the manual
// label, as does a code that has no label of its own here.
std::string blockedNumberReasonLabel(const AppLocalizations& t, const std::string& reason) {
  if (reason == "callee_request") return t.blockedNumbersReasonCalleeRequest();
  if (reason == "complaint") return t.blockedNumbersReasonComplaint();
  return t.blockedNumbersReasonManual();
}

// Skips everything that is not an ASCII digit: "(415) 555-0100" has ten and passes, "555-010" has
// six and does not. Digits of other scripts do not count, as their UTF-8 bytes lie outside '0' to
// '9'. Whether the number exists is left to the normalization.
bool hasEnoughDigits(const std::string& raw) {
  int digits = 0;
  // The assignment binds last, so the whole condition is added as 0 or 1.
  for (const char c : raw) digits += c >= '0' && c <= '9';
  return digits >= 7;
}

// The base class is built first and reads the texts before texts_ takes the pointer over. The
// refresh callback uses container_, which is bound only after the base, so it must not run during
// the base's construction.
BlockedNumbersScreen::BlockedNumbersScreen(std::shared_ptr<const AppLocalizations> texts,
                                           RouteContext context, engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->blockedNumbersTitle(),
                                      .automationId = "blocked_numbers",
                                      .fallbackLocation = routes::settings.str(),
                                      .onRefresh = [this] { container_.invalidate(dncListProvider); },
                                      .spacing = 16,
                                      .footerAlign = Gtk::ALIGN_CENTER}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  // The callback ignores the value it is given: render() reads the provider again, which lets both
  // watches share it.
  engine::watchWidget(ref_, dncListProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<std::vector<DNCEntry>>&) { render(); });
  engine::watchWidget(ref_, blockedNumbersProvider, GTK_WIDGET(gobj()),
                      [this](const BlockedNumbersState& state) {
                        // Redraws only when the flag differs from what is on the page. The flag is
                        // stored before render(), which takes the sensitivity of the buttons from
                        // it.
                        if (state.busy == busy_) return;
                        busy_ = state.busy;
                        render();
                      });
  show_all();
}

// Draws from scratch in one of four ways: a skeleton while there is neither value nor error, the
// error alone when the first load failed, the error above the former list when a reload failed,
// and otherwise the list or its empty state. The intro stands above all but the lone error.
void BlockedNumbersScreen::render() {
  const AppLocalizations& t = *texts_;
  // Kept in a local for the whole method, as valueOrNull() hands out a pointer to the list and not
  // a copy.
  const engine::AsyncValue<std::vector<DNCEntry>> value = ref_.read(dncListProvider);
  // Column and footer are both emptied first, because everything below appends; a second call
  // would otherwise draw the list and the button twice.
  clearColumn();
  widgets::clear(footer());
  Gtk::Box& box = column();
  if (value.hasError()) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        value.error(), [this] { container_.invalidate(dncListProvider); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.blockedNumbersLoadError()});
    widgets::setAutomationId(*error, "blocked_numbers.error");
    box.pack_start(*error, Gtk::PACK_SHRINK);
  }
  // A failed reload keeps the numbers it had below the failure.
  if (!value.hasError() || value.valueOrNull()) {
    box.pack_start(*label(t.blockedNumbersIntro(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    if (const std::vector<DNCEntry>* entries = value.valueOrNull()) {
      if (entries->empty()) {
        auto* empty = Gtk::make_managed<widgets::EmptyState>(widgets::EmptyStateOptions{
            .icon = widgets::Glyph::prohibit, .title = t.blockedNumbersEmptyTitle()});
        widgets::setAutomationId(*empty, "blocked_numbers.empty");
        box.pack_start(*empty, Gtk::PACK_SHRINK);
      } else {
        std::vector<Gtk::Widget*> rows;
        for (const DNCEntry& entry : *entries) rows.push_back(entryRow(entry));
        auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain);
        widgets::setAutomationId(*card, "blocked_numbers.rows");
        box.pack_start(*card, Gtk::PACK_SHRINK);
      }
    } else {
      // With no value in this branch there is no error either, since the outer condition lets an
      // error through only together with a value. What remains is a load still on its way.
      auto* skeleton = Gtk::make_managed<widgets::ListRowSkeleton>(4, true);
      widgets::setAutomationId(*skeleton, "blocked_numbers.loading");
      widgets::setAccessibleName(*skeleton, t.blockedNumbersTitle());
      box.pack_start(*skeleton, Gtk::PACK_SHRINK);
    }
  }
  // Added whatever the load came to, as blocking a number does not need the list.
  auto* add = Gtk::make_managed<Gtk::Button>();
  add->get_style_context()->add_class(std::string(theme::css::kFilledButton));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->pack_start(*widgets::makeGlyph(widgets::Glyph::prohibit, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(t.blockedNumbersAddButton()), Gtk::PACK_SHRINK);
  add->add(*content);
  add->set_sensitive(!busy_);
  widgets::setAccessibleName(*add, t.blockedNumbersAddButton());
  widgets::setAutomationId(*add, "blocked_numbers.add_button");
  add->signal_clicked().connect([this] { addNumber(); });
  footer().pack_start(*add, Gtk::PACK_SHRINK);
  // Widgets made in this call are hidden until they are shown, and the constructor's show_all()
  // does not reach those of later renders.
  box.show_all();
  footer().show_all();
}

// Builds one row: the number, the reason with its date, the note if there is one, and the button.
// The row is a managed widget, so the caller has to put it into a container that then owns it.
Gtk::Widget* BlockedNumbersScreen::entryRow(const DNCEntry& entry) {
  const AppLocalizations& t = *texts_;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_size_request(-1, 56);
  row->set_margin_start(16);
  row->set_margin_end(8);
  row->set_margin_top(10);
  row->set_margin_bottom(10);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  const std::string shownNumber = PhoneNumberService::formatForDisplay(entry.phone);
  auto* number = Gtk::make_managed<widgets::PhoneNumberText>(shownNumber);
  number->get_style_context()->add_class(std::string(theme::css::kTextPrimary));
  text->pack_start(*number, Gtk::PACK_SHRINK);
  const std::string reason = blockedNumberReasonLabel(t, entry.reason);
  std::string subtitle = reason;
  // The date is left off when it is missing, cannot be parsed or formats to nothing; the subtitle
  // is then the reason alone.
  if (const std::optional<utils::UtcInstant> added = utils::parseDateTime(entry.createdAt);
      added && !entry.createdAt.empty()) {
    const std::string date = i18n::formatShortDateWithYear(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(*added),
        i18n::localeTagOf(widgets::formatScopeOf(t)));
    if (!date.empty()) subtitle = t.blockedNumbersEntrySubtitle(reason, date);
  }
  text->pack_start(*label(subtitle, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  // One text for assistive tools, "number, subtitle" or "number, subtitle, note". It names the
  // text block and also describes the button, so that the equal "Unblock" buttons of several rows
  // can be told apart.
  std::string spoken = shownNumber + ", " + subtitle;
  if (!entry.note.empty()) {
    text->pack_start(*label(entry.note, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    spoken += ", " + entry.note;
  }
  widgets::setAccessibleName(*text, spoken);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  auto* unblockButton = Gtk::make_managed<Gtk::Button>(t.blockedNumbersUnblock());
  unblockButton->get_style_context()->add_class(std::string(theme::css::kTextButton));
  unblockButton->set_valign(Gtk::ALIGN_CENTER);
  unblockButton->set_sensitive(!busy_);
  widgets::setAccessibleDescription(*unblockButton, spoken);
  widgets::setAutomationId(*unblockButton, "blocked_numbers.unblock." + entry.phone);
  // Captures a copy of the entry: the reference points into the list that render() holds in a
  // local, which is gone by the time of a click.
  unblockButton->signal_clicked().connect([this, entry] { unblock(entry); });
  row->pack_start(*unblockButton, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*row, "blocked_numbers.row." + entry.phone);
  return row;
}

// Asks, sends and reports. The coroutine lambda captures nothing and gets the screen and the entry
// as parameters, because parameters are kept in the coroutine's frame while captures would go with
// the temporary lambda after its first wait.
void BlockedNumbersScreen::unblock(DNCEntry entry) {
  engine::spawn(
      [](BlockedNumbersScreen* self, DNCEntry entry) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const std::string number = PhoneNumberService::formatForDisplayLtr(entry.phone);
        // Names the same codes as blockedNumberReasonLabel(). A further code with its own label
        // has to be added in both places, or the dialog leaves the reason out.
        const bool withReason = entry.reason == "callee_request" || entry.reason == "complaint";
        const std::string message = withReason ? t.blockedNumbersUnblockDialogBodyWithReason(
                                                     blockedNumberReasonLabel(t, entry.reason), number)
                                               : t.blockedNumbersUnblockDialogBody(number);
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.blockedNumbersUnblockDialogTitle(),
                                                  .message = message,
                                                  .confirmLabel = t.blockedNumbersUnblockNumber(),
                                                  .destructive = true});
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> removing =
            self->container_.read(blockedNumbersProvider.notifier()).unblock(entry.phone);
        // Settling turns a thrown failure into an outcome, so that it can be shown to the user
        // instead of ending the task. The log gets the description of the exception, the user the
        // public message.
        engine::JobOutcome<void> done = co_await engine::settle(std::move(removing));
        if (done.failed()) {
          devWarn("Unblock failed", kLog, nullptr, engine::describeException(done.error()));
          widgets::AppNotificationOverlay::show(*self, getPublicErrorMessage(done.error(), t), true);
        } else {
          widgets::AppNotificationOverlay::show(*self, t.blockedNumbersUnblockedNotice());
        }
      }(this, std::move(entry)),
      alive_, "unblock number");
}

// Opens the form, then sends what it returned. The dialog is over before the request goes out, so
// a refused request is reported on the page and not in the form.
void BlockedNumbersScreen::addNumber() {
  // The button is drawn disabled from the same flag; this keeps the rule for a call that does not
  // depend on how the button was drawn.
  if (busy_) return;
  engine::spawn(
      [](BlockedNumbersScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        std::shared_ptr<const AppLocalizations> texts = self->texts_;
        engine::ProviderContainer* container = &self->container_;
        // Captures the container and the texts but not the screen. As a coroutine with captures it
        // needs its function object alive while a call runs, which is why the form keeps a copy in
        // normalize_.
        const AddNumberForm::Normalize normalize =
            [container, texts](std::string raw) -> engine::Task<std::optional<std::string>> {
          // The profile's country when it has one of two letters, else the screen's locale.
          const engine::AsyncValue<BasicProfile> profile = container->read(profileProvider);
          std::optional<std::string> country;
          if (const BasicProfile* loaded = profile.valueOrNull(); loaded && loaded->country.size() == 2)
            country = loaded->country;
          // The region matters for numbers typed without a country code: read as a US number, "415
          // 555 0100" stands for +14155550100. A stored country such as "USA" or "" fails the
          // length check above and leaves the choice to the locale.
          const std::string region = PhoneNumberService::defaultRegion(texts->localeName(), country);
          engine::Task<std::optional<std::string>> parsing =
              PhoneNumberService::toE164(std::move(raw), region, true);
          co_return co_await std::move(parsing);
        };
        // Holds copies of the texts and the normalizer, so building the form does not depend on
        // locals of this coroutine.
        widgets::ModalContent content = [texts, normalize](engine::DialogHandle handle) -> Gtk::Widget* {
          return Gtk::make_managed<AddNumberForm>(texts, handle, normalize);
        };
        widgets::AppDialogOptions options{.accessibleTitle = t.blockedNumbersAddTitle()};
        const widgets::ModalContext modal{self->routeContext().router().rootNavigator(), self->texts_, *self};
        engine::Task<std::optional<NumberToBlock>> asking =
            widgets::showAppDialog<NumberToBlock>(modal, std::move(content), std::move(options));
        const std::optional<NumberToBlock> chosen = co_await std::move(asking);
        if (!chosen) co_return;
        engine::Task<void> adding =
            self->container_.read(blockedNumbersProvider.notifier()).block(chosen->phone, chosen->note);
        engine::JobOutcome<void> done = co_await engine::settle(std::move(adding));
        if (done.failed()) {
          devWarn("Block failed", kLog, nullptr, engine::describeException(done.error()));
          widgets::AppNotificationOverlay::show(*self, getPublicErrorMessage(done.error(), t), true);
        } else {
          widgets::AppNotificationOverlay::show(*self, t.blockedNumbersBlockedNotice());
        }
      }(this),
      alive_, "block number");
}

}  // namespace velmora::jobs
