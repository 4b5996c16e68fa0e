#pragma once

// SettingsPage: the kit's page frame (widgets::AppPage) as every settings and account-security page (and the
// number search and requirements pages) opens it: a title, the page's automation id and, optionally, a
// refresh action; the back action pops the page, else goes to its parent location.

#include <functional>
#include <string>

#include "clientcore/core/widgets/app_page.h"

namespace velmora {

class SettingsPage : public widgets::AppPage {
 public:
  SettingsPage(const AppLocalizations& texts, RouteContext context, const std::string& title,
               std::string automationId, std::function<void()> onRefresh = {})
      : AppPage(texts, std::move(context),
                widgets::AppPageOptions{.title = title,
                                        .automationId = std::move(automationId),
                                        .onRefresh = std::move(onRefresh)}) {}
};

}  // namespace velmora
