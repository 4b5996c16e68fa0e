/*
 * Builds the new-device form and answers the challenge with the typed code. The code and the
 * current challenge token travel together: verify() sends both through the sign-in steps, while a
 * resend trades the token for the one its answer brings. The two requests exclude each other
 * through submitting_ and resending_, so a verification does not start with a token that is being
 * replaced.
 */
#include "clientcore/features/auth/device_challenge_screen.h"

#include <utility>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/autofill_field.h"

namespace velmora::auth {

// With a limit of 3, a count of 2 gives false, and 3 or 5 give true. The first test keeps a limit
// of 0 from matching, which the second alone would let through for a count of 0.
bool atDeviceLimit(const DeviceChallengeResponse& response) {
  return response.deviceLimit >= 1 && response.activeCount >= response.deviceLimit;
}

DeviceChallengeScreen::DeviceChallengeScreen(engine::Router& router, AuthScreenContext context,
                                             DeviceChallengeArgs args)
    : CodeEntryScreen(router, std::move(context),
                      {.task = "resend device challenge",
                       .failure = "Failed to resend device challenge",
                       .component = "DeviceChallenge"}),
      args_(std::move(args)),
      challengeToken_(args_.response.challengeToken) {
  widgets::setAutomationId(*this, "auth.device_challenge");
  Gtk::Box* form = formColumn();
  form->pack_start(*Gtk::make_managed<AuthHeading>(texts_.authDeviceChallengeTitle()), Gtk::PACK_SHRINK);
  form->pack_start(*Gtk::make_managed<AuthBody>(texts_.authDeviceChallengeBody(args_.response.emailHint)),
                   Gtk::PACK_SHRINK);
  if (atDeviceLimit(args_.response)) {
    form->pack_start(*Gtk::make_managed<AuthBody>(
                         texts_.authDeviceChallengePlanLimit(static_cast<int>(args_.response.deviceLimit))),
                     Gtk::PACK_SHRINK);
  }
  form->pack_start(
      *codeField(
          code_, texts_.commonVerificationCode(), [this] { verify(); }, "auth.device_challenge.code"),
      Gtk::PACK_SHRINK);
  addSubmitButton(*form, texts_.commonVerify(), "auth.device_challenge.submit", [this] { verify(); });
  addResendButton(*form, "auth.device_challenge.resend");
  placeForm(
      *form, [this] { backToSignIn(); }, "auth.device_challenge.back");
  // Listening keeps the buttons in step with the typing; the refresh() below sets their first
  // state, while the field is still empty.
  codeChanges_ = code_->changes().listen([this](const std::string&) { refresh(); });
  refresh();
  show_all();
}

// A new code is on its way while a resend runs, so the one typed may be about to be replaced.
void DeviceChallengeScreen::refresh() { refreshButtons(!resending_ && !code_->text().empty()); }

void DeviceChallengeScreen::verify() {
  // Enter in the code field comes here without passing the button, so the button's conditions are
  // checked again.
  if (submitting_ || resending_ || code_->text().empty()) return;
  startSubmit(runVerify(code_->text()), "device challenge");
}

engine::Task<void> DeviceChallengeScreen::runVerify(std::string code) {
  co_await steps().verifyDevice(asker(), args_.email, std::move(code), args_.response.userId, challengeToken_,
                                args_.link);
}

engine::Task<std::string> DeviceChallengeScreen::requestNewCode() {
  co_return co_await steps().auth().resendDeviceChallenge(args_.email, args_.response.userId,
                                                          challengeToken_);
}

// Reached only when the resend succeeded, so a failure keeps the old token usable. If the screen
// opened with token A and the answer is B, the next verification and the next resend both send B,
// while args_ still holds A.
void DeviceChallengeScreen::newCodeSent(const std::string& challengeToken) {
  challengeToken_ = challengeToken;
}

}  // namespace velmora::auth
