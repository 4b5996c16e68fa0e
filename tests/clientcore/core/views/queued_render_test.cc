// A widget destroyed while a render of its own is queued on the main loop: the render never runs into the
// freed widget.

#include <gtest/gtest.h>

#include <memory>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/views/greeting_generation_action.h"
#include "tests/support/run_until_done.h"

namespace velmora::widgets {
namespace {

TEST(QueuedRender, AGreetingActionDestroyedWithARenderQueuedIsNotDrawnInto) {
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  for (const bool toggled : {false, true}) {
    // Without a journal it queues a render while it loads; a change of its state queues one more.
    auto action = std::make_unique<GreetingGenerationAction>(
        texts, nullptr, GreetingActionOptions{.label = "Generate greeting"});
    if (toggled) action->setEnabled(false);
    action.reset();
    testing::drainMainLoop();
  }
}

}  // namespace
}  // namespace velmora::widgets
