/*
 * Builds the two GTK dialogs about releasing a number and the block of lines that describes a
 * schedule. Each dialog's content owns a flow object that holds the state and calls back into
 * render(), so the widgets are only a picture of the flow and keep no state of their own. A render
 * goes through begin(), fills the body, adds the buttons and ends with finish(), in that order.
 * Buttons either spawn another step of the flow, tied to the dialog's alive token, or close the
 * handle with the flow's result, which then comes out of the awaited show function.
 */
#include "clientcore/features/numbers/number_release_dialogs.h"

#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <chrono>
#include <memory>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/features/numbers/state/registered_numbers_rules.h"
#include "engine/async/alive_token.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/spawn.h"

namespace velmora::numbers {

namespace {

namespace css = theme::css;

Gtk::Label* line(const std::string& text, theme::TextRole role = theme::TextRole::bodyMedium,
                 std::string_view color = css::kTextPrimary) {
  return widgets::makeDomainLabel(text, role, color);
}

// The style is a CSS class from the app stylesheet, and the name becomes the automation id. The
// button is managed, so the container it is packed into owns it.
Gtk::Button* button(const std::string& label, std::string_view style, const std::string& name) {
  auto* made = Gtk::make_managed<Gtk::Button>(label);
  made->get_style_context()->add_class(std::string(style));
  widgets::setAutomationId(*made, name);
  return made;
}

// The frame both dialogs share: title, the number left to right, a body that each render refills, a
// progress bar while busy, and the buttons at the end.
class ReleaseDialogFrame : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kPulse{120};

  // Only the frame is built here: the title stays empty and the body and button row stay bare
  // until the first begin(). These widgets live as long as the dialog; renders replace just what
  // is inside them.
  ReleaseDialogFrame(const std::string& phone, const std::string& name)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
    set_border_width(24);
    widgets::setAutomationId(*this, name);
    theme::applyTextRole(title_, theme::TextRole::titleLarge);
    title_.set_xalign(0);
    title_.set_line_wrap(true);
    widgets::markHeading(title_);
    pack_start(title_, Gtk::PACK_SHRINK);
    auto* number = Gtk::make_managed<widgets::PhoneNumberText>(PhoneNumberService::formatForDisplay(phone));
    number->get_style_context()->add_class(std::string(css::kTextSecondary));
    pack_start(*number, Gtk::PACK_SHRINK);
    pack_start(body_, Gtk::PACK_SHRINK);
    // Excluded from show_all(), so showing the whole dialog cannot reveal the bar. Its visibility
    // is decided in begin() alone.
    progress_.set_no_show_all(true);
    pack_start(progress_, Gtk::PACK_SHRINK);
    buttons_.set_halign(Gtk::ALIGN_END);
    pack_start(buttons_, Gtk::PACK_SHRINK);
  }

  // Starts a render by clearing what the last one put into the body and the button row. A pointer
  // to a label or button from an earlier render must therefore not be kept.
  void begin(const std::string& title, bool busy) {
    title_.set_text(title);
    widgets::clear(body_);
    widgets::clear(buttons_);
    progress_.set_visible(busy);
    // The bar moves only while it shows: an idle dialog wakes nothing.
    if (!busy) {
      pulse_.stop();
    } else if (!pulse_.running()) {
      // Started only when not already running, so a second render during the same busy phase lets
      // the 120 ms rhythm go on instead of restarting it. The callback uses progress_, which is
      // declared before pulse_ and so outlives it on destruction.
      pulse_.start(kPulse, [this] { progress_.pulse(); });
    }
  }
  Gtk::Box& body() { return body_; }
  void addButton(Gtk::Button* made) { buttons_.pack_start(*made, Gtk::PACK_SHRINK); }
  // Ends a render. The children were added after the frame was built, so they have to be shown
  // here.
  void finish() {
    body_.show_all();
    buttons_.show_all();
    // Keep the keyboard inside the dialog: the last button that can take it gets it after a re-render.
    std::vector<Gtk::Widget*> children = buttons_.get_children();
    // Walks from the end, so the order of addButton() calls decides who gets the focus. In the
    // status dialog the check button is insensitive during a check and the focus falls on Close;
    // once the check is over it goes to the check button. If no button is sensitive, the focus is
    // left alone.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if ((*it)->get_sensitive()) {
        (*it)->grab_focus();
        break;
      }
    }
  }

  // Handed to each spawn of the dialogs below, so that their coroutines are bound to the life of
  // the content that started them.
  engine::AliveToken& alive() { return alive_; }

 private:
  Gtk::Label title_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::ProgressBar progress_;
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 8};
  engine::PeriodicTimer pulse_;
  engine::AliveToken alive_;
};

