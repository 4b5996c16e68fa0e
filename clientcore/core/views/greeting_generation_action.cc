/*
 * Draws the whole control from a handful of state fields and runs the journal's work as coroutines
 * that change those fields. The actions don't touch widgets: they set state and queue a render,
 * which clears the box and builds it again. Generating, checking and dismissing all pass through
 * run(), which lets one action in at a time and turns a failure into error_. Loading stands apart
 * with its own flag, because it must also work when there is no submission yet. What is offered
 * depends on whether the submission has a pending record, on the kind of error and on
 * needsDismissal_.
 */
#include "clientcore/core/views/greeting_generation_action.h"

#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/api/funded_result_notice.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/text_label.h"
#include "engine/async/failure_is.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"

namespace velmora::widgets {
namespace {

Gtk::Label* line(const std::string& text, std::string_view colour = {}) {
  return makeTextLabel(text, {.role = theme::TextRole::bodyMedium, .colour = colour});
}

// The service's own "error" sentence of an HTTP refusal, trimmed; nothing for any other failure.
std::optional<std::string> serviceSentence(const std::exception_ptr& error) {
  // Rethrowing is how the type behind an exception_ptr is reached. The pointer must not be null,
  // since rethrowing a null one is undefined; errorText() is called only once error_ is set.
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    if (!http.response() || !http.response()->isJson()) return std::nullopt;
    const nlohmann::json& body = http.response()->json();
    if (!body.is_object()) return std::nullopt;
    const auto found = body.find("error");
    // A body of {"error": " Try later "} yields "Try later", while {"error": 5}, a blank sentence
    // or a body that is not an object yields nothing.
    if (found == body.end() || !found->is_string()) return std::nullopt;
    std::string text = utils::trimmedCopy(found->get<std::string>());
    if (text.empty()) return std::nullopt;
    return text;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

GreetingGenerationAction::GreetingGenerationAction(
    std::shared_ptr<const AppLocalizations> texts, std::shared_ptr<GreetingSubmission> submission,
    GreetingActionOptions options, std::function<std::shared_ptr<GreetingSubmission>()> reopen)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      texts_(std::move(texts)),
      submission_(std::move(submission)),
      options_(std::move(options)),
      reopen_(std::move(reopen)) {
  // Drawn once before loading starts, with loading_ still true from its initializer, so the
  // buttons of this first pass are insensitive.
  render();
  // alive_ is the last member declared and so the first destroyed, before the fields that the task
  // works on.
  engine::spawn(load(), alive_, "greeting journal");
}

void GreetingGenerationAction::setEnabled(bool enabled) {
  // An unchanged value queues no rebuild, so the owner may repeat the call freely. Disabling does
  // not stop an action already under way: run() looks at enabled_ only at its start.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  renderSoon();
}

// Availability concerns new requests only. A pending one can still be checked, retried or
// dismissed while the service is unavailable.
void GreetingGenerationAction::setAvailable(bool available) {
  if (available_ == available) return;
  available_ = available;
  renderSoon();
}

void GreetingGenerationAction::renderSoon() {
  // Rebuilt from the main loop: the button that was pressed may be what changed the state.
  queuedRender_.request();
}

// Runs at construction and again from the recovery button, so it first clears the error of the
// previous attempt.
engine::Task<void> GreetingGenerationAction::load() {
  loading_ = true;
  error_ = nullptr;
  renderSoon();
  // `reopen_` is asked only while there is no submission; a later load reads the one already held.
  if (!submission_ && reopen_) {
    try {
      submission_ = reopen_();
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  if (submission_) {
    try {
      engine::Task<void> reading = submission_->load();
      co_await std::move(reading);
    } catch (...) {
      error_ = std::current_exception();
    }
  } else if (!error_) {
    // Reached when there is no submission and nothing was thrown, for example when `reopen_` is
    // empty or returned null. Without an error made here, renderNotices() would have nothing to
    // show. An exception from `reopen_` is kept instead.
    error_ = std::make_exception_ptr(
        RecordStorageException(RecordStorageException::Kind::unavailable, "No greeting journal"));
  }
  loading_ = false;
  renderSoon();
}

engine::Task<void> GreetingGenerationAction::run(GreetingActionKind kind,
                                                 std::function<engine::Task<void>()> body) {
  // No suspension lies between this test and setting busy_, so two clicks in a row cannot both get
  // through. A refused call ends quietly, without running the body or changing the state.
  if (busy_ || !enabled_ || !submission_) co_return;
  busy_ = true;
  current_ = kind;
  error_ = nullptr;
  message_.reset();
  if (options_.onBusyChanged) options_.onBusyChanged(true);
  renderSoon();
  try {
    // A coroutine lambda's captures live in the lambda object, not in its task. `body` is taken by
    // value and stays in this frame until the task ends; by reference, the captures could be gone
    // after the first suspension.
    engine::Task<void> running = body();
    co_await std::move(running);
  } catch (...) {
    error_ = std::current_exception();
    // Only raised here, not lowered: another kind of failure leaves an earlier need for dismissal
    // in place.
    if (greetingNeedsNewRequest(error_)) needsDismissal_ = true;
  }
  // Cleared before the callback, so an owner that asks busy() from onBusyChanged(false) already
  // gets false.
  busy_ = false;
  current_ = GreetingActionKind::none;
  if (options_.onBusyChanged) options_.onBusyChanged(false);
  renderSoon();
}

engine::Task<void> GreetingGenerationAction::generate(bool retry) {
  if (!retry && !available_) co_return;
  // run() takes a body without a result, so the response comes out through this shared cell. It
  // stays empty when run() refuses the call or the body throws, and onMessage is then skipped.
  auto answer = std::make_shared<std::optional<nlohmann::json>>();
  engine::Task<void> running = run(retry ? GreetingActionKind::retry : GreetingActionKind::generate,
                                   [this, retry, answer]() -> engine::Task<void> {
                                     engine::Task<nlohmann::json> sending =
                                         submission_->submit(retry, options_.send);
                                     nlohmann::json response = co_await std::move(sending);
                                     // The result is applied before the record is acknowledged. If
                                     // applying it throws, the acknowledgement is not reached and
                                     // the request can still be recovered from the journal.
                                     if (options_.onGenerated) {
                                       engine::Task<void> applying = options_.onGenerated(response);
                                       co_await std::move(applying);
                                     }
                                     engine::Task<void> acknowledging = submission_->acknowledge();
                                     co_await std::move(acknowledging);
                                     reportedState_.reset();
                                     needsDismissal_ = false;
                                     const auto status = response.find("status");
                                     // A missing status, or one that is not a string, does not
                                     // match and gets the ordinary notice.
                                     if (status != response.end() && *status == "superseded") {
                                       message_ = texts_->prepaidGreetingSuperseded();
                                     } else {
                                       message_ = fundedResultNotice(response, *texts_);
                                     }
                                     *answer = std::move(response);
                                   });
  co_await std::move(running);
  // By now run() has cleared busy_ and reported the end of the action, so the owner hears
  // onBusyChanged(false) before onMessage.
  if (*answer && options_.onMessage) options_.onMessage(**answer);
}

engine::Task<void> GreetingGenerationAction::check() {
  engine::Task<void> running = run(GreetingActionKind::check, [this]() -> engine::Task<void> {
    engine::Task<std::optional<nlohmann::json>> asking = submission_->check(options_.check);
    const std::optional<nlohmann::json> state = co_await std::move(asking);
    // No answer counts as "not_found", while an answer without a state gives an empty string,
    // which renderPending() words as still pending. A state of another JSON type throws, and run()
    // keeps that as the error.
    reportedState_ = state ? state->value("state", std::string()) : std::string("not_found");
    // Assigned either way, so a check can also withdraw the need for dismissal: after "completed"
    // the retry button is back, after "rejected" the dismiss button shows.
    needsDismissal_ = *reportedState_ == "interrupted" || *reportedState_ == "rejected";
  });
  co_await std::move(running);
}

engine::Task<void> GreetingGenerationAction::dismiss() {
  // A record that cannot be read, or one out of attempts whatever the service reports, goes only at the
  // user's word, after the warning of what is unknown.
  const bool discard = isUnreadableGreetingRecord(error_) || outOfAttempts();
  // `discard` is settled before run() and captured, because run() clears error_ before the body
  // starts; inside the body an unreadable record could no longer be recognised.
  engine::Task<void> running = run(GreetingActionKind::dismiss, [this, discard]() -> engine::Task<void> {
    if (discard) {
      engine::Task<void> removing = submission_->discard();
      co_await std::move(removing);
    } else {
      // A readable record with attempts left that does not need dismissal is kept.
      if (!needsDismissal_) co_return;
      engine::Task<void> acknowledging = submission_->acknowledge();
      co_await std::move(acknowledging);
    }
    // Reached only after the record was removed; if removal throws, both fields keep their values.
    needsDismissal_ = false;
    reportedState_.reset();
  });
  co_await std::move(running);
}

std::string GreetingGenerationAction::errorText() const {
  const std::string text = getErrorMessage(error_, *texts_);
  // When the message contains the service's own sentence, even inside a longer text, the public
  // message replaces it. With the sentence "quota used up", "Request failed: quota used up" is
  // replaced, but a message without those words stays.
  if (const std::optional<std::string> sentence = serviceSentence(error_);
      sentence && text.find(*sentence) != std::string::npos) {
    return getPublicErrorMessage(error_, *texts_);
  }
  return text;
}

Gtk::Button* GreetingGenerationAction::actionButton(const std::string& label, std::string_view style,
                                                    bool spinning, const std::string& suffix, bool sensitive,
                                                    std::function<engine::Task<void>()> action) {
  auto* pressed = Gtk::make_managed<BusyButton>(label, style);
  pressed->setBusy(spinning);
  pressed->set_sensitive(sensitive);
  pressed->set_halign(Gtk::ALIGN_START);
  // The suffix extends the configured id: "greeting.generate" with ".check" becomes
  // "greeting.generate.check", and the start button passes an empty suffix.
  setAutomationId(*pressed, options_.automationId + suffix);
  // A render may destroy this button while its action still runs. That works because the actions
  // passed in are plain lambdas that only call a member function; the coroutine behind them needs
  // nothing from the lambda afterwards.
  pressed->signal_clicked().connect(
      [this, action = std::move(action)] { engine::spawn(action(), alive_, "greeting action"); });
  return pressed;
}

void GreetingGenerationAction::render() {
  // This pass shows the current state, so a render still queued would only repeat it.
  queuedRender_.cancel();
  widgets::clear(*this);
  const bool storageError = isGreetingStorageFailure(error_);
  const bool actionable = !loading_ && !busy_ && enabled_;
  renderNotices(storageError);
  // With a storage error and no pending record, neither part is drawn and only the notice and the
  // recovery row remain. With both, the pending actions and the recovery row appear together.
  if (!pending() && !storageError) {
    renderOffer(actionable);
  } else if (pending()) {
    renderPending(actionable);
  }
  if (!loading_ && !busy_ && storageError) renderStorageRecovery();
  show_all();
}

void GreetingGenerationAction::renderNotices(bool storageError) {
  // PendingGreetingExists is not worded as an error, since a pending request has its own part in
  // renderPending().
  if (error_ && !engine::failureIs<PendingGreetingExists>(error_)) {
    Gtk::Label* problem = line(storageError ? texts_->prepaidRequestStorageUnavailable() : errorText(),
                               theme::css::kDangerText);
    markLiveRegion(*problem);
    setAutomationId(*problem, options_.automationId + ".error");
    pack_start(*problem, Gtk::PACK_SHRINK);
  }
  if (message_) {
    Gtk::Label* notice = line(*message_);
    markLiveRegion(*notice);
    setAutomationId(*notice, options_.automationId + ".message");
    pack_start(*notice, Gtk::PACK_SHRINK);
  }
}

void GreetingGenerationAction::renderOffer(bool actionable) {
  const AppLocalizations& t = *texts_;
  if (!available_) {
    pack_start(*line(t.prepaidServiceUnavailable(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    return;
  }
  pack_start(*line(t.prepaidGreetingCostNotice(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<ColumnStartButton>(*actionButton(
                 options_.label, theme::css::kTextButton, current_ == GreetingActionKind::generate, "",
                 actionable, [this] { return generate(false); })),
             Gtk::PACK_SHRINK);
}

void GreetingGenerationAction::renderPending(bool actionable) {
  const AppLocalizations& t = *texts_;
  pack_start(*line(t.prepaidGreetingRecoveryBody()), Gtk::PACK_SHRINK);
  if (reportedState_) {
    const std::string& state = *reportedState_;
    // The default for states not named below, including an empty one; the tests that follow
    // replace it.
    std::string text = t.prepaidGreetingPending();
    if (state == "output_saved" || state == "completed") text = t.prepaidGreetingSaved();
    if (state == "not_found") text = t.prepaidGreetingNotFound();
    if (state == "interrupted" || state == "rejected") text = t.prepaidProcessingInterrupted();
    Gtk::Label* report = line(text, theme::css::kTextSecondary);
    setAutomationId(*report, options_.automationId + ".state");
    pack_start(*report, Gtk::PACK_SHRINK);
  }
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(
      *actionButton(t.prepaidGreetingCheck(), theme::css::kOutlinedButton,
                    current_ == GreetingActionKind::check, ".check", actionable, [this] { return check(); }),
      Gtk::PACK_SHRINK);
  if (outOfAttempts() && !needsDismissal_) {
    // No further send is possible: what the service did is unknown, and the user may let it go.
    pack_start(*line(t.prepaidGreetingDiscardBody(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    row->pack_start(*actionButton(t.prepaidGreetingDiscard(), theme::css::kOutlinedButton,
                                  current_ == GreetingActionKind::dismiss, ".discard", actionable,
                                  [this] { return dismiss(); }),
                    Gtk::PACK_SHRINK);
  } else if (!needsDismissal_) {
    // Spins for a first send too: once that request is journaled, a rebuild shows this row instead
    // of the start button while current_ is still `generate`.
    row->pack_start(
        *actionButton(t.prepaidGreetingRetry(), theme::css::kFilledButton,
                      current_ == GreetingActionKind::generate || current_ == GreetingActionKind::retry,
                      ".retry", actionable, [this] { return generate(true); }),
        Gtk::PACK_SHRINK);
  } else {
    // When the attempts are used up as well, this button still ends in a discard, because
    // dismiss() tests outOfAttempts() itself.
    row->pack_start(*actionButton(t.prepaidGreetingDismiss(), theme::css::kOutlinedButton,
                                  current_ == GreetingActionKind::dismiss, ".dismiss", actionable,
                                  [this] { return dismiss(); }),
                    Gtk::PACK_SHRINK);
  }
  pack_start(*row, Gtk::PACK_SHRINK);
}

void GreetingGenerationAction::renderStorageRecovery() {
  const AppLocalizations& t = *texts_;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // Sensitive even while the control is disabled, as load() does not go through run() and its
  // check of enabled_.
  row->pack_start(*actionButton(t.jobsSubmissionLoadRecovery(), theme::css::kOutlinedButton, false, ".load",
                                true, [this] { return load(); }),
                  Gtk::PACK_SHRINK);
  // A record that cannot be read may stand for a request the service took: it goes only when the user
  // says so.
  if (isUnreadableGreetingRecord(error_) && submission_) {
    // Dismissing does go through run(), which would ignore the click while disabled, so the button
    // follows enabled_. It also needs a submission to discard through, hence the test above.
    row->pack_start(*actionButton(t.prepaidGreetingDismiss(), theme::css::kTextButton, false, ".dismiss",
                                  enabled_, [this] { return dismiss(); }),
                    Gtk::PACK_SHRINK);
  }
  pack_start(*row, Gtk::PACK_SHRINK);
}

}  // namespace velmora::widgets
