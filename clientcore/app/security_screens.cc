#include "clientcore/app/app_screens.h"

namespace velmora {

void addSecurityScreens(AppScreenBuilders& /*screens*/, const AppScreenContext& /*context*/) {}

}  // namespace velmora
