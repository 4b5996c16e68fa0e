/*
 * Asks for consent to record over a call screen and brings the answer back to the coroutine that
 * waits for it. ask shows a sheet and suspends on a Wakeup; the sheet's cancel and accept report
 * through onResult_ to resolve, which takes the sheet down and fires the Wakeup so that ask can
 * return accepted_. Inside the sheet, refresh derives the state of the buttons from busy_ and the
 * checkbox, so it has to run after either changes.
 */
#include "clientcore/features/phone/in_call/widgets/recording_consent_sheet.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/label_fit.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/phone/in_call/state/recording_consent_notifier.h"
#include "clientcore/features/phone/in_call/state/recording_guards.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::phone::calls {
namespace {

Gtk::Label* paragraph(const std::string& text, theme::TextRole role, std::string_view colour) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour});
}

// Mark and text are separate labels, so wrapped lines stay clear of the mark's 16 pixel column.
// The mark is hidden from assistive technology, which leaves just the sentence to read.
Gtk::Widget* bullet(const std::string& text) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* dot = Gtk::make_managed<Gtk::Label>("\u2022");
  dot->set_size_request(16, -1);
  dot->set_xalign(0);
  dot->set_valign(Gtk::ALIGN_START);
  theme::setCssClass(*dot, theme::css::kTextSecondary);
  widgets::hideFromAssistiveTechnology(*dot);
  row->pack_start(*dot, Gtk::PACK_SHRINK);
  row->pack_start(*paragraph(text, theme::TextRole::bodyMedium, theme::css::kTextPrimary),
                  Gtk::PACK_EXPAND_WIDGET);
  return row;
}

}  // namespace

RecordingConsentSheet::RecordingConsentSheet(engine::ProviderContainer& container,
                                             std::shared_ptr<const AppLocalizations> texts,
                                             std::function<void(bool)> onResult)
    : container_(container), texts_(std::move(texts)), onResult_(std::move(onResult)) {
  const AppLocalizations& t = *texts_;
  // Lets the sheet itself take the focus when the prompt calls grab_focus, so that Escape reaches
  // on_key_press_event before anything inside has been clicked.
  set_can_focus(true);
  widgets::setAutomationId(*this, "call.recordingConsent");
  theme::setCssClass(scrim_, theme::css::kBarrier);
  widgets::setAccessibleName(scrim_, t.commonCancel());
  scrim_.signal_button_release_event().connect([this](GdkEventButton*) {
    cancel();
    // Returning true ends the event here, so the release does not travel on to the widgets that
    // hold the scrim.
    return true;
  });
  add(scrim_);

  theme::setCssClass(sheet_, "call-sheet");
  sheet_.set_orientation(Gtk::ORIENTATION_VERTICAL);
  widgets::markDialog(sheet_, t.recordingResponsibilityTitle());
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Makes the scrolled window ask for the full height of its content. The placement code below
  // measures that height; without this it would get only the small default of a scrolling area.
  scroll->set_propagate_natural_height(true);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_margin_start(24);
  column->set_margin_end(24);
  column->set_margin_top(24);
  column->set_margin_bottom(16);
  Gtk::Label* title =
      paragraph(t.recordingResponsibilityTitle(), theme::TextRole::titleMedium, theme::css::kTextPrimary);
  widgets::markHeading(*title);
  column->pack_start(*title, Gtk::PACK_SHRINK);
  Gtk::Label* intro =
      paragraph(t.recordingResponsibilityIntro(), theme::TextRole::bodyMedium, theme::css::kTextSecondary);
  intro->set_margin_top(8);
  column->pack_start(*intro, Gtk::PACK_SHRINK);
  auto* points = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  points->set_margin_top(12);
  // Takes the addresses of the strings to avoid copying them, which needs getters that return
  // references.
  for (const std::string* point : {&t.recordingResponsibilityPoint1(), &t.recordingResponsibilityPoint2(),
                                   &t.recordingResponsibilityPoint3(), &t.recordingResponsibilityPoint4()})
    points->pack_start(*bullet(*point), Gtk::PACK_SHRINK);
  column->pack_start(*points, Gtk::PACK_SHRINK);
  buildAnswer(*column);
  scroll->add(*column);
  sheet_.pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  add_overlay(sheet_);
  // The sheet at the bottom centre, at most 560 wide and 24 short of the top.
  signal_get_child_position().connect(
      [this](Gtk::Widget* child, Gdk::Rectangle& rect) {
        // False leaves any other overlay child to GTK's own placement.
        if (child != &sheet_) return false;
        const int width = get_allocated_width();
        const int height = get_allocated_height();
        const int w = std::min(560, width);
        int minimum = 0;
        int natural = 0;
        sheet_.get_preferred_height_for_width(w, minimum, natural);
        // In an area of 1000 by 700, a natural height of 400 gives a sheet 560 wide at x 220 and y
        // 300. A natural height of 900 is cut to 676, which puts the top at y 24, and the column
        // scrolls. The outer max keeps the height from going negative in an area lower than 24.
        const int h = std::max(0, std::min(natural, height - 24));
        rect = Gdk::Rectangle((width - w) / 2, height - h, w, h);
        return true;
      },
      false);
  show_all();
  refresh();
}

