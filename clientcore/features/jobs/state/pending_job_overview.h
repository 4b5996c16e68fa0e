#pragma once

// PendingJobOverview: what the create-job wizard's recovery panel shows of a journaled job request: the
// objective of its mission and, per recipient, the name and number it was sent with; each only when the
// request holds it as a text that is not empty.
//
//   const PendingJobOverview shown = pendingJobOverview(*state.pending);
//   if (!shown.empty()) ...

#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/jobs/state/job_submission_store.h"

namespace velmora::jobs {

struct PendingJobOverview {
  struct Recipient {
    std::optional<std::string> name;
    std::optional<std::string> phone;
    bool operator==(const Recipient&) const = default;
  };
  std::optional<std::string> objective;
  // In the request's order; a recipient with neither is left out.
  std::vector<Recipient> recipients;

  bool empty() const { return !objective && recipients.empty(); }
  bool operator==(const PendingJobOverview&) const = default;
};

PendingJobOverview pendingJobOverview(const PendingJobSubmission& pending);

}  // namespace velmora::jobs