class ScheduleDialogContent : public ReleaseDialogFrame {
 public:
  // The base is initialised before the members, so the phone number is read from target before
  // target is moved into flow_.
  ScheduleDialogContent(std::shared_ptr<const AppLocalizations> texts, engine::DialogHandle handle,
                        NumberReleaseTarget target, NumberReleaseScheduleFlow::Preview preview,
                        NumberReleaseScheduleFlow::Confirm confirm)
      : ReleaseDialogFrame(target.phoneE164(), "numbers.release.schedule"),
        texts_(std::move(texts)),
        handle_(handle),
        flow_(std::move(target), std::move(preview), std::move(confirm), [this] { render(); }) {
    // Swallows Escape while the flow is locked, because that key would otherwise get past the
    // insensitive close button. Other keys return false and travel on. The last argument connects
    // the handler ahead of the default one, which is what lets it stop the event.
    signal_key_press_event().connect(
        [this](GdkEventKey* event) { return event->keyval == GDK_KEY_Escape && flow_.locked(); }, false);
    // Drawn once before the flow starts, so the dialog has a title and a close button from the
    // beginning. Later renders come from the flow's callback.
    render();
    engine::spawn(flow_.update(), alive(), "release schedule preview");
  }

 private:
  // Has three pictures: a schedule shows its details, no schedule while busy shows just the
  // progress bar, and no schedule when idle shows a message saying why.
  void render() {
    const AppLocalizations& t = *texts_;
    begin(flow_.showsConfirmed() ? t.numberScheduleConfirmed() : t.numberScheduleAction(), flow_.busy());
    if (const auto& schedule = flow_.schedule()) {
      body().pack_start(*Gtk::make_managed<NumberReleaseScheduleDetails>(t, *schedule), Gtk::PACK_SHRINK);
      if (flow_.showsPreview()) {
        body().pack_start(
            *line(t.numberScheduleKeepBefore(), theme::TextRole::bodySmall, css::kTextSecondary),
            Gtk::PACK_SHRINK);
      }
    } else if (!flow_.busy()) {
      // Two codes have a text of their own. Any other code, and no code at all, ends in the
      // general "unavailable" text, since an empty optional equals neither literal.
      const std::optional<std::string>& code = flow_.errorCode();
      const std::string message = code == "NUMBER_NOT_RELEASABLE"      ? t.numberScheduleProtected()
                                  : code == "release_schedule_changed" ? t.rentalStatusChanged()
                                                                       : t.numberScheduleUnavailable();
      Gtk::Label* shown = line(message);
      widgets::setAutomationId(*shown, "numbers.release.schedule.message");
      widgets::markLiveRegion(*shown);
      body().pack_start(*shown, Gtk::PACK_SHRINK);
    }
    // Reads Cancel while a preview still waits for a decision and Close in the other states. Both
    // do the same: they hand over whatever flow_.result() says at the moment of the press.
    Gtk::Button* close =
        widgets::dialogCancelButton(flow_.showsPreview() ? t.commonCancel() : t.commonClose());
    widgets::setAutomationId(*close, "numbers.release.schedule.close");
    close->set_sensitive(!flow_.locked());
    close->signal_clicked().connect([this] { handle_.close(flow_.result()); });
    addButton(close);
    // Offered only on a preview, and insensitive while busy so that a second press cannot start
    // another confirmation. update(true) confirms, while update() without an argument asks for the
    // preview.
    if (flow_.showsPreview()) {
      Gtk::Button* schedule =
          button(t.numberScheduleAction(), css::kFilledButton, "numbers.release.schedule.confirm");
      schedule->set_sensitive(!flow_.busy());
      schedule->signal_clicked().connect(
          [this] { engine::spawn(flow_.update(true), alive(), "release schedule confirmation"); });
      // Asking again is offered after a failure, also one without a code, but not for
      // NUMBER_NOT_RELEASABLE, where the message alone remains.
      addButton(schedule);
    } else if (!flow_.schedule() && !flow_.busy() && flow_.errorCode() != "NUMBER_NOT_RELEASABLE") {
      Gtk::Button* check =
          button(t.numberReleaseCheckStatus(), css::kOutlinedButton, "numbers.release.schedule.check");
      check->signal_clicked().connect(
          [this] { engine::spawn(flow_.update(), alive(), "release schedule preview"); });
      addButton(check);
    }
    finish();
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  NumberReleaseScheduleFlow flow_;
};

class StatusDialogContent : public ReleaseDialogFrame {
 public:
  // As in the schedule dialog, the base reads the phone number before target is moved into the
  // flow.
  StatusDialogContent(std::shared_ptr<const AppLocalizations> texts, engine::DialogHandle handle,
                      NumberReleaseTarget target, NumberReleaseStatusFlow::Status status)
      : ReleaseDialogFrame(target.phoneE164(), "numbers.release.status"),
        texts_(std::move(texts)),
        handle_(handle),
        flow_(std::move(target), std::move(status), [this] { render(); }) {
    render();
    engine::spawn(flow_.run(), alive(), "release status");
  }

