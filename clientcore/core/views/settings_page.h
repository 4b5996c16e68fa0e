#pragma once

// SettingsPage: the kit's page frame (widgets::AppPage) as every settings and account-security page (and the
// number search and requirements pages) opens it: a title, the page's automation id and, optionally, a
// refresh action; the back action pops the page, else goes to its parent location. Its pages draw state
// holders' states, each followed with follow().

#include <functional>
#include <string>

#include "clientcore/core/widgets/app_page.h"
#include "engine/async/coalesced_idle.h"
#include "engine/state/ref.h"
#include "engine/state/view/watch_widget.h"

namespace velmora {

class SettingsPage : public widgets::AppPage {
 public:
  SettingsPage(const AppLocalizations& texts, RouteContext context, const std::string& title,
               std::string automationId, std::function<void()> onRefresh = {})
      : AppPage(texts, std::move(context),
                widgets::AppPageOptions{.title = title,
                                        .automationId = std::move(automationId),
                                        .onRefresh = std::move(onRefresh)}) {}

 protected:
  // Keeps `shown` the latest value of `provider` for as long as the page lives, and draws the page again
  // after each change through `redraw`, from the main loop: the change may come from the very row that a
  // draw replaces.
  template <typename V>
  void follow(engine::Ref& ref, const engine::ProviderOf<V>& provider, V& shown,
              engine::CoalescedIdle& redraw) {
    engine::watchWidget(ref, provider, GTK_WIDGET(gobj()), [&shown, &redraw](const V& value) {
      shown = value;
      redraw.request();
    });
  }
};

}  // namespace velmora
