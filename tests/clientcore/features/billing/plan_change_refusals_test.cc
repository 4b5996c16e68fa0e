// What the plan-change sheet does with each refusal of its preview and of its confirmation.

#include "clientcore/features/billing/state/plan_change_refusals.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace velmora::billing {
namespace {

using Code = PlanChangeErrorCode;
using Text = PlanChangeFailureText;

// One refusal as the sheet sees it: the code, what was being asked, and the timing in force, with
// the expected reaction. Rows name only the fields they expect to be set; the others keep their
// defaults, so a row also fails when an extra flag is raised.
struct RefusalCase {
  const char* name;
  std::optional<Code> code;
  PlanChangeAsk ask;
  PreviewMode mode;
  PlanChangeRefusal expected;
};
// The names contain spaces and cannot serve as test names, so they appear only as the printed
// parameter of a case.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

constexpr PlanChangeAsk kPreview = PlanChangeAsk::preview;
constexpr PlanChangeAsk kConfirm = PlanChangeAsk::confirm;
constexpr PreviewMode kNow = PreviewMode::now;
constexpr PreviewMode kRenewal = PreviewMode::atRenewal;

// The same code can lead to different reactions. previewChanged prices again under a confirmation
// but is shown under a preview. upgradeAtRenewalOnly offers the renewal when asked now, and offers
// nothing once the mode is already atRenewal. billingRateLimited sets its text in both asks and
// adds previewFailed only for a preview. A new code needs a row for each ask or mode that changes
// its outcome.
const RefusalCase kRefusals[] = {
    {"a changed quote prices again", Code::previewChanged, kConfirm, kNow, {.repriced = true}},
    {"an expired quote prices again", Code::previewExpired, kConfirm, kNow, {.repriced = true}},
    {"a changed quote refusing a preview is shown",
     Code::previewChanged,
     kPreview,
     kNow,
     {.shown = Code::previewChanged}},
    {"the subscription changed under the confirmation",
     Code::subscriptionChanged,
     kConfirm,
     kNow,
     {.subscriptionChanged = true}},
    {"the subscription changed under the preview is shown",
     Code::subscriptionChanged,
     kPreview,
     kNow,
     {.shown = Code::subscriptionChanged}},
    {"numbers to keep", Code::chooseNumbersToKeep, kPreview, kNow, {.chooseNumbers = true}},
    {"numbers to keep at confirmation",
     Code::chooseNumbersToKeep,
     kConfirm,
     kRenewal,
     {.chooseNumbers = true}},
    {"a clipping change now offers the renewal",
     Code::intervalChangeWouldClip,
     kPreview,
     kNow,
     {.shown = Code::intervalChangeWouldClip, .offerAtRenewal = true}},
    {"an upgrade at renewal only, asked now",
     Code::upgradeAtRenewalOnly,
     kConfirm,
     kNow,
     {.shown = Code::upgradeAtRenewalOnly, .offerAtRenewal = true}},
    {"already at renewal: nothing more to offer",
     Code::upgradeAtRenewalOnly,
     kPreview,
     kRenewal,
     {.shown = Code::upgradeAtRenewalOnly}},
    {"no code on a preview: the retry view", std::nullopt, kPreview, kNow, {.previewFailed = true}},
    {"retry on a preview: the retry view", Code::retry, kPreview, kNow, {.previewFailed = true}},
    {"no code on a confirmation: the failure notice", std::nullopt, kConfirm, kNow, {.text = Text::failed}},
    {"rate limited preview",
     Code::billingRateLimited,
     kPreview,
     kNow,
     {.previewFailed = true, .text = Text::rateLimited}},
    {"rate limited confirmation", Code::billingRateLimited, kConfirm, kNow, {.text = Text::rateLimited}},
    {"any other refusal is shown",
     Code::changeLimitReached,
     kConfirm,
     kNow,
     {.shown = Code::changeLimitReached}},
};

class PlanChangeRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PlanChangeRefusals, TheSheetRendersWhatTheRefusalAsks) {
  const RefusalCase& row = GetParam();
  // Compares the whole refusal, including the flags a row leaves out.
  EXPECT_EQ(planChangeRefusal(row.code, row.ask, row.mode), row.expected);
}

// Without a name generator googletest numbers the cases by position, so inserting a row renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, PlanChangeRefusals, ::testing::ValuesIn(kRefusals));

}  // namespace
}  // namespace velmora::billing