 private:
  // A failed check is tested first, so it reads as unknown even if a release from an earlier
  // answer is still held.
  std::string message() const {
    const AppLocalizations& t = *texts_;
    if (flow_.failed() || !flow_.release()) return t.numberReleaseUnknown();
    switch (flow_.release()->status()) {
      case NumberReleasePhase::draining:
        return t.numberReleaseDraining();
      case NumberReleasePhase::dispatched:
        return t.numberReleaseReconciling();
      case NumberReleasePhase::confirmed:
        return t.numberReleaseCleanup();
      case NumberReleasePhase::completed:
        return t.numberReleaseCompleted();
    }
    // Reached only by a status value outside the four phases. The switch has no default, which
    // lets the compiler warn when a new phase is added without a text.
    return t.numberReleaseUnknown();
  }

  void render() {
    const AppLocalizations& t = *texts_;
    begin(t.numberReleaseTitle(), flow_.busy());
    Gtk::Label* shown = line(message());
    widgets::setAutomationId(*shown, "numbers.release.status.message");
    widgets::markLiveRegion(*shown);
    body().pack_start(*shown, Gtk::PACK_SHRINK);
    // The note that the release goes on is shown only for a known release that is still
    // unfinished.
    if (!flow_.failed() && flow_.release() && !flow_.completed()) {
      body().pack_start(
          *line(t.numberReleaseContinuesNote(), theme::TextRole::bodySmall, css::kTextSecondary),
          Gtk::PACK_SHRINK);
    }
    Gtk::Button* close = widgets::dialogCancelButton(t.commonClose());
    widgets::setAutomationId(*close, "numbers.release.status.close");
    close->signal_clicked().connect([this] { handle_.close(flow_.result()); });
    addButton(close);
    // A completed release has nothing left to ask, so only Close remains. Close stays sensitive
    // during a check, unlike in the schedule dialog.
    if (!flow_.completed()) {
      Gtk::Button* check =
          button(t.numberReleaseCheckStatus(), css::kOutlinedButton, "numbers.release.status.check");
      check->set_sensitive(!flow_.busy());
      check->signal_clicked().connect([this] { engine::spawn(flow_.run(), alive(), "release status"); });
      addButton(check);
    }
    finish();
  }

  std::shared_ptr<const AppLocalizations> texts_;
  engine::DialogHandle handle_;
  NumberReleaseStatusFlow flow_;
};

// Args are taken by value because they must live on in the coroutine and in the content factory.
// The factory passes them on as copies, so each argument type has to be copyable.
template <typename Content, typename... Args>
engine::Task<std::optional<bool>> showReleaseDialog(widgets::ModalContext context, std::string title,
                                                    Args... args) {
  std::shared_ptr<const AppLocalizations> texts = context.texts;
  widgets::ModalContent content = [texts, args...](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<Content>(texts, handle, args...);
  };
  // A press beside the dialog does not end it; such a press would otherwise go round the schedule
  // dialog's lock.
  widgets::AppDialogOptions options{.barrierDismissible = false, .accessibleTitle = std::move(title)};
  std::optional<bool> result =
      co_await widgets::showAppDialog<bool>(context, std::move(content), std::move(options));
  co_return result;
}

}  // namespace

NumberReleaseScheduleDetails::NumberReleaseScheduleDetails(const AppLocalizations& texts,
                                                           const NumberReleaseSchedule& schedule)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
  widgets::setAutomationId(*this, "numbers.release.details");
  pack_start(*line(texts.numberScheduledReleaseAt(numbersDateTime(texts, schedule.releaseAt()))),
             Gtk::PACK_SHRINK);
  // The second date appears only when it is strictly later. With both at the same moment, the
  // release line already says it.
  if (schedule.slotReusableAt() > schedule.releaseAt()) {
    pack_start(*line(texts.numberScheduleSlotReuse(numbersDateTime(texts, schedule.slotReusableAt()))),
               Gtk::PACK_SHRINK);
  }
  Gtk::Label* usage = line(texts.numberScheduleUsage(), theme::TextRole::bodySmall, css::kTextSecondary);
  usage->set_margin_top(4);
  pack_start(*usage, Gtk::PACK_SHRINK);
}

engine::Task<std::optional<bool>> showNumberReleaseScheduleDialog(
    widgets::ModalContext context, NumberReleaseTarget target, NumberReleaseScheduleFlow::Preview preview,
    NumberReleaseScheduleFlow::Confirm confirm) {
  // The accessible title is needed before the content exists, so it is read from the context here
  // and not from the dialog's own heading.
  std::string title = context.texts->numberScheduleAction();
  std::optional<bool> result = co_await showReleaseDialog<ScheduleDialogContent>(
      context, std::move(title), std::move(target), std::move(preview), std::move(confirm));
  co_return result;
}

engine::Task<std::optional<bool>> showNumberReleaseDialog(widgets::ModalContext context,
                                                          NumberReleaseTarget target,
                                                          NumberReleaseStatusFlow::Status status) {
  std::string title = context.texts->numberReleaseTitle();
  std::optional<bool> result = co_await showReleaseDialog<StatusDialogContent>(
      context, std::move(title), std::move(target), std::move(status));
  co_return result;
}

}  // namespace velmora::numbers
