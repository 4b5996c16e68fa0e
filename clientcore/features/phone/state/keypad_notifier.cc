/*
 * Keeps the keypad's rate and its count of running primary-number requests in one state value,
 * which each change copies, edits and sets whole. A rate ask moves through loading to an answer
 * guarded by a ticket, while a caller id choice goes first to the preferences, then to the
 * softphone, then to the service. Quotes leave that state alone: quoteTarget() works out what to
 * ask and the loader from quoteLoader() asks it.
 */
#include "clientcore/features/phone/state/keypad_notifier.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/ai_numbers_cache.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/phone/api/phone_requests.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::phone {
namespace {

constexpr std::size_t kRateDigits = 7;

bool isGeneratedCredential(std::string_view number) { return number.starts_with("gencred"); }

}  // namespace

KeypadNotifier::KeypadNotifier(engine::Ref ref)
    : Notifier(std::move(ref), KeypadState{}), api_(this->ref().read(apiClientProvider)) {}

void KeypadNotifier::clearRate() {
  // Outdates the ticket of an ask still waiting, so its answer can't bring a rate back after this
  // clear.
  rates_.reset();
  KeypadState next = state();
  next.ratePerMinute.reset();
  next.rateLoading = false;
  setState(std::move(next));
}

engine::Task<void> KeypadNotifier::loadRate(std::string number, std::optional<std::string> callerId) {
  // Taken before the digits are counted, so shortening the number to six digits also outdates the
  // ask made for seven.
  const engine::LatestWins::Ticket ticket = rates_.begin();
  std::string digits = PhoneNumberService::extractDigitsForRate(number);
  KeypadState next = state();
  next.ratePerMinute.reset();
  next.rateLoading = digits.size() >= kRateDigits;
  setState(next);
  if (!next.rateLoading) co_return;
  engine::Task<std::optional<double>> asking = getRate(api_, std::move(digits), std::move(callerId));
  const std::optional<double> rate = co_await std::move(asking);
  if (!ticket.current()) co_return;
  // Read again after the wait: the copy made above may be stale, for instance in
  // primaryNumberSyncs, and setting it would undo a countSync() made meanwhile.
  next = state();
  next.ratePerMinute = rate;
  next.rateLoading = false;
  setState(std::move(next));
}

std::optional<CallQuoteTarget> KeypadNotifier::quoteTarget(const std::string& number,
                                                           const std::optional<std::string>& callerId,
                                                           const std::string& region) {
  const std::shared_ptr<AINumbersCache> aiNumbers = ref().read(aiNumbersCacheProvider);
  if (const std::optional<std::string> type =
          aiNumbers ? aiNumbers->getTypeForNumber(number, region) : std::nullopt) {
    // A short AI number ends here with no quote instead of falling through to the ordinary
    // dialling below.
    if (PhoneNumberService::extractDigitsForRate(number).size() < kRateDigits) return std::nullopt;
    return *type == "recording" ? CallQuoteTarget::recordingNumber() : CallQuoteTarget::aiNumber();
  }
  try {
    // The touch-tone tail is split off before the number becomes a dial identity; an exception
    // from either conversion means no quote.
    return CallQuoteTarget(
        PhoneNumberService::webRTCDialIdentity(PhoneNumberService::splitDtmfExtension(number).first),
        PhoneNumberService::webRTCDialIdentity(callerId));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

CallQuoteLoader KeypadNotifier::quoteLoader() const {
  // Copies the shared pointer rather than capturing this, so the loader can outlive the notifier.
  return [api = api_](CallQuoteTarget target, engine::CancelToken cancel) {
    return api->getCallQuote(std::move(target), std::move(cancel));
  };
}

std::optional<std::string> KeypadNotifier::preferredCallerId() {
  std::optional<std::string> preferred;
  if (const auto preferences = ref().read(preferencesProvider))
    preferred = preferences->getString(kPreferredCallerIdKey);
  if (preferred && isGeneratedCredential(*preferred)) {
    devLog("Rejecting gencred from preferred_caller_id", kLogName, {.payload = {{"preferred", *preferred}}});
    return std::nullopt;
  }
  devLog("Loaded preferred_caller_id", kLogName,
         {.payload = {{"preferred", preferred ? nlohmann::json(*preferred) : nlohmann::json()}}});
  return preferred;
}

void KeypadNotifier::chooseCallerId(const std::string& number) {
  if (isGeneratedCredential(number)) {
    devLog("Refusing to save gencred as preferred_caller_id", kLogName);
    return;
  }
  devLog("Saving preferred_caller_id", kLogName);
  if (const auto preferences = ref().read(preferencesProvider))
    preferences->setString(kPreferredCallerIdKey, number);
  // An exception from reading the softphone or handing it the number stops here, so the service
  // request below still starts.
  try {
    if (const std::shared_ptr<VoIPService> voip = ref().read(voipServiceProvider))
      voip->setPreferredCallerId(number);
  } catch (const std::exception& error) {
    devLog("No softphone for the preferred caller id", kLogName, {.error = error.what()});
  }
  engine::spawn(runOwnWork(syncPrimaryNumber(number), "primary number"), alive(), "primary number");
}

void KeypadNotifier::countSync(int change) {
  KeypadState next = state();
  next.primaryNumberSyncs += change;
  setState(std::move(next));
}

engine::Task<void> KeypadNotifier::syncPrimaryNumber(std::string number) {
  countSync(1);
  engine::Task<void> sync = setPrimaryNumber(api_, std::move(number));
  // settle() hands a failure back as an outcome instead of throwing, so the count goes down on
  // both paths and balances the countSync(1) above.
  const engine::JobOutcome<void> synced = co_await engine::settle(std::move(sync));
  countSync(-1);
  if (synced.failed()) {
    devLog("Failed to sync primary number to backend", kLogName,
           {.payload = {{"error", engine::describeException(synced.error())}}});
  }
}

}  // namespace velmora::phone
