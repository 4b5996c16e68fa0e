#pragma once

// PlanChangePlatform: the platform the client announces to the billing service as the query member
// "platform" of the subscriptions call and of every plan-change call. The service offers Stripe payment
// steps, checkout pages and Stripe links only where the platform allows Stripe routes. This desktop always
// announces web.

#include <string_view>

namespace velmora {

enum class PlanChangePlatform { ios, android, web, macos };

// "ios", "android", "web", "macos".
constexpr std::string_view wire(PlanChangePlatform platform) {
  switch (platform) {
    case PlanChangePlatform::ios:
      return "ios";
    case PlanChangePlatform::android:
      return "android";
    case PlanChangePlatform::web:
      return "web";
    case PlanChangePlatform::macos:
      return "macos";
  }
  return "web";
}

// False for the two store platforms, ios and android.
constexpr bool allowsStripeRoutes(PlanChangePlatform platform) {
  return platform != PlanChangePlatform::ios && platform != PlanChangePlatform::android;
}

// The platform of this desktop's plan changes.
inline constexpr PlanChangePlatform kDesktopPlanChangePlatform = PlanChangePlatform::web;

}  // namespace velmora
