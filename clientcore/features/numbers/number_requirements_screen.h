#pragma once

// NumberRequirementsScreen ("/profile/select-number/requirements/:country"): collects the regulatory
// requirements of one country (documents, an address id, text values the carrier checks with its own
// pattern) and sends them for review once. The country's NumberRequirementsNotifier reads the requirements,
// uploads the documents, creates the addresses and drives the regulatory submission; the page keeps only
// what the user collected. While a submission is journaled, or after any failed operation, the form is
// locked and the regulatory recovery panel above it offers what the submission's state allows (reload,
// check, resend the held form, continue the review, cancel, acknowledge, or discard a record that cannot be
// read). A send refused for missing items marks them and scrolls the first one into view, its control
// focused.

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/widgets/after_layout.h"
#include "clientcore/core/widgets/motion.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_requirements_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class WrapBox;
}  // namespace velmora::widgets

namespace velmora::numbers {

class NumberRequirementsScreen : public SettingsPage {
 public:
  NumberRequirementsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                           engine::ProviderContainer& container, std::string country);

 private:
  void render();
  void renderPanel(Gtk::Box& box);
  std::string recoveryStatus() const;
  void addRecoveryActions(widgets::WrapBox& buttons);
  // The page without a form: the skeleton while the list loads, its retry view, or "none needed"; true when
  // it showed one of them.
  bool renderWithoutForm(Gtk::Box& box, const std::string& heading);
  Gtk::Widget* requirementCard(const NumberRequirement& requirement, bool editable);
  void addDocumentControl(Gtk::Box& card, const NumberRequirement& requirement, bool editable);
  void addAddressControl(Gtk::Box& card, const NumberRequirement& requirement, bool editable);
  void addTextControl(Gtk::Box& card, const NumberRequirement& requirement, bool editable);
  engine::Task<std::optional<std::string>> chooseFile();
  engine::Task<void> upload(std::string requirementId);
  engine::Task<void> openAddressForm(std::string requirementId);
  engine::Task<void> submit();
  engine::Task<void> recover(RegulatoryRecovery action);
  NumberRequirementsNotifier& requirements() const;
  const NumberRequirementsState& state() const;
  // The id of the first requirement not collected, and its card in the current render.
  std::optional<std::string> firstMissingId() const;
  Gtk::Widget* cardOf(const std::optional<std::string>& id) const;
  // Gives that card's control the focus and, when the card has its place on screen, brings it into view.
  void revealFirstMissing(bool placed);
  bool canEdit() const;
  bool collected(const NumberRequirement& requirement) const;

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  mutable engine::Ref ref_;
  std::string country_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> fileNames_;
  std::map<std::string, std::unique_ptr<Gtk::Entry>> fields_;
  // The card and the control of each requirement in the current render, by requirement id.
  std::map<std::string, Gtk::Widget*> cards_;
  std::map<std::string, Gtk::Widget*> controls_;
  std::unique_ptr<widgets::Motion> scroll_;
  double scrollFrom_ = 0;
  double scrollTo_ = 0;
  widgets::AfterLayout reveal_{*this};
  bool showMissing_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora::numbers
