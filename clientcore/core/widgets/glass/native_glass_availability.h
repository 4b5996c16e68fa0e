#pragma once

// Whether the chrome's glass elements take a native platform-view form instead of being drawn. This desktop
// offers no native glass views or surfaces: both answers complete with false without asking anything, so
// every glass element is drawn. The two boolean providers answer at once and stay false while an answer is
// pending or failed, so no view ever starts native and switches back.
//
//   if (container.read(useNativeGlassSurfaceProvider)) { ... }   // never on this desktop

#include "engine/state/future_provider.h"
#include "engine/state/provider.h"

namespace velmora::widgets {

// Native glass views (tab bar, group, button, sidebar).
inline const engine::FutureProvider<bool> liquidGlassAvailableProvider{
    "liquidGlassAvailableProvider", [](engine::Ref&) -> engine::Task<bool> { co_return false; }};

// Native glass surfaces of the desktop.
inline const engine::FutureProvider<bool> macLiquidGlassAvailableProvider{
    "macLiquidGlassAvailableProvider", [](engine::Ref&) -> engine::Task<bool> { co_return false; }};

// Chooses the native tab bar, group, button and sidebar.
inline const engine::Provider<bool> useNativeGlassProvider{
    "useNativeGlassProvider", [](engine::Ref& ref) {
      const engine::AsyncValue<bool> available = ref.watch(liquidGlassAvailableProvider);
      return !available.isLoading() && available.hasValue() && available.value();
    }};

// Chooses the native panel and the quick-actions sheet's surface.
inline const engine::Provider<bool> useNativeGlassSurfaceProvider{
    "useNativeGlassSurfaceProvider", [](engine::Ref& ref) {
      if (ref.watch(useNativeGlassProvider)) return true;
      const engine::AsyncValue<bool> desktop = ref.watch(macLiquidGlassAvailableProvider);
      return !desktop.isLoading() && desktop.hasValue() && desktop.value();
    }};

}  // namespace velmora::widgets
