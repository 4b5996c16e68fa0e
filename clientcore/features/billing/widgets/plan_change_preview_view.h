#pragma once

// What the plan change sheet shows of a loaded preview: when the change takes effect, what is due today and
// how it is made up, what happens to the credits, what the new plan includes, the service's warnings, the
// rented numbers whose coverage changes, and a "Plan details" section that opens on demand.
//
//   PreviewDetails details = previewDetails(context, preview, catalog);   // pure
//   column.pack_start(*Gtk::make_managed<PreviewDetailsView>(details, catalog, expanded, onToggle));
//
// previewDetails() decides the lines from the preview and the sheet's inputs alone; the view only lays them
// out. newNumberSlots() is the number of slots after the change, which the sheet uses for the number step
// and for the extra slots of an applied change.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/features/billing/state/plan_change_inputs.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

// One element of the details: a line of text, or a row of a label and a value.
struct PreviewElement {
  enum class Kind { line, row };
  Kind kind = Kind::line;
  std::string text;
  // Rows: the value at the end side.
  std::string value;
  // Names the line (or a row's value) for assistive technology and tests.
  std::string identifier;
  bool error = false;
  bool warning = false;
  bool caption = false;
  bool strong = false;

  bool operator==(const PreviewElement&) const = default;
};

struct PreviewDetails {
  std::vector<PreviewElement> main;
  // Shown only inside the opened "Plan details" section.
  std::vector<PreviewElement> details;
};

// What the details read: the sheet's input, and what the sheet knows beside it.
struct PreviewContext {
  PlanChangeSheetInput input;
  PreviewMode mode = PreviewMode::now;
  PlanChangePlatform platform = kDesktopPlanChangePlatform;
  std::string localeTag = "en";
  bool use24h = false;
};

// The target's cadence when the change only changes the cadence of the same plan.
std::optional<BillingCadence> cadenceOnlyChange(const PlanTarget& target,
                                                std::optional<BillingCadence> currentCadence,
                                                const std::optional<std::string>& currentPlanId);

// The rental count the preview asks for: only for the number-rental group.
std::optional<std::int64_t> previewPhoneCount(const std::string& group, const PlanTarget& target);

PreviewDetails previewDetails(const PreviewContext& context, const ChangePreviewRecord& preview,
                              const AppLocalizations& catalog);

// The number slots after the change; nothing when neither the preview nor the target says.
std::optional<std::int64_t> newNumberSlots(const PreviewContext& context, const ChangePreviewRecord* preview);

// The details laid out: the main lines, then the "Plan details" section with its rows when there are any.
class PreviewDetailsView : public Gtk::Box {
 public:
  PreviewDetailsView(const PreviewDetails& details, const AppLocalizations& catalog, bool expanded,
                     std::function<void()> onToggle);
};

}  // namespace velmora::billing
