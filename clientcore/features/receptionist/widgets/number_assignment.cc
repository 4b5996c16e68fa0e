/*
 * Finds a phone number for a receptionist through a chain of coroutines, any of which can end it
 * without a result. choose() first gets an account with capacity and numbers from readyAccount(),
 * which may send the user through setup pages, then loads the agents again to work out which
 * numbers to offer, and pick() shows those in a bottom sheet. The outcome is just the chosen
 * number; storing the assignment is up to the caller. The container, router and host widget are
 * held by reference and used after suspension points, so they and this object must outlive a
 * running call.
 */
#include "clientcore/features/receptionist/widgets/number_assignment.h"

#include <gtkmm/box.h>

#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/receptionist_tools.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::receptionist {
namespace {

constexpr const char* kPlanTab = "/profile?tab=1";
constexpr const char* kSelectNumber = "/profile/select-number";

// Writes the exception's description to the developer log; the text for the user is made
// separately by getPublicErrorMessage.
void logFailure(const std::exception_ptr& error) {
  devError("Request failed",
           {.name = "inbound_agent_detail_screen", .error = engine::describeException(error)});
}

}  // namespace

NumberAssignment::NumberAssignment(std::shared_ptr<const AppLocalizations> texts,
                                   engine::ProviderContainer& container, engine::Router& router,
                                   Gtk::Widget& host)
    : texts_(std::move(texts)), container_(container), router_(router), host_(host) {}

// Invalidating first makes the future below a new load instead of the cached snapshot, which
// matters after a setup page may have changed the account. An empty result means that the load
// failed and the user has been told.
engine::Task<std::optional<onboarding::WorkflowReadiness>> NumberAssignment::freshReadiness() {
  container_.invalidate(onboarding::workflowReadinessProvider);
  // The snapshot stays alive while it is awaited.
  auto keep = container_.listen(
      onboarding::workflowReadinessProvider, [](const auto&, const auto&) {}, false);
  engine::Task<onboarding::WorkflowReadiness> loading =
      container_.future(onboarding::workflowReadinessProvider);
  // settle gives a failure back as a value, so it can be logged and shown here rather than leave
  // the coroutine as an exception.
  engine::JobOutcome<onboarding::WorkflowReadiness> loaded = co_await engine::settle(std::move(loading));
  if (loaded.failed()) {
    logFailure(loaded.error());
    widgets::AppNotificationOverlay::show(host_, getPublicErrorMessage(loaded.error(), *texts_), true);
    co_return std::nullopt;
  }
  co_return loaded.value();
}

// What the page returns is ignored: readyAccount() judges by a new load whether the setup worked.
// `location` is taken by value so that it lives in the coroutine's frame across the wait.
engine::Task<void> NumberAssignment::openWorkflowSetup(std::string location) {
  engine::Task<std::optional<bool>> detour = router_.pushForResult<bool>(location);
  (void)co_await std::move(detour);
}

// Checks capacity before numbers and opens each setup page at most once. With capacity 0 the plan
// tab opens and the account is loaded again; if it then has capacity 1 but no number, the number
// page follows, with another load. A result that comes back has at least one number.
engine::Task<std::optional<onboarding::WorkflowReadiness>> NumberAssignment::readyAccount() {
  engine::Task<std::optional<onboarding::WorkflowReadiness>> checking = freshReadiness();
  std::optional<onboarding::WorkflowReadiness> readiness = co_await std::move(checking);
  if (readiness && readiness->didCapacity() == 0) {
    engine::Task<void> setup = openWorkflowSetup(kPlanTab);
    co_await std::move(setup);
    engine::Task<std::optional<onboarding::WorkflowReadiness>> again = freshReadiness();
    readiness = co_await std::move(again);
    // Still no capacity: emptying the result also skips the number check below, so the caller gets
    // nothing.
    if (readiness && readiness->didCapacity() == 0) readiness.reset();
  }
  if (readiness && readiness->dids().empty()) {
    engine::Task<void> setup = openWorkflowSetup(kSelectNumber);
    co_await std::move(setup);
    engine::Task<std::optional<onboarding::WorkflowReadiness>> again = freshReadiness();
    readiness = co_await std::move(again);
    if (readiness && readiness->dids().empty()) readiness.reset();
  }
  co_return readiness;
}

// Gives nothing when the account isn't ready, the agents can't be loaded or no number is left to
// offer.
engine::Task<std::optional<std::string>> NumberAssignment::choose(std::string agentId) {
  const AppLocalizations& t = *texts_;
  engine::Task<std::optional<onboarding::WorkflowReadiness>> checking = readyAccount();
  const std::optional<onboarding::WorkflowReadiness> readiness = co_await std::move(checking);
  if (!readiness) co_return std::nullopt;
  // Loaded after the setup pages, however long those took, so that the candidates are worked out
  // from current agents.
  container_.invalidate(inboundAgentsProvider);
  auto keep = container_.listen(
      inboundAgentsProvider, [](const auto&, const auto&) {}, false);
  engine::Task<std::vector<InboundAgent>> listing = container_.future(inboundAgentsProvider);
  engine::JobOutcome<std::vector<InboundAgent>> listed = co_await engine::settle(std::move(listing));
  if (listed.failed()) {
    logFailure(listed.error());
    widgets::AppNotificationOverlay::show(host_, getPublicErrorMessage(listed.error(), t), true);
    co_return std::nullopt;
  }
  std::vector<std::string> ready;
  for (const onboarding::WorkflowNumber& number : readiness->dids()) ready.push_back(number.phone);
  std::vector<std::string> candidates = tools::assignableNumbers(ready, listed.value(), agentId);
  if (candidates.empty()) {
    // Shown without the error flag that the failure above passes: having no number left is an
    // ordinary outcome.
    widgets::AppNotificationOverlay::show(host_, t.workflowNumberAssigned());
    co_return std::nullopt;
  }
  engine::Task<std::optional<std::string>> asking = pick(std::move(candidates));
  co_return co_await std::move(asking);
}

engine::Task<std::optional<std::string>> NumberAssignment::pick(std::vector<std::string> candidates) {
  const widgets::ModalContext modal{router_.rootNavigator(), texts_, host_};
  // Captures copies of the texts and numbers instead of `this`, so building the sheet's content
  // doesn't depend on this object.
  widgets::ModalContent content = [texts = texts_, candidates](engine::DialogHandle handle) -> Gtk::Widget* {
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (const std::string& phone : candidates) {
      // The title is the formatted number, but a tap closes the sheet with the raw one, so the
      // result equals an entry of `candidates` exactly.
      auto* row = Gtk::make_managed<widgets::AppListTile>(
          *texts, widgets::AppListTileOptions{
                      .icon = widgets::Glyph::phone,
                      .title = PhoneNumberService::ltrIsolate(PhoneNumberService::formatForDisplay(phone)),
                      .onTap = [handle, phone] { handle.close(phone); }});
      widgets::setAutomationId(*row, "inbound_agent.assign.number." + phone);
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    return list;
  };
  engine::Task<std::optional<std::string>> asking = widgets::showAppBottomSheet<std::string>(
      modal, std::move(content),
      widgets::BottomSheetOptions{.maxHeightFactor = 0.55,
                                  .title = texts_->inboundAgentTemplateClonePickerDidHint()});
  co_return co_await std::move(asking);
}

}  // namespace velmora::receptionist
