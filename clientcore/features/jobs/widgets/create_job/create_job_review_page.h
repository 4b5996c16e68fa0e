#pragma once

// CreateJobReviewPage: the last look before launching. The objective with the variables filled in, who is
// called, when and from which number, the call's instructions, and the cost estimate: asked for by the user
// (a quote is spent), of the first recipient, while the account has a prepaid wallet.

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/views/state/call_quote_preview_controller.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_page.h"

namespace velmora::jobs {

struct CreateJobReviewPageOptions {
  // What the estimate quotes: the draft's job request; none when the draft makes none.
  std::function<std::optional<CallQuoteTarget>()> quoteTarget;
  CallQuoteLoader loadQuote;
};

class CreateJobReviewPage : public Gtk::Box {
 public:
  CreateJobReviewPage(const CreateJobPage& wizard, CreateJobReviewPageOptions options);

 private:
  void objectiveAndPlan(const TextMap& values);
  void instructions(const TextMap& values);
  void costEstimate(const CreateJobReviewPageOptions& options);

  CreateJobPage wizard_;
};

}  // namespace velmora::jobs
