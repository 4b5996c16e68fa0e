#pragma once

// SecurityActivityScreen: the account's recent security events, one row each with its time and, when the
// alert about it did not go out, a warning line. A skeleton of three rows while the first load runs; the
// inline error block with retry on failure (above the previous list after a failed refresh); an empty state
// when there is nothing. The refresh button and F5 load again.

#include <memory>
#include <vector>

#include "clientcore/features/security/state/security_activity.h"
#include "clientcore/features/security/widgets/security_page.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::security {

class SecurityActivityScreen : public SecurityPage {
 public:
  SecurityActivityScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                         engine::ProviderContainer& container);

 private:
  void render(const engine::AsyncValue<std::vector<SecurityActivityItem>>& value);
  Gtk::Widget* listView(const std::vector<SecurityActivityItem>& items);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
};

}  // namespace velmora::security
