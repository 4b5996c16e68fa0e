#include "clientcore/app/unbuilt_screens.h"

#include <algorithm>
#include <array>

#include "clientcore/core/navigation/screens.h"

namespace velmora {
namespace {

// Each screen with the catalog text its page is titled with, as the screen itself will title it.
constexpr std::array<UnbuiltScreen, 0> kUnbuilt = {};

}  // namespace

std::span<const UnbuiltScreen> unbuiltScreens() { return kUnbuilt; }

const UnbuiltScreen* findUnbuiltScreen(ScreenKey key) {
  const auto found = std::find_if(kUnbuilt.begin(), kUnbuilt.end(),
                                  [key](const UnbuiltScreen& screen) { return screen.key == key; });
  return found == kUnbuilt.end() ? nullptr : &*found;
}

}  // namespace velmora
