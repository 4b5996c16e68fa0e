#pragma once

// LegalConsentScreen ("/legal/consent"): the gate that collects the five mandatory consents before the app
// can be used. Every time it shows, the five boxes start unticked; a row whose consent was accepted once but
// is no longer current says "Updated", and the page then uses the updated title and intro. "Agree and
// continue" is enabled only with all five ticked; it records all five with the versions the service asks
// for and hands back to "/splash", which routes on. A write that fails keeps the gate up with the error
// shown and the ticks kept; the user may retry or sign out. There is no back button.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "clientcore/features/legal/state/consent_rules.h"
#include "engine/async/alive_token.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::legal {

class LegalConsentScreen : public widgets::ConsentPage {
 public:
  LegalConsentScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                     engine::ProviderContainer& container);

 private:
  struct Row {
    MandatoryConsentRow consent;
    widgets::ConsentCheckboxTile* tile = nullptr;
    Gtk::Button* view = nullptr;
    Gtk::Box* line = nullptr;
  };

  void render(const engine::AsyncValue<BasicProfile>& profile);
  void rebuildRows();
  void updateControls();
  engine::Task<void> accept();
  engine::Task<void> signOut();
  engine::Task<void> openDocument(LegalDocument document, std::string fragment);

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::array<bool, 5> ticked_{};
  std::set<std::string, std::less<>> outdated_;
  std::vector<Row> rows_;
  Gtk::Box* card_ = nullptr;
  widgets::BusyButton* continue_ = nullptr;
  widgets::BusyButton* signOut_ = nullptr;
  bool submitting_ = false;
  bool rendered_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::legal
