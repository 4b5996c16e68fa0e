#include "clientcore/app/app_screens.h"

namespace velmora {

void addSignInScreens(AppScreenBuilders& /*screens*/, const AppScreenContext& /*context*/) {}

}  // namespace velmora
