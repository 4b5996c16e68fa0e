#pragma once

// GreetingGenerationAction: the one control through which the user asks for a newly generated AI voicemail
// greeting, a paid request. Over one GreetingSubmission it shows either the start button with its cost
// notice or, while a request is journaled and unfinished (from this run or an earlier one), its recovery:
// "Check status", then "Retry request" (the same request id again) or, once the service will not continue
// it, "Dismiss". A record that cannot be read shows the storage problem with "Load saved request" and
// "Dismiss", which removes it; it is never dropped on its own.
//
//   auto* action = Gtk::make_managed<GreetingGenerationAction>(texts, submission, GreetingActionOptions{
//       .label = texts.voicemailSettingsScreenResetToDefaultTooltip(), .send = ..., .check = ...});
//   action->setEnabled(!busy && !recording);
//   action->setAvailable(services.isAvailable("greeting"));
//
// Every failure is shown in the control; nothing reaches the owner. The owner hears onBusyChanged when an
// action starts and ends, and may disable its own controls meanwhile.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/voice_clips/greeting_requests.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"

namespace velmora::widgets {

struct GreetingActionOptions {
  std::string label;
  // The start button's automation id; the recovery buttons get ".check", ".retry", ".dismiss", ".load".
  std::string automationId = "greeting.generate";
  GreetingSend send;
  GreetingCheck check;
  // Applies a verified result; awaited before the journal record goes.
  std::function<engine::Task<void>(nlohmann::json)> onGenerated;
  // After the success was shown.
  std::function<void(const nlohmann::json&)> onMessage;
  std::function<void(bool)> onBusyChanged;
};

enum class GreetingActionKind { none, generate, retry, check, dismiss };

class GreetingGenerationAction : public Gtk::Box {
 public:
  // `submission` may be null when the journal could not be opened: the control then shows the storage
  // problem, and "Load saved request" asks `reopen` for it again.
  GreetingGenerationAction(std::shared_ptr<const AppLocalizations> texts,
                           std::shared_ptr<GreetingSubmission> submission, GreetingActionOptions options,
                           std::function<std::shared_ptr<GreetingSubmission>()> reopen = {});

  void setEnabled(bool enabled);
  void setAvailable(bool available);

  bool loading() const { return loading_; }
  bool busy() const { return busy_; }
  bool needsDismissal() const { return needsDismissal_; }
  bool pending() const { return submission_ && submission_->pending().has_value(); }
  // The pending request was sent as often as the journal allows: it can only be discarded.
  bool outOfAttempts() const {
    return pending() && submission_->pending()->attempts >= journal_fields::kMaxAttempts;
  }
  const std::optional<std::string>& reportedState() const { return reportedState_; }
  const std::optional<std::string>& message() const { return message_; }
  const std::exception_ptr& error() const { return error_; }

 private:
  void render();
  // render()'s parts, top to bottom: the error and the message, then either the offer of a new request or
  // the actions on the pending one, and the recovery of a journal that could not be read or written.
  void renderNotices(bool storageError);
  void renderOffer(bool actionable);
  void renderPending(bool actionable);
  void renderStorageRecovery();
  // A button that shows its spinner while `spinning` and runs `action` as this view's work.
  Gtk::Button* actionButton(const std::string& label, std::string_view style, bool spinning,
                            const std::string& suffix, bool sensitive,
                            std::function<engine::Task<void>()> action);
  void renderSoon();
  engine::Task<void> load();
  engine::Task<void> run(GreetingActionKind kind, std::function<engine::Task<void>()> body);
  engine::Task<void> generate(bool retry);
  engine::Task<void> check();
  engine::Task<void> dismiss();
  std::string errorText() const;

  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<GreetingSubmission> submission_;
  GreetingActionOptions options_;
  std::function<std::shared_ptr<GreetingSubmission>()> reopen_;
  bool enabled_ = true;
  bool available_ = true;
  bool loading_ = true;
  bool busy_ = false;
  GreetingActionKind current_ = GreetingActionKind::none;
  bool needsDismissal_ = false;
  std::exception_ptr error_;
  std::optional<std::string> reportedState_;
  std::optional<std::string> message_;
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
