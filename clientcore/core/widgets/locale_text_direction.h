#pragma once

// The screens' text direction follows the screen locale: right to left for a language written that way
// (i18n::isRightToLeft: Arabic among the app's languages), left to right for every other. GTK's default
// direction decides for every widget whose direction was not set by hand (PhoneNumberText keeps its own),
// and GTK turns the widgets of open windows over when it changes, so a switch of the language mirrors the
// live window at once.
//
//   engine::Subscription direction = widgets::followScreenLocaleDirection(container);  // kept by start-up

#include "clientcore/core/i18n/locale.h"
#include "engine/async/subscription.h"

namespace velmora::engine {
class ProviderContainer;
}

namespace velmora::widgets {

// Makes the locale's direction GTK's default direction.
void applyTextDirection(const i18n::Locale& locale);

// Applies the direction of the container's screen locale now and after every change of it, until the
// subscription ends; the direction then stays as it was last set.
engine::Subscription followScreenLocaleDirection(engine::ProviderContainer& container);

}  // namespace velmora::widgets
