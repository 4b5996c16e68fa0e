#include "clientcore/features/phone/widgets/phone_actions.h"

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/services/voip_service.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/async/spawn.h"

namespace velmora {

std::string smsRouteOf(const std::string& number) { return routes::sms(number); }

void PhoneActions::call(Gtk::Widget& from, const std::string& number, bool needsCallerId) const {
  if (number.empty()) {
    widgets::AppNotificationOverlay::show(from, texts->phoneRecentsviewNoPhoneNumberAvailable());
    return;
  }
  if (needsCallerId) {
    const engine::AsyncValue<RegisteredNumbersData> value = container->read(registeredNumbersProvider);
    std::optional<std::vector<ProfileRegisteredNumber>> numbers;
    if (const RegisteredNumbersData* data = value.valueOrNull()) numbers = data->registeredNumbers;
    if (!numbers || selectableCallerIds(*numbers).empty()) {
      widgets::AppNotificationOverlay::show(
          from, noSelectableCallerIdMessage(*texts, numbers,
                                            texts->phoneRecentsviewPleaseVerifyANumberForOutbou()));
      return;
    }
  }
  std::shared_ptr<VoIPService> voip;
  try {
    voip = container->read(voipServiceProvider);
  } catch (const std::exception& error) {
    devLog("No softphone on this desktop", "Phone", {.level = LogLevel::warn, .error = error.what()});
  }
  if (voip) engine::spawn(voip->makeCall(number), "phone call");
}

void PhoneActions::message(const std::string& number) const {
  if (openThread) {
    openThread(number);
  } else {
    context.router().push(smsRouteOf(number));
  }
}

}  // namespace velmora