// The checkbox, the line of a failed save, and cancel and accept.
void RecordingConsentSheet::buildAnswer(Gtk::Box& column) {
  const AppLocalizations& t = *texts_;
  auto* checkText =
      paragraph(t.recordingResponsibilityCheckbox(), theme::TextRole::bodyMedium, theme::css::kTextPrimary);
  checkbox_.add(*checkText);
  checkbox_.set_margin_top(12);
  widgets::setAutomationId(checkbox_, "call.recordingConsent.checkbox");
  checkbox_.signal_toggled().connect([this] { refresh(); });
  column.pack_start(checkbox_, Gtk::PACK_SHRINK);
  error_.set_xalign(0);
  widgets::wrapLines(error_);
  theme::applyTextRole(error_, theme::TextRole::bodySmall);
  theme::setCssClass(error_, theme::css::kDangerText);
  widgets::markLiveRegion(error_);
  error_.set_margin_top(4);
  // Keeps the constructor's show_all from showing the empty line. It stays hidden until a save
  // fails, and errorText relies on that visibility.
  error_.set_no_show_all(true);
  column.pack_start(error_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_homogeneous(true);
  buttons->set_margin_top(16);
  cancel_.set_label(t.commonCancel());
  theme::setCssClass(cancel_, theme::css::kOutlinedButton);
  widgets::setAutomationId(cancel_, "call.recordingConsent.cancel");
  cancel_.signal_clicked().connect([this] { cancel(); });
  accept_.set_label(t.recordingResponsibilityAcceptContinue());
  theme::setCssClass(accept_, theme::css::kFilledButton);
  widgets::setAutomationId(accept_, "call.recordingConsent.accept");
  accept_.signal_clicked().connect([this] { accept(); });
  buttons->pack_start(cancel_, Gtk::PACK_EXPAND_WIDGET);
  buttons->pack_start(accept_, Gtk::PACK_EXPAND_WIDGET);
  column.pack_start(*buttons, Gtk::PACK_SHRINK);
}

// Accept needs the tick and no running save; the other two controls need only the latter.
void RecordingConsentSheet::refresh() {
  accept_.set_sensitive(checkbox_.get_active() && !busy_);
  cancel_.set_sensitive(!busy_);
  checkbox_.set_sensitive(!busy_);
  if (busy_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(20, 20);
    spinner->start();
    // A button holds a single child, so the label has to go before the spinner comes in.
    accept_.remove();
    accept_.add(*spinner);
    spinner->show();
  } else if (!accept_.get_child() || dynamic_cast<Gtk::Spinner*>(accept_.get_child())) {
    // Reached only when the spinner, or nothing, is in the button, so toggling the checkbox does
    // not rebuild the label each time.
    accept_.remove();
    accept_.set_label(texts_->recordingResponsibilityAcceptContinue());
  }
}

void RecordingConsentSheet::cancel() {
  if (busy_) return;
  if (onResult_) onResult_(false);
}

void RecordingConsentSheet::accept() {
  // The method is public and can be called without the button, so it checks the same conditions as
  // refresh.
  if (busy_ || !checkbox_.get_active()) return;
  // Set before the task starts, so that a second press or a cancel during the save finds it and
  // returns.
  busy_ = true;
  error_.hide();
  refresh();
  // The lambda captures nothing and takes the sheet as a parameter. Parameters are kept in the
  // coroutine frame, while captures would live in the temporary lambda, which is gone by the time
  // the save resumes.
  engine::spawn(
      [](RecordingConsentSheet& sheet) -> engine::Task<void> {
        engine::Task<void> saving = sheet.container_.read(recordingConsentProvider.notifier()).accept();
        // settle turns a failed save into a value, so both outcomes are handled below without a
        // catch.
        const engine::JobOutcome<void> saved = co_await engine::settle(std::move(saving));
        if (!saved.failed()) {
          // busy_ stays true after a stored consent, so a late Escape or scrim click cannot send a
          // second answer. Nothing of the sheet is used after the callback, which may already have
          // arranged its removal.
          if (sheet.onResult_) sheet.onResult_(true);
          co_return;
        }
        devError("Failed to save recording-responsibility consent in call",
                 {.name = "RecordingConsent", .error = engine::describeException(saved.error())});
        // Has to be cleared before refresh, which then puts the label back. The checkbox is still
        // ticked, so accept can be pressed again right away.
        sheet.busy_ = false;
        sheet.error_.set_text(sheet.texts_->recordingConsentSaveFailed());
        sheet.error_.show();
        sheet.refresh();
      }(*this),
      alive_, "recording consent");
}

bool RecordingConsentSheet::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape) {
    cancel();
    // Escape is consumed even when cancel ignores it during a save, so the call screen below does
    // not act on it.
    return true;
  }
  return Gtk::Overlay::on_key_press_event(event);
}

