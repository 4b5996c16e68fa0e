/*
 * Checks that a call can be made, then starts it without waiting for it. The checks run in order,
 * number, caller id, softphone, and the first that fails ends the attempt; the first two tell the
 * user, the last only writes to the log.
 */
#include "clientcore/core/views/softphone_call.h"

#include <memory>
#include <optional>
#include <vector>

#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/spawn.h"

namespace velmora::widgets {

void callWithSoftphone(Gtk::Widget& from, engine::ProviderContainer& container, const AppLocalizations& texts,
                       const std::string& number, bool needsCallerId) {
  if (number.empty()) {
    AppNotificationOverlay::show(from, texts.phoneRecentsviewNoPhoneNumberAvailable());
    return;
  }
  if (needsCallerId) {
    const engine::AsyncValue<RegisteredNumbersData> value = container.read(registeredNumbersProvider);
    // Stays empty while no numbers are loaded, unlike a loaded list without entries. Both stop the
    // call, but the message function gets the optional itself and can tell them apart.
    std::optional<std::vector<ProfileRegisteredNumber>> numbers;
    if (const RegisteredNumbersData* data = value.valueOrNull()) numbers = data->registeredNumbers;
    if (!numbers || selectableCallerIds(*numbers).empty()) {
      AppNotificationOverlay::show(
          from,
          noSelectableCallerIdMessage(texts, numbers, texts.phoneRecentsviewPleaseVerifyANumberForOutbou()));
      return;
    }
  }
  std::shared_ptr<VoIPService> voip;
  // Reading the provider can throw where there is no softphone; `voip` then stays null and the
  // call below is skipped.
  try {
    voip = container.read(voipServiceProvider);
  } catch (const std::exception& error) {
    devLog("No softphone on this desktop", "Phone", {.level = LogLevel::warn, .error = error.what()});
  }
  if (voip) engine::spawn(voip->makeCall(number), "phone call");
}

}  // namespace velmora::widgets