RecordingConsentPrompt::RecordingConsentPrompt(Gtk::Overlay& host, engine::ProviderContainer& container,
                                               std::shared_ptr<const AppLocalizations> texts,
                                               std::function<void()> answered)
    : host_(host), container_(container), texts_(std::move(texts)), answered_(std::move(answered)) {}

engine::Task<bool> RecordingConsentPrompt::ask() {
  // One sheet answers every request made while it is up.
  return flight_.run([this]() -> engine::Task<bool> {
    // A filled answer_ marks an open question. It has to exist before the sheet can report,
    // because resolve drops any answer that comes without it.
    answer_.emplace();
    accepted_ = false;
    sheet_ = Gtk::make_managed<RecordingConsentSheet>(container_, texts_,
                                                      [this](bool accepted) { resolve(accepted); });
    host_.add_overlay(*sheet_);
    sheet_->show();
    sheet_->grab_focus();
    // Waits on a copy, because resolve empties answer_ while this coroutine is suspended.
    engine::Wakeup answer = *answer_;
    co_await answer;
    co_return accepted_;
  });
}

void RecordingConsentPrompt::resolve(bool accepted) {
  // The first answer wins; a later one finds answer_ empty and does nothing.
  if (!answer_) return;
  engine::Wakeup answer = *answer_;
  answer_.reset();
  // Stored before the Wakeup fires, since ask reads it as soon as it resumes.
  accepted_ = accepted;
  if (sheet_) {
    RecordingConsentSheet* sheet = sheet_;
    // Cleared before answered_ runs, so that sheet() already returns null in that callback.
    sheet_ = nullptr;
    // The sheet is taken away after the turn: this runs inside its own handler.
    Glib::signal_idle().connect_once([sheet, alive = alive_.weak()] {
      // The weak token skips the delete once the prompt is gone, when the host may have destroyed
      // its managed child already.
      if (alive) delete sheet;
    });
    // Takes the sheet off the screen at once, although the widget lives on until the idle handler
    // runs.
    sheet->hide();
  }
  if (answered_) answered_();
  answer.fire();
}

}  // namespace velmora::phone::calls
